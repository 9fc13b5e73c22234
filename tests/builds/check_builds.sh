#!/usr/bin/env bash
# check_builds.sh OUT: both Larkspan.exe builds are GUI programs of their
# architecture and import no MinGW runtime DLL.
set -u
out="$1"
fail=0
check() { # exe, objdump, expected format, expected magic
  local exe="$1" objdump="$2" format="$3" magic="$4"
  if [ ! -f "$exe" ]; then echo "missing: $exe"; fail=1; return; fi
  local headers; headers="$("$objdump" -p "$exe")"
  grep -q "file format $format" <<<"$headers" || { echo "$exe: not $format"; fail=1; }
  grep -qE "^Magic[[:space:]]+$magic" <<<"$headers" || { echo "$exe: optional header magic is not $magic"; fail=1; }
  grep -qE '^Subsystem[[:space:]]+00000002' <<<"$headers" || { echo "$exe: not a GUI program"; fail=1; }
  if grep -iE 'DLL Name: (libgcc|libstdc|libwinpthread)' <<<"$headers"; then echo "$exe: imports a MinGW runtime DLL"; fail=1; fi
}
check "$out/i686/Larkspan.exe" i686-w64-mingw32-objdump pei-i386 010b
check "$out/x86_64/Larkspan.exe" x86_64-w64-mingw32-objdump pei-x86-64 020b
exit $fail
