#!/bin/sh
# aria2c.exe in a test run folder: Debian's aria2c in the foreground (Wine
# starts a Linux program detached already; "-D" would fork it away from the
# folder its settings' relative paths need). Each start appends its process
# id to engine.pids, so a test can count and kill engines.
for argument; do
  shift
  [ "$argument" = "-D" ] || set -- "$@" "$argument"
done
echo $$ >> engine.pids
exec /usr/bin/aria2c "$@" >>aria2c.log 2>&1
