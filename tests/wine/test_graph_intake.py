"""Wine test of the GUI thread kept free while the Graph reads a large log: with one pilot's
Navigation view open (so that every "navi" answer waits for the GUI thread) and another pilot
recording 100 samples a second, the Graph opens a 256 MiB log, shows "Reading..." meanwhile, and
the recording's log keeps growing with no gap over 0.2 s until the log is read."""

import os
import re
import threading
import time

import kesrig
from kesids import (ID_FILE_GRAPH, IDC_FR_ADD_B, IDC_FR_DELAY, IDC_FR_MEASURE, IDC_FR_REGISTER,
                    IDC_FR_STATUS, IDC_FR_VAR_LIST, IDC_GRAPH_STATUS, IDC_UM_CLOSE,
                    IDC_UM_FLIGHT_RECORDER)
from waits import wait_for

LOG_BYTES = 256 << 20
LINE = b"123456789.12345678   987654321.12345678   \r\n"
GAP_LIMIT = 0.2  # seconds
RECORDING = "REGISTERING THE FLIGHT"


class GraphIntakeTest(kesrig.KesTestCase):
    def test_another_users_log_grows_on_while_the_graph_reads_a_large_log(self):
        server = self.rig.start_ready_server("4")
        self.rig.start_pilot(server, "ALPHA")
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)"])
        self.rig.start_pilot(server, "BRAVO")
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)", "BRAVO    (CONNECT)"])

        # BRAVO records TICK18 every 10 ms; its User Manager closes, the recording goes on.
        self.rig.select_row(server, 1)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        recorder = self.rig.open_dialog(panel, IDC_UM_FLIGHT_RECORDER, "Flight recorder on file")
        self.ui.select(recorder, IDC_FR_VAR_LIST, 0)
        self.assertEqual(self.ui.click(recorder, IDC_FR_ADD_B), "done")
        self.ui.set_text(recorder, IDC_FR_DELAY, "10")
        self.ui.set_text(recorder, IDC_FR_MEASURE, "1000000")
        self.assertEqual(self.ui.click(recorder, IDC_FR_REGISTER), "done")
        self.assertEqual(self.ui.text(recorder, IDC_FR_STATUS), RECORDING)
        self.ui.command(panel, IDC_UM_CLOSE)
        self.rig.wait_gone(panel)
        bravo_log = os.path.join(server.run_dir, "UserData", "BRAVO", "Regflt")
        wait_for(lambda: os.path.getsize(bravo_log) > 0, 10, "BRAVO's first lines")

        # ALPHA's Navigation view open and polled; a 256 MiB log in ALPHA's folder.
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")
        with open(os.path.join(server.run_dir, "UserData", "ALPHA", "Regflt"), "wb") as f:
            f.write(LINE * (LOG_BYTES // len(LINE)))

        sizes = []  # (time, BRAVO's log size), sampled every few milliseconds
        stop = threading.Event()

        def sample():
            while not stop.is_set():
                sizes.append((time.monotonic(), os.path.getsize(bravo_log)))
                time.sleep(0.005)

        sampler = threading.Thread(target=sample)
        sampler.start()
        try:
            time.sleep(0.5)
            opened = time.monotonic()
            self.ui.command(server.main, ID_FILE_GRAPH)
            graph = self.rig.wait_window("Graph", "#32770", server.winpid)
            status = self.ui.text(graph, IDC_GRAPH_STATUS)
            self.assertTrue(status.startswith("Reading"), status)
            wait_for(lambda: re.match(r"Regflt: \d+ lines", self.ui.text(graph, IDC_GRAPH_STATUS)),
                     120, "the large log read", seen=lambda: self.ui.text(graph, IDC_GRAPH_STATUS))
            read = time.monotonic()
            time.sleep(0.3)
        finally:
            stop.set()
            sampler.join()
        self.assertGreater(read - opened, 0.5, "a read too short to show anything")
        growths = [t for (t, size), (_, before) in zip(sizes[1:], sizes) if size > before]
        during = [t for t in growths if opened - 0.3 <= t <= read + 0.3]
        gaps = [b - a for a, b in zip(during, during[1:])]
        self.assertGreater(len(gaps), 10, "BRAVO's log did not grow")
        self.assertLess(max(gaps), GAP_LIMIT,
                        f"BRAVO's log stood still {max(gaps):.3f} s while the Graph read "
                        f"{read - opened:.1f} s")


if __name__ == "__main__":
    kesrig.main()
