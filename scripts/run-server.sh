#!/usr/bin/env bash
# Runs KES-Server.exe under Wine in the repository's run/ folder (what `make run` does).
#
#   scripts/run-server.sh build/win/bin/KES-Server.exe
#
# The server listens on port 23, or on KES_PORT when set. It shows its window on $DISPLAY, or on
# an Xvfb display of its own when there is none (and then says how to drive it with uidriver.exe).
# The script waits for the server to end, or for Ctrl-C, which stops the server; either way it
# stops what it started and ends well.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 path/to/KES-Server.exe" >&2
  exit 2
fi
exe=$(realpath "$1")
uidriver="$(dirname "$exe")/uidriver.exe"
title="Kestrelwatch -Server"  # the main window's title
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
server_pid=""
started_wine=0
cleanup() {
  if [ "$started_wine" -eq 1 ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true  # until it and its programs are gone
  fi
  if [ -n "$server_pid" ]; then
    wait "$server_pid" 2>/dev/null || true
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
  # In a session of its own: an X server ends on SIGINT, and Ctrl-C is for this script alone.
  setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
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
  cat <<HOW
No DISPLAY set: the server runs on a virtual display of its own. To drive it from another
terminal, give uidriver.exe (tools/uidriver/README.md) the same prefix and display:
  Wine prefix:  $WINEPREFIX
  display:      $DISPLAY (Xvfb)
  main window:  "$title"
With a pilot connected, this opens the User Manager of the first user in the list:

  printf 'select\t@$title\tLISTBOX\t0\ncommand\t@$title\t1001\nquit\n' | WINEPREFIX=$WINEPREFIX DISPLAY=$DISPLAY wine $uidriver

To see the screen:  import -display $DISPLAY -window root screen.png
HOW
fi

started_wine=1
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX (takes a few seconds, once)..."
  wineboot -i >/dev/null 2>&1
fi

echo "Starting KES-Server in $run on port $KES_PORT; close its window, or press Ctrl-C, to stop it."
cd "$run"
# The server runs in the background, so that Ctrl-C reaches this script at once (a background
# job of a script does not hear it); the script then stops the server through its wineserver.
interrupted() {
  echo
  echo "Ctrl-C: stopping KES-Server."
  trap - INT TERM
  exit 0  # the EXIT trap stops the server and the display
}
trap interrupted INT TERM
status=0
wine "$exe" &
server_pid=$!
wait "$server_pid" || status=$?
trap - INT TERM
echo "KES-Server ended with exit code $status."
exit "$status"
