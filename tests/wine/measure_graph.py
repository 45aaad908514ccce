"""Measures the Graph window under Wine: the CPU of the server and of the wineserver of its prefix
while kes-pilot records ten columns at 100 samples a second, without the Graph and with it open on
the growing log (four columns ticked, followed once a second); then graph_draw_bench.exe, the
window opened and drawn on a one-hour log (360,000 lines) beside reading the file into memory.
Prints the figures.

    KES_WIN_BIN=$PWD/build/win/bin KES_PILOT=$PWD/build/native/bin/kes-pilot \\
        KES_WINE_TEMPLATE=$PWD/build/native/tests/wine/prefix-template \\
        python3 -B tests/wine/measure_graph.py [--smoke]

Not a test: the figures depend on the machine and its load. --smoke reads a second of CPU each way
and benches 20,000 lines, to prove in seconds that the measurement still runs.
"""

import os
import subprocess
import sys
import time

import kesrig
import measure_navigation
import winehost
from kesids import (ID_FILE_GRAPH, IDC_FR_ADD_B, IDC_FR_ADD_N, IDC_FR_DELAY, IDC_FR_MEASURE,
                    IDC_FR_REGISTER, IDC_FR_STATUS, IDC_FR_VAR_LIST, IDC_GRAPH_COLUMNS,
                    IDC_GRAPH_STATUS, IDC_UM_FLIGHT_RECORDER, IDC_USER_MANAGER)
from waits import wait_for

CPU_SECONDS = float(os.environ.get("KES_GRAPH_CPU_SECONDS", "20"))
# TICK18 as B; PLANE_LATITUDE, PLANE_LONGITUDE, PLANE_ALTITUDE, five more N values and System
# Time: ten columns.
ROWS = [(0, IDC_FR_ADD_B)] + [(row, IDC_FR_ADD_N) for row in (70, 71, 72, 60, 61, 62, 63, 64, 909)]


class Measure(measure_navigation.Measure):
    def run(self):
        rig, ui = self.rig, self.ui
        seconds = self.cpu_seconds if self.smoke else CPU_SECONDS
        server = rig.start_ready_server("4")
        pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
        rig.start_pilot(server, "ALPHA")
        rig.wait_rows(server, ["ALPHA    (CONNECT)"])
        rig.select_row(server, 0)
        panel = rig.open_dialog(server.main, IDC_USER_MANAGER, "User Manager")
        recorder = rig.open_dialog(panel, IDC_UM_FLIGHT_RECORDER, "Flight recorder on file")
        for row, button in ROWS:
            ui.select(recorder, IDC_FR_VAR_LIST, row)
            ui.click(recorder, button)
        ui.set_text(recorder, IDC_FR_DELAY, "10")
        ui.set_text(recorder, IDC_FR_MEASURE, "10000000")
        ui.click(recorder, IDC_FR_REGISTER)
        wait_for(lambda: ui.text(recorder, IDC_FR_STATUS) == "REGISTERING THE FLIGHT", 10,
                 "the recording")
        time.sleep(1)
        without = measure_navigation.wine_cpu(server, pid, seconds)
        ui.command(server.main, ID_FILE_GRAPH)
        graph = rig.wait_window("Graph", "#32770", server.winpid)
        ui.move(graph, 0, 0, 1000, 650)
        for row in range(4):
            ui.tick(graph, IDC_GRAPH_COLUMNS, row)
        time.sleep(1)
        first = ui.text(graph, IDC_GRAPH_STATUS).split("\r\n")[0]
        following = measure_navigation.wine_cpu(server, pid, seconds)
        last = ui.text(graph, IDC_GRAPH_STATUS).split("\r\n")[0]
        text = measure_navigation.cpu_text
        print(f"CPU, recording 100 samples a second, Graph closed: {text(without)}"
              f" over {seconds:.0f} s")
        print(f"CPU, the same, Graph following:                  {text(following)}"
              f" over {seconds:.0f} s ({first} to {last})")
        print("the Graph's own cost: server"
              f" {(following[0] - without[0]) * 100:5.2f} %, with the wineserver"
              f" {(sum(following) - sum(without)) * 100:5.2f} % of one core")
        args = ["--smoke"] if self.smoke else []
        bench = subprocess.run(["wine", winehost.win_program("graph_draw_bench.exe")] + args,
                               env=rig.env, capture_output=True, timeout=300, cwd=rig.run_dir)
        sys.stdout.write(bench.stdout.decode("latin-1"))
        if bench.returncode != 0:
            raise AssertionError(f"graph_draw_bench.exe ended with {bench.returncode}")


def main():
    measure_navigation.run_measure(Measure, "Graph", __doc__.split("\n")[0], samples=None)


if __name__ == "__main__":
    main()
