"""Wine test of the Graph window (File > "Graph") with kes-pilot recording, as an operator debriefs:
the selected user's logs listed, two columns ticked and drawn, the curves and the cursor's reading
following the recording as its lines arrive, a dragged zoom and "Zoom out", and Export writing the
CSV that `kes-log export --csv` writes of the same log, a row for each of its lines."""

import os
import re
import subprocess

import kesrig
from kesids import (ID_FILE_GRAPH, IDC_FR_ADD_B, IDC_FR_ADD_N, IDC_FR_DELAY, IDC_FR_MEASURE,
                    IDC_FR_REGISTER, IDC_FR_REGISTER_LIST, IDC_FR_STATUS, IDC_FR_STOP,
                    IDC_FR_VAR_LIST, IDC_GRAPH_COLUMNS, IDC_GRAPH_EXPORT, IDC_GRAPH_LOGS,
                    IDC_GRAPH_READING, IDC_GRAPH_STATUS, IDC_GRAPH_USER, IDC_GRAPH_ZOOM_OUT,
                    IDC_UM_FLIGHT_RECORDER)
from test_radar import grab
from waits import wait_for

FILE_NAME = 1148  # the file name box of Windows' common file dialogs
TICK18_ROW, LATITUDE_ROW, LONGITUDE_ROW, ALTITUDE_ROW, SYSTEM_TIME_ROW = 0, 70, 71, 72, 909
COLUMNS = ["TICK18", "PLANE_LATITUDE", "PLANE_LONGITUDE", "PLANE_ALTITUDE"]
# The first two series' colours (graph/graph_picture.h).
SERIES1, SERIES2 = bytes((0x1F, 0x77, 0xB4)), bytes((0xD6, 0x27, 0x28))
READY, RECORDING = "READY TO REGISTER", "REGISTERING THE FLIGHT"


def kes_log():
    return os.path.join(os.path.dirname(os.environ["KES_PILOT"]), "kes-log")


def colour_count(pixels, colour):
    return sum(1 for i in range(0, len(pixels), 3) if pixels[i:i + 3] == colour)


class GraphTest(kesrig.KesTestCase):
    def setUp(self):
        super().setUp()
        self.server, self.pilot, self.panel = self.open_panel_for_pilot()
        self.log = os.path.join(self.server.run_dir, "UserData", "ALPHA", "Regflt")
        self.recorder = self.rig.open_dialog(self.panel, IDC_UM_FLIGHT_RECORDER,
                                             "Flight recorder on file")

    def record(self, delay=100):
        """TICK18 as B, the position as N and System Time, delay ms apart, for as long as the test
        runs."""
        for row, button in ((TICK18_ROW, IDC_FR_ADD_B), (LATITUDE_ROW, IDC_FR_ADD_N),
                            (LONGITUDE_ROW, IDC_FR_ADD_N), (ALTITUDE_ROW, IDC_FR_ADD_N),
                            (SYSTEM_TIME_ROW, IDC_FR_ADD_N)):
            self.ui.select(self.recorder, IDC_FR_VAR_LIST, row)
            self.assertEqual(self.ui.click(self.recorder, button), "done")
        self.assertEqual(self.ui.items(self.recorder, IDC_FR_REGISTER_LIST),
                         COLUMNS + ["System Time"])
        self.ui.set_text(self.recorder, IDC_FR_DELAY, str(delay))
        self.ui.set_text(self.recorder, IDC_FR_MEASURE, "100000")
        self.assertEqual(self.ui.click(self.recorder, IDC_FR_REGISTER), "done")
        self.assertEqual(self.ui.text(self.recorder, IDC_FR_STATUS), RECORDING)

    def open_graph(self):
        self.ui.command(self.server.main, ID_FILE_GRAPH)
        graph = self.rig.wait_window("Graph", "#32770", self.server.winpid)
        wait_for(lambda: self.ui.text(graph, IDC_GRAPH_STATUS).startswith("Regflt: "), 10,
                 "the log read", seen=lambda: self.ui.text(graph, IDC_GRAPH_STATUS))
        return graph

    def lines_shown(self, graph):
        match = re.match(r"Regflt: (\d+) lines", self.ui.text(graph, IDC_GRAPH_STATUS))
        self.assertIsNotNone(match, self.ui.text(graph, IDC_GRAPH_STATUS))
        return int(match[1])

    def reading(self, graph):
        """The cursor's reading: its time and {column: value}."""
        lines = self.ui.text(graph, IDC_GRAPH_READING).split("\r\n")
        return lines[0], dict(line.split(": ", 1) for line in lines[1:])

    def plot(self, graph):
        """The plot's client x range and a row inside it, found by the series' colours."""
        x, y, w, h = self.ui.client(graph)
        width, height, pixels = grab(self.rig.display, x, y, w, h)
        xs = [i % width for i in range(width * height)
              if pixels[3 * i:3 * i + 3] in (SERIES1, SERIES2)]
        return min(xs), max(xs), height // 2, pixels

    def test_ticked_columns_follow_the_recording_and_export_as_kes_log_does(self):
        self.record()
        wait_for(lambda: len(self.log_lines(self.log)) >= 10, 10, "the first lines of the log")
        graph = self.open_graph()
        self.ui.command(self.server.main, ID_FILE_GRAPH)  # again: the same window, in front
        self.assertEqual([w.hwnd for w in self.ui.windows(self.server.winpid)
                          if w.title == "Graph"], [graph])
        self.assertEqual(self.ui.text(graph, IDC_GRAPH_USER), "Logs of ALPHA")
        logs = self.ui.items(graph, IDC_GRAPH_LOGS)
        self.assertEqual(len(logs), 1)
        self.assertRegex(logs[0], r"^Regflt   \d+ bytes, \d+ lines$")
        self.assertEqual(self.ui.items(graph, IDC_GRAPH_COLUMNS), COLUMNS)

        # Two columns ticked: both drawn, each in its colour.
        self.ui.tick(graph, IDC_GRAPH_COLUMNS, 0)
        self.ui.tick(graph, IDC_GRAPH_COLUMNS, 3)
        self.assertEqual(self.ui.ticks(graph, IDC_GRAPH_COLUMNS), [True, False, False, True])
        wait_for(lambda: all(colour_count(self.plot(graph)[3], c) > 50
                             for c in (SERIES1, SERIES2)), 10, "both curves drawn")

        # The cursor at the right end reads the last line, and follows the lines that arrive.
        left, right, row, _ = self.plot(graph)
        left, right = left + 2, right - 2  # inside the wide pen's edges
        self.ui.hover(graph, right, row)
        wait_for(lambda: set(self.reading(graph)[1]) == {"TICK18", "PLANE_ALTITUDE"}, 5,
                 "the reading of both columns", seen=lambda: self.reading(graph))
        first_lines = self.lines_shown(graph)
        first_tick = int(self.reading(graph)[1]["TICK18"])
        wait_for(lambda: self.lines_shown(graph) >= first_lines + 10, 5, "new lines shown")
        wait_for(lambda: int(self.reading(graph)[1]["TICK18"]) > first_tick, 5,
                 "the reading at the end to follow", seen=lambda: self.reading(graph))
        shown = self.lines_shown(graph)
        self.assertLessEqual(len(self.log_lines(self.log)) - shown, 15,
                             "the Graph within about a second of the log")

        # A drag zooms on a time range; "Zoom out" shows the whole log again.
        self.ui.hover(graph, left, row)
        wait_for(lambda: self.reading(graph)[0] != "", 5, "the reading at the start")
        start = self.reading(graph)[0]
        self.assertFalse(self.enabled(graph, IDC_GRAPH_ZOOM_OUT))
        self.ui.drag_at(graph, left + (right - left) // 2, row, right)
        wait_for(lambda: self.enabled(graph, IDC_GRAPH_ZOOM_OUT), 5, "Zoom out enabled")
        self.ui.hover(graph, left + 1, row)
        self.ui.hover(graph, left, row)
        wait_for(lambda: self.reading(graph)[0] > start, 5, "the zoomed range's start later",
                 seen=lambda: (start, self.reading(graph)))
        self.assertEqual(self.ui.click(graph, IDC_GRAPH_ZOOM_OUT), "done")
        self.assertFalse(self.enabled(graph, IDC_GRAPH_ZOOM_OUT))
        self.ui.hover(graph, left + 1, row)
        self.ui.hover(graph, left, row)
        wait_for(lambda: self.reading(graph)[0] == start, 5, "the whole log again",
                 seen=lambda: (start, self.reading(graph)))

        # The Track pane beside the curves: the ground track in the altitude ramp's colours.
        x, y, w, h = self.ui.client(graph)
        width, height, pixels = grab(self.rig.display, x, y, w, h)
        ramp = {bytes.fromhex(c) for c in ("2040e0", "00a0d0", "20a040", "c8b400", "f07800",
                                           "d01818")}
        self.assertGreater(sum(1 for i in range(width * height)
                               if i % width > right + 8 and pixels[3 * i:3 * i + 3] in ramp), 20,
                           "the track drawn right of the curves")
        self.rig.screenshot("graph")

        # Export, once the recording has stopped: what kes-log export writes, a row a line.
        self.ui.click(self.recorder, IDC_FR_STOP)
        self.wait_text(self.recorder, IDC_FR_STATUS, READY)
        out = os.path.join(self.server.run_dir, "debrief.csv")
        self.assertEqual(self.ui.click(graph, IDC_GRAPH_EXPORT), "pending")
        dialog = self.rig.wait_window("Save As", "#32770", self.server.winpid)
        self.ui.set_text(dialog, FILE_NAME, "Z:" + out.replace("/", "\\"))
        self.ui.click(dialog, kesrig.OK)
        self.rig.wait_gone(dialog)
        wait_for(lambda: "Exported" in self.ui.text(graph, IDC_GRAPH_STATUS), 10, "the export",
                 seen=lambda: self.ui.text(graph, IDC_GRAPH_STATUS))
        with open(out, "rb") as f:
            exported = f.read()
        expected = subprocess.run([kes_log(), "export", "--csv", self.log], capture_output=True,
                                  check=True, timeout=30).stdout
        self.assertEqual(exported, expected)
        rows = exported.split(b"\r\n")[1:-1]
        self.assertEqual(len(rows), len(self.log_lines(self.log)))
        self.assertIn(f"Exported {len(rows)} rows to debrief.csv",
                      self.ui.text(graph, IDC_GRAPH_STATUS))


if __name__ == "__main__":
    kesrig.main()
