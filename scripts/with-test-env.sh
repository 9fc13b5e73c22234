#!/usr/bin/env bash
# with-test-env.sh OUT_DIR COMMAND...
# Runs COMMAND with a private Wine prefix and a private Xvfb display under
# OUT_DIR, so a test never touches the developer's display, home prefix or an
# earlier run. Stops only what it started.
set -euo pipefail
out="$(mkdir -p "$1" && cd "$1" && pwd)"; shift

export WINEPREFIX="$out/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# Wine's Recycle Bin is the desktop's trash under XDG_DATA_HOME: keep it here.
export XDG_DATA_HOME="$out/xdg-data"
mkdir -p "$XDG_DATA_HOME"
wine=/usr/lib/wine/wine64

xvfb_pid=""
cleanup() {
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# A private display: Xvfb picks a free number itself and writes it to a pipe
# (-displayfd), so two runs side by side can never take the same one.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
display=""
read -r -t 20 display <&"$displayfd" || true
exec {displayfd}<&-
if [ -z "$display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
  echo "with-test-env: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"

# A fresh prefix every run, made once per OUT_DIR run and thrown away at the next.
rm -rf "$WINEPREFIX"
"$wine" wineboot -i >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w
# Chinese texts need a CJK font behind the usual dialog font names.
reg="$out/fonts.reg"
{
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\n'
  for f in "Tahoma" "SimSun" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI" "Microsoft YaHei"; do
    printf '"%s"="WenQuanYi Micro Hei"\n' "$f"
  done
  printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\n"Desktop"="Default"\n'
  printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\n"Default"="1024x768"\n'
} > "$reg"
"$wine" regedit "$reg" >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w

# Keep one wineserver alive so each test starts in a fraction of a second.
/usr/lib/wine/wineserver -p
"$wine" cmd /c exit >/dev/null 2>&1 || true

set +e
"$@"
status=$?
set -e
exit $status
