#!/bin/sh
# aria2c.exe that stops at once, as an engine with broken settings does: it
# records its start in engine.pids and a line in aria2c.log, then exits.
echo $$ >> engine.pids
echo "settings refused" >> aria2c.log
exit 1
