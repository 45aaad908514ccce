"""Wine test of the transition zones with kes-pilot, as an operator uses them: a zone file from
examples/ chosen through the real open-file dialog, an action list for its zone, Add load and
Activate; the pilot flies through the zone and transition.dat holds its crossing records with the
values it sent; Deactivate closes the log, and Reset clears "Tot trans"."""

import os
import re
import shutil
import struct
import time

import kesrig
from kesids import (IDC_TR_ACTION_LIST, IDC_TR_ACTIVATE, IDC_TR_ADD_LOAD, IDC_TR_ADD_N,
                    IDC_TR_COLLISION, IDC_TR_DEACTIVATE, IDC_TR_OPEN, IDC_TR_PATH, IDC_TR_RESET,
                    IDC_TR_STATE, IDC_TR_TOT_TRANS, IDC_TR_VAR_LIST, IDC_TR_ZONE,
                    IDC_UM_TRANSITION_LOAD)
from waits import wait_for

SYSTEM_TIME_ROW = 909
FILE_NAME = 1148  # the file name box of Windows' open-file dialog
PLANE_ALTITUDE_ROW = 72
FT = 0.3048

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
NUMBER = r"(-?\d+\.\d{11})"
# One crossing record: zone, face, the crossing point (latitude, longitude, altitude in feet, as
# kes-pilot reports it), then PLANE_ALTITUDE as the pilot sent it (metres) and its clock.

def zone(vertices=3):
    """One zone of a zone file: vertex count, floor, ceiling, corners."""
    return struct.pack("<idd", vertices, 1000.0, 2500.0) + b"".join(
        struct.pack("<dd", 45.6 + 0.01 * k, 8.7 + 0.01 * (k % 2)) for k in range(vertices))


def count(n):
    return struct.pack("<i", n)


CUT = "The transition zone file is cut short: zone {} of its {} is not whole"
TOO_LARGE = "The transition zone file is too large: 128 zones take at most 133636 bytes"
# Files the server refuses at Open, and what it says.
REFUSED_FILES = [
    (count(1) + zone()[:30], CUT.format(1, 1)),
    (count(2) + zone(), CUT.format(2, 2)),
    (count(128), CUT.format(1, 128)),
    (count(1) + struct.pack("<i", 0x7FFFFFFF) + bytes(80),
     "Zone 1 of the transition zone file has 2147483647 vertices: a zone has 3 to 64"),
    (count(1) + zone() + b"x", "The transition zone file holds more bytes than its 1 zones"),
    (count(129), "Too many transition zones: a user can hold at most 128"),
    (b"\x01\x00", "The transition zone file is too short: it holds no zone count"),
]
HALF_GIGABYTE = 512 << 20

RECORD = re.compile(rf"Transition Num: 0  Num face: (\d+)  X: {NUMBER}  Y: {NUMBER}  Z: {NUMBER}"
                    r"    Data  (\d+\.\d{6})   (\d+):(\d+):(\d+)\.(\d+)   ")


class TransitionTest(kesrig.KesTestCase):
    def setUp(self):
        super().setUp()
        # Fast enough to leave the zone within seconds of its start inside it.
        self.server, self.pilot, self.panel = self.open_panel_for_pilot("--speed", "400")
        self.window = self.rig.open_dialog(self.panel, IDC_UM_TRANSITION_LOAD, "Transition")
        self.log = os.path.join(self.server.run_dir, "UserData", "ALPHA", "transition.dat")

    def choose_file(self, example, name):
        """Chooses the example zone file (copied beside the server as `name`) in the open-file
        dialog, typing its path as an operator would, and returns that path."""
        shutil.copy(os.path.join(EXAMPLES, example), os.path.join(self.server.run_dir, name))
        return self.choose(name)

    def choose(self, name):
        """Chooses the file `name` beside the server in the open-file dialog."""
        path = "Z:" + os.path.join(self.server.run_dir, name).replace("/", "\\")
        self.assertLess(len(path), 128, "the path must fit the window's path buffer")
        self.assertEqual(self.ui.click(self.window, IDC_TR_OPEN), "pending")
        dialog = self.rig.wait_window("Open", "#32770", self.server.winpid)
        self.ui.set_text(dialog, FILE_NAME, path)
        self.ui.click(dialog, kesrig.OK)
        self.rig.wait_gone(dialog)
        return path

    def test_crossings(self):
        """The pilot crosses an uploaded zone, and the log holds its reports."""
        self.assertEqual(self.ui.text(self.window, IDC_TR_TOT_TRANS), "Tot trans:   0")
        self.assertEqual(self.ui.text(self.window, IDC_TR_STATE), "Transition: Deactive")
        self.assertFalse(self.enabled(self.window, IDC_TR_ADD_LOAD))

        path = self.choose_file("east-sector.zones", "e.zones")
        self.assertEqual(self.ui.text(self.window, IDC_TR_PATH), path)
        self.assertEqual(self.ui.text(self.window, IDC_TR_ZONE), "  1")
        self.assertTrue(self.enabled(self.window, IDC_TR_ADD_LOAD))
        for row in (PLANE_ALTITUDE_ROW, SYSTEM_TIME_ROW):
            self.ui.select(self.window, IDC_TR_VAR_LIST, row)
            self.assertEqual(self.ui.click(self.window, IDC_TR_ADD_N), "done")
        self.assertEqual(self.ui.items(self.window, IDC_TR_ACTION_LIST),
                         ["PLANE_ALTITUDE", "System Time"])

        self.assertEqual(self.ui.click(self.window, IDC_TR_ADD_LOAD), "done")
        # The pilot's count after the upload.
        self.wait_text(self.window, IDC_TR_TOT_TRANS, "Tot trans:   1")
        self.ui.click(self.window, IDC_TR_COLLISION)
        self.assertEqual(self.ui.click(self.window, IDC_TR_ACTIVATE), "done")
        self.wait_text(self.window, IDC_TR_STATE, "Transition: Active")

        wait_for(lambda: len(self.log_lines(self.log)) >= 1, 60, "a crossing record")
        self.assertEqual(self.ui.click(self.window, IDC_TR_DEACTIVATE), "done")
        self.wait_text(self.window, IDC_TR_STATE, "Transition: Deactive")
        records = self.log_lines(self.log)
        for line in records:
            with self.subTest(line=line):
                match = RECORD.fullmatch(line)
                self.assertIsNotNone(match)
                face, lat, lon, alt_ft, altitude_m = (float(match[k]) for k in range(1, 6))
                self.assertIn(face, (0, 2))  # the triangle's two long sides
                self.assertAlmostEqual(lat, 45.63, delta=0.05)
                self.assertAlmostEqual(lon, 8.77, delta=0.07)
                # Level flight: the altitude the pilot sent is the crossing's height.
                self.assertAlmostEqual(altitude_m / FT, alt_ft, delta=5)
                self.assertTrue(1000 <= alt_ft <= 2500, alt_ft)

        # The log was closed: a new activation opens it anew.
        self.assertEqual(self.ui.click(self.window, IDC_TR_ACTIVATE), "done")
        self.wait_text(self.window, IDC_TR_STATE, "Transition: Active")
        self.assertEqual(self.log_lines(self.log), [])
        self.ui.click(self.window, IDC_TR_DEACTIVATE)
        self.wait_text(self.window, IDC_TR_STATE, "Transition: Deactive")

        self.assertEqual(self.ui.click(self.window, IDC_TR_RESET), "done")
        self.wait_text(self.window, IDC_TR_TOT_TRANS, "Tot trans:   0")
        code, stats = self.pilot.finish()
        self.assertEqual(code, 0)
        self.assertEqual(stats["sent"]["tran"]["sections"],
                         len(records) + len(self.log_lines(self.log)))
        self.assertEqual(stats["received"]["loat"]["sections"], 1)

    def write(self, name, data, size=None):
        """Writes a file beside the server; with `size`, zeros (a sparse file) up to that size."""
        with open(os.path.join(self.server.run_dir, name), "wb") as f:
            f.write(data)
            if size is not None:
                f.truncate(size)

    def test_malformed_and_huge_files_are_refused_and_nothing_is_sent(self):
        """Each malformed file, and one of 512 MiB, is refused at Open with its message; one that
        grows to 512 MiB after Open is refused by Add load. The server runs on, the pilot hears
        nothing, and a sound file goes out afterwards."""
        cases = REFUSED_FILES + [(count(1), TOO_LARGE, HALF_GIGABYTE)]
        for k, (data, message, *size) in enumerate(cases):
            with self.subTest(message=message):
                self.write(f"bad{k}.zones", data, *size)
                self.choose(f"bad{k}.zones")
                self.answer_box(self.server, message, "Error", "warning")
                self.assertEqual(self.ui.text(self.window, IDC_TR_PATH), "")
                self.assertFalse(self.enabled(self.window, IDC_TR_ADD_LOAD))

        path = self.choose_file("east-sector.zones", "e.zones")
        self.assertEqual(self.ui.text(self.window, IDC_TR_PATH), path)
        self.write("e.zones", count(1), HALF_GIGABYTE)
        self.assertEqual(self.ui.click(self.window, IDC_TR_ADD_LOAD), "pending")
        self.answer_box(self.server, TOO_LARGE, "Error", "warning")
        self.assertEqual(self.ui.text(self.window, IDC_TR_TOT_TRANS), "Tot trans:   0")
        self.rig.wait_rows(self.server, ["ALPHA    (CONNECT)"])

        self.choose_file("east-sector.zones", "e.zones")
        self.assertEqual(self.ui.click(self.window, IDC_TR_ADD_LOAD), "done")
        self.wait_text(self.window, IDC_TR_TOT_TRANS, "Tot trans:   1")
        code, stats = self.pilot.finish()
        self.assertEqual(code, 0)
        self.assertEqual(stats["received"]["loat"]["sections"], 1)


class ClientZoneCountTest(kesrig.KesTestCase):
    def test_a_count_beyond_128_is_said_once_and_the_count_kept(self):
        """A client's zone count beyond 128 shows one message however often it comes, and the
        window keeps the last sound count; the next sound count shows again."""
        server = self.rig.start_ready_server("4")
        client, _ = self.rig.admit(server, "ABC")
        self.rig.wait_rows(server, ["ABC    (CONNECT)"])
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        window = self.rig.open_dialog(panel, IDC_UM_TRANSITION_LOAD, "Transition")

        def zones_held(n):
            return b"cont" + struct.pack("<I", (1024 + 4) | n << 16)

        client.send(zones_held(2))
        self.wait_text(window, IDC_TR_TOT_TRANS, "Tot trans:   2")
        client.send(zones_held(65535) + zones_held(129))
        box = self.rig.wait_msgbox(server.winpid)
        self.assertEqual((box.text, box.caption, box.icon),
                         ("A user reported more than 128 transition zones: the count was ignored",
                          "Error", "warning"))
        client.send(zones_held(300))
        time.sleep(0.5)
        self.assertEqual(len([w for w in self.ui.windows(server.winpid)
                              if w.cls == "#32770" and w.title == "Error"]), 1)
        self.assertEqual(self.ui.text(window, IDC_TR_TOT_TRANS), "Tot trans:   2")
        self.ui.press(box.hwnd)
        self.rig.wait_gone(box.hwnd)
        client.send(zones_held(128))
        self.wait_text(window, IDC_TR_TOT_TRANS, "Tot trans: 128")


if __name__ == "__main__":
    kesrig.main()
