#!/usr/bin/env bash
# Runs KES-Server.exe under Wine in the repository's run/ folder (what `make run` does).
#
#   scripts/run-server.sh build/win/bin/KES-Server.exe
#
# The server listens on port 23, or on KES_PORT when set. It shows its window on $DISPLAY, or on
# an Xvfb display of its own when there is none. The script waits for the server to end, then
# stops what it started.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 path/to/KES-Server.exe" >&2
  exit 2
fi
exe=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
run="$root/run"
mkdir -p "$run"
if [ ! -f "$run/Vslot.dat" ]; then
  echo 8 >"$run/Vslot.dat"
  echo "Made $run/Vslot.dat with 8 user slots."
fi

export WINEPREFIX="$run/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export KES_PORT="${KES_PORT:-23}"
if [ "$KES_PORT" -lt 1024 ] && [ "$(id -u)" -ne 0 ]; then
  echo "Note: port $KES_PORT may need root; if the server shows \"Error bind socket\", run with"
  echo "      KES_PORT=2323 (any free port) in the environment."
fi

xvfb_pid=""
started_wine=0
cleanup() {
  if [ "$started_wine" -eq 1 ]; then
    wineserver -k 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display number itself and writes it to the file.
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    grep -q . "$display_file" && break
    sleep 0.1
  done
  number=$(tr -d '\n' <"$display_file")
  rm -f "$display_file"
  if [ -z "$number" ]; then
    echo "Xvfb did not start." >&2
    exit 1
  fi
  export DISPLAY=":$number"
  echo "No DISPLAY set: the server runs on a virtual display, $DISPLAY (Xvfb)."
  echo "To see it:  xwd -root -display $DISPLAY | convert xwd:- screen.png"
fi

started_wine=1
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX (takes a few seconds, once)..."
  wineboot -i >/dev/null 2>&1
fi

echo "Starting KES-Server in $run on port $KES_PORT; close its window to stop it."
cd "$run"
status=0
wine "$exe" || status=$?
echo "KES-Server ended with exit code $status."
exit "$status"
