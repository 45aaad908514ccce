"""Measures the Radar under Wine with 63 pilots: the server's CPU with the Radar closed and open,
and the time of a full redraw of a Radar of 63 users (radar_draw_bench.exe, against copying the
window's bitmap alone). Prints the figures.

    KES_WIN_BIN=$PWD/build/win/bin KES_PILOT=$PWD/build/native/bin/kes-pilot \
        KES_WINE_TEMPLATE=$PWD/build/native/tests/wine/prefix-template \
        python3 -B tests/wine/measure_radar.py

Not a test: the figures depend on the machine and its load.
"""

import subprocess
import sys
import time

import kesrig
import winehost
from waits import wait_for

PILOTS = 63
CPU_SECONDS = 20.0
RADAR_BUTTON = 1000


def cpu_share(pid, seconds=CPU_SECONDS):
    """Share of one core used by pid over seconds."""
    start_cpu, start = kesrig.cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (kesrig.cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)


def run(rig):
    server = rig.start_ready_server(str(PILOTS + 1))
    pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
    rig.start_pilot(server, "KES", "--pilots", PILOTS)
    wait_for(lambda: len(rig.rows(server)) == PILOTS, 60, f"{PILOTS} users in the list")
    closed = cpu_share(pid)
    rig.driver.command(server.main, RADAR_BUTTON)
    radar = rig.wait_window("Radar", "#32770", server.winpid)
    rig.driver.move(radar, 0, 0, 800, 600)
    time.sleep(3)  # the first positions come in
    opened = cpu_share(pid)
    print(f"server CPU, {PILOTS} users, Radar closed: {closed * 100:6.2f} % of one core"
          f" over {CPU_SECONDS:.0f} s")
    print(f"server CPU, {PILOTS} users, Radar open:   {opened * 100:6.2f} % of one core"
          f" over {CPU_SECONDS:.0f} s")
    bench = subprocess.run(["wine", winehost.win_program("radar_draw_bench.exe")], env=rig.env,
                           capture_output=True, timeout=120, cwd=rig.run_dir)
    sys.stdout.write(bench.stdout.decode("latin-1"))
    if bench.returncode != 0:
        raise AssertionError(f"radar_draw_bench.exe ended with {bench.returncode}")


def main():
    rig = kesrig.Rig("measure.Radar.measure")
    try:
        run(rig)
    except BaseException:
        rig.failed = True
        shot = rig.screenshot()
        print(f"screenshot: {shot}", file=sys.stderr)
        raise
    finally:
        rig.close()


if __name__ == "__main__":
    main()
