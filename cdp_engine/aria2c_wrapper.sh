#!/bin/sh
# aria2c.exe for a run folder on Linux: the launcher starts "aria2c.exe" from
# its folder, and Wine starts this script as a Linux program, detached.
# Debian's aria2c with "-D" forks, changes to "/" and exits there, because the
# settings' relative paths (aria2.session, Downloads) no longer resolve; since
# Wine already detaches it, it runs in the foreground without "-D".
for argument; do
  shift
  [ "$argument" = "-D" ] || set -- "$@" "$argument"
done
exec /usr/bin/aria2c "$@" >aria2c.log 2>&1
