#!/usr/bin/env bash
# check_exports.sh HEADER DLL: every engine function the program binds
# (the rows of LK_ENGINE_FUNCTIONS in HEADER) is exported by DLL; a missing
# one would end the program when it is first called.
set -euo pipefail
header="$1"; dll="$2"
exports="$(x86_64-w64-mingw32-objdump -p "$dll" | grep -o '\] wke[A-Za-z0-9]*$' | cut -c3-)"
missing=0
for name in $(sed -n '/LK_ENGINE_FUNCTIONS(X)/,/^$/p' "$header" | grep -o 'wke[A-Za-z0-9]*' | sort -u); do
  if ! grep -qx "$name" <<<"$exports"; then echo "not exported: $name"; missing=1; fi
done
[ "$missing" -eq 0 ] && echo "every bound engine function is exported"
exit "$missing"
