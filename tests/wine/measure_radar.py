"""Measures the Radar under Wine with 63 pilots: the CPU of the server and of the wineserver of its
prefix with the Radar closed and open,
and the time of a full redraw of a Radar of 63 users (radar_draw_bench.exe, against copying the
window's bitmap alone). Prints the figures.

    KES_WIN_BIN=$PWD/build/win/bin KES_PILOT=$PWD/build/native/bin/kes-pilot \
        KES_WINE_TEMPLATE=$PWD/build/native/tests/wine/prefix-template \
        python3 -B tests/wine/measure_radar.py [--smoke]

Not a test: the figures depend on the machine and its load. --smoke flies a few pilots and reads
a second of CPU, to prove in seconds that the measurement still runs.
"""

import subprocess
import sys
import time

import kesrig
import measure_navigation
import winehost

PILOTS = 63
CPU_SECONDS = 20.0
SMOKE_PILOTS = 3


class Measure(measure_navigation.Measure):
    def run(self):
        rig = self.rig
        pilots = SMOKE_PILOTS if self.smoke else PILOTS
        seconds = self.cpu_seconds if self.smoke else CPU_SECONDS
        server, pid = self.start_class(pilots)
        closed = measure_navigation.wine_cpu(server, pid, seconds)
        self.ui.command(server.main, kesrig.RADAR_BUTTON)
        radar = rig.wait_window("Radar", "#32770", server.winpid)
        self.ui.move(radar, 0, 0, 800, 600)
        time.sleep(1 if self.smoke else 3)  # the first positions come in
        opened = measure_navigation.wine_cpu(server, pid, seconds)
        text = measure_navigation.cpu_text
        print(f"CPU, {pilots} users, Radar closed: {text(closed)} over {seconds:.0f} s")
        print(f"CPU, {pilots} users, Radar open:   {text(opened)} over {seconds:.0f} s")
        bench = subprocess.run(["wine", winehost.win_program("radar_draw_bench.exe")],
                               env=rig.env, capture_output=True, timeout=120, cwd=rig.run_dir)
        sys.stdout.write(bench.stdout.decode("latin-1"))
        if bench.returncode != 0:
            raise AssertionError(f"radar_draw_bench.exe ended with {bench.returncode}")


def main():
    measure_navigation.run_measure(Measure, "Radar", __doc__.split("\n")[0], samples=None)


if __name__ == "__main__":
    main()
