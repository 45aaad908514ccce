#!/usr/bin/env bash
# Runs a command with its whole output in a log file and says so in one line; when the command
# fails, prints its errors and the end of the log.
#
#   scripts/quietly.sh LOG WHAT COMMAND...
set -uo pipefail
log=$1 what=$2
shift 2
mkdir -p "$(dirname "$log")"
echo "$what (output in $log)"
"$@" >"$log" 2>&1
rc=$?
if [ "$rc" -ne 0 ]; then
  grep -n -E -A8 'error:|Error [0-9]+|\*\*\*|CMake Error|E: ' "$log" | head -n 300
  echo "-- last lines of $log:"
  tail -n 30 "$log"
  echo "$what failed (exit code $rc); the whole output is in $log"
fi
exit "$rc"
