"""Wine test of the zones in the Graph window: the known flight log (tests/log/data) opened
through Browse... with "transition.zones" and a transition log of one crossing beside it; the
Track pane shows the zone's outline and the crossing's cross in their inks, and the time axis
the crossing's mark at its System Time, in the middle of the log's two seconds."""

import os
import shutil
import struct

import kesrig
from kesids import ID_FILE_GRAPH, IDC_GRAPH_BROWSE, IDC_GRAPH_STATUS
from test_radar import grab
from waits import wait_for

FILE_NAME = 1148  # the file name box of Windows' common file dialogs
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "log", "data")
# graph/track_picture.h and graph/graph_picture.h
ZONE, CROSSING = bytes((0x3C, 0x78, 0xB4)), bytes((0x8B, 0x45, 0x13))
# A triangle round the log's four positions (45.500 to 45.503 N, 7.125 to 7.131 E).
TRIANGLE = [(45.4990, 7.1230), (45.4990, 7.1330), (45.5045, 7.1280)]
COLUMNS = ("KES columns\t1\ttransition\r\nzone\t0\t1\r\n"
           "column\t1\t-1\tSystem Time\tS\tfixed\t6\traw\r\n")
RECORD = ("Transition Num: 0  Num face: 2  X: 45.50150000000  Y: 7.12800000000  "
          "Z: 1015.00000000000    Data  14:59:59.0   \r\n")


def pixels_of(width, height, pixels, colour):
    return [(i % width, i // width) for i in range(width * height)
            if pixels[3 * i:3 * i + 3] == colour]


class GraphZonesTest(kesrig.KesTestCase):
    def test_zones_and_a_crossing_beside_the_log(self):
        server = self.rig.start_ready_server("4")
        folder = os.path.join(server.run_dir, "debrief")
        os.makedirs(folder)
        for name in ("Regflt", "Regflt.cols"):
            shutil.copy(os.path.join(DATA, name), folder)
        with open(os.path.join(folder, "transition.zones"), "wb") as f:
            f.write(struct.pack("<i", 1) + struct.pack("<idd", 3, 0.0, 5000.0)
                    + b"".join(struct.pack("<dd", *v) for v in TRIANGLE))
        with open(os.path.join(folder, "transition.dat"), "w", newline="") as f:
            f.write(RECORD)
        with open(os.path.join(folder, "transition.dat.cols"), "w", newline="") as f:
            f.write(COLUMNS)

        self.ui.command(server.main, ID_FILE_GRAPH)
        graph = self.rig.wait_window("Graph", "#32770", server.winpid)
        self.ui.move(graph, 0, 0, 1000, 600)
        self.assertEqual(self.ui.click(graph, IDC_GRAPH_BROWSE), "pending")
        dialog = self.rig.wait_window("Open", "#32770", server.winpid)
        self.ui.set_text(dialog, FILE_NAME,
                         "Z:" + os.path.join(folder, "Regflt").replace("/", "\\"))
        self.ui.click(dialog, kesrig.OK)
        self.rig.wait_gone(dialog)
        wait_for(lambda: self.ui.text(graph, IDC_GRAPH_STATUS).startswith("Regflt: 4 lines"), 10,
                 "the log read", seen=lambda: self.ui.text(graph, IDC_GRAPH_STATUS))

        x, y, w, h = self.ui.client(graph)
        width, height, pixels = grab(self.rig.display, x, y, w, h)
        zone = pixels_of(width, height, pixels, ZONE)
        crossing = pixels_of(width, height, pixels, CROSSING)
        self.assertGreater(len(zone), 100, "the zone's outline and label on the Track pane")
        # The Track pane stands right of the curves: the outline's pixels, and the cross's among
        # them, lie right of every time-axis mark.
        pane_left = min(px for px, _ in zone)
        marks = [(px, py) for px, py in crossing if px < pane_left]
        cross = [(px, py) for px, py in crossing if px >= pane_left]
        self.assertGreater(len(cross), 8, "the crossing's cross on the Track pane")
        self.assertGreater(len(marks), 10, "the crossing's mark on the time axis")
        # At 14:59:59, the middle of the log's 14:59:58 to 15:00:00: the mark stands near the
        # middle of the plot, which runs from the controls' column to the Track pane.
        mark_x = sum(px for px, _ in marks) / len(marks)
        plot_left = 0.2 * pane_left
        self.assertTrue(plot_left < mark_x < pane_left, (mark_x, pane_left))


if __name__ == "__main__":
    kesrig.main()
