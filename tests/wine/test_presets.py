"""Wine tests of the recording presets with kes-pilot: the debrief preset written at the first
start without a word, one click filling the Flight recorder's list, a recording in readable units,
a preset saved with "Save preset..." and loaded back with "Load preset...", and the Board's Record
all and Stop all over ten pilots, two of them refused."""

import datetime
import os
import shutil

import kesrig
from waits import wait_for
from kesids import (ID_FILE_BOARD, IDC_BOARD_LIST, IDC_BOARD_RECORD_ALL, IDC_BOARD_STOP_ALL,
                    IDC_FR_ADD_N, IDC_FR_DEBRIEF_PRESET, IDC_FR_DELAY, IDC_FR_LOAD_PRESET,
                    IDC_FR_MEASURE, IDC_FR_REGISTER, IDC_FR_REGISTER_LIST, IDC_FR_SAVE_PRESET,
                    IDC_FR_STATUS, IDC_FR_VAR_LIST, IDC_SP_NAME, IDC_UM_FLIGHT_RECORDER)

FILE_NAME = 1148  # the file name box of Windows' open-file dialog
PLANE_LATITUDE_ROW = 70
DELAY_MS = 100
DEBRIEF = ["System Time", "PLANE_LATITUDE", "PLANE_LONGITUDE", "PLANE_ALTITUDE", "AIRSPEED",
           "VERTICAL_SPEED", "PLANE_BANK_DEGREES", "PLANE_PITCH_DEGREES",
           "PLANE_HEADING_DEGREES_TRUE", "G_FORCE"]
HOME_LAT = 45.63  # kes-pilot's field; its circuit stays within 3 km of it


class PresetsTest(kesrig.KesTestCase):
    def setUp(self):
        super().setUp()
        self.server, self.pilot, self.panel = self.open_panel_for_pilot()
        self.recorder = self.rig.open_dialog(self.panel, IDC_UM_FLIGHT_RECORDER,
                                             "Flight recorder on file")
        self.presets = os.path.join(self.server.run_dir, "Presets")

    def test_the_debrief_preset_records_in_readable_units(self):
        # Written at the first start, without a box.
        self.assertIsNone(self.ui.msgbox(self.server.winpid))
        with open(os.path.join(self.presets, "Debrief.txt"), "rb") as f:
            self.assertIn(b"var PLANE_LATITUDE N fixed 7 simple\r\n", f.read())

        self.assertEqual(self.ui.click(self.recorder, IDC_FR_DEBRIEF_PRESET), "done")
        self.assertEqual(self.ui.items(self.recorder, IDC_FR_REGISTER_LIST), DEBRIEF)
        self.assertEqual(self.ui.text(self.recorder, IDC_FR_DELAY), "1000")
        # Still the operator's list: the raw latitude beside the readable one.
        self.ui.select(self.recorder, IDC_FR_VAR_LIST, PLANE_LATITUDE_ROW)
        self.ui.click(self.recorder, IDC_FR_ADD_N)
        self.ui.set_text(self.recorder, IDC_FR_DELAY, str(DELAY_MS))
        self.ui.set_text(self.recorder, IDC_FR_MEASURE, "30")
        self.assertEqual(self.ui.click(self.recorder, IDC_FR_REGISTER), "done")
        self.wait_text(self.recorder, IDC_FR_STATUS, "READY TO REGISTER")

        log = os.path.join(self.server.run_dir, "UserData", "ALPHA", "Regflt")
        lines = self.log_lines(log)
        self.assertEqual(len(lines), 30)
        self.check_time_index(log, len(lines))
        for line in lines:
            with self.subTest(line=line):
                values = line.split()
                self.assertEqual(len(values), 11)
                lat, lon, alt, ias, vs, bank, pitch, hdg, g, raw = map(float, values[1:])
                # The pilot's own latitude, as the raw value it sent says.
                self.assertAlmostEqual(lat, raw * 360 / 40000700, delta=1e-6)
                self.assertLess(abs(lat - HOME_LAT), 0.05)
                self.assertTrue(-180 <= lon <= 180, lon)
                self.assertTrue(1000 <= alt <= 3000, alt)  # feet, not metres
                self.assertTrue(0.5 <= g <= 2.5, g)        # g, not 624 a g
                self.assertTrue(50 <= ias <= 200, ias)
                self.assertTrue(0 <= hdg < 360, hdg)

    def check_time_index(self, log, count):
        """Regflt.time: the first and last line and one entry a second, each line's UTC within
        one delay of what the entries around it say; all after Register's UTC in the column
        file, and near the clock of this machine."""
        utc = lambda text: datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%S.%fZ")  # noqa
        with open(log + ".cols", "rb") as f:
            started = utc(f.read().split(b"\r\n")[1].split(b"\t")[1].decode())
        entries = [(int(n), utc(t)) for n, t in (line.split("\t") for line in
                                                   self.log_lines(log + ".time"))]
        self.assertEqual((entries[0][0], entries[-1][0]), (1, count))
        self.assertGreaterEqual(len(entries), 3)
        self.assertLessEqual(started, entries[0][1])
        now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
        self.assertLess(abs((now - entries[-1][1]).total_seconds()), 20)
        for (a, ta), (b, tb) in zip(entries, entries[1:]):
            with self.subTest(lines=(a, b)):
                self.assertGreater(b, a)
                seconds = (tb - ta).total_seconds()
                self.assertLessEqual(seconds, 1 + DELAY_MS / 1000 + 0.25)
                # The lines between came one a delay: the index places them within one delay.
                self.assertLess(abs(seconds - (b - a) * DELAY_MS / 1000), DELAY_MS / 1000 + 0.25)

    def test_a_saved_preset_loads_back(self):
        self.ui.click(self.recorder, IDC_FR_DEBRIEF_PRESET)
        self.ui.select(self.recorder, IDC_FR_REGISTER_LIST, 0)
        self.ui.set_text(self.recorder, IDC_FR_DELAY, "250")
        self.assertEqual(self.ui.click(self.recorder, IDC_FR_SAVE_PRESET), "pending")
        save = self.rig.wait_window("Save preset", "#32770", self.server.winpid)
        self.ui.set_text(save, IDC_SP_NAME, "Circuit")
        self.ui.click(save, kesrig.OK)
        self.rig.wait_gone(save)
        with open(os.path.join(self.presets, "Circuit.txt"), "rb") as f:
            saved = f.read()
        self.assertIn(b"delay 250\r\n", saved)

        # Loaded back into a list the operator changed meanwhile.
        self.ui.select(self.recorder, IDC_FR_VAR_LIST, PLANE_LATITUDE_ROW)
        self.ui.click(self.recorder, IDC_FR_ADD_N)
        self.ui.set_text(self.recorder, IDC_FR_DELAY, "5")
        self.assertEqual(self.ui.click(self.recorder, IDC_FR_LOAD_PRESET), "pending")
        dialog = self.rig.wait_window("Open", "#32770", self.server.winpid)
        self.ui.set_text(dialog, FILE_NAME, "Circuit.txt")  # the dialog opens on Presets
        self.ui.click(dialog, kesrig.OK)
        self.rig.wait_gone(dialog)
        self.wait_text(self.recorder, IDC_FR_DELAY, "250")
        self.assertEqual(self.ui.items(self.recorder, IDC_FR_REGISTER_LIST), DEBRIEF)


class RecordAllTest(kesrig.KesTestCase):
    PILOTS = 10
    RECORDING = 10  # the Board's Recording column (board/board_rows.h)

    def open_board(self):
        self.ui.command(self.server.main, ID_FILE_BOARD)
        return self.rig.wait_window("Board", "#32770", self.server.winpid)

    def record_all(self, board):
        self.assertEqual(self.ui.click(board, IDC_BOARD_RECORD_ALL), "pending")
        dialog = self.rig.wait_window("Open", "#32770", self.server.winpid)
        self.ui.set_text(dialog, FILE_NAME, "Debrief.txt")  # the dialog opens on Presets
        self.ui.click(dialog, kesrig.OK)
        return self.summary()

    def summary(self):
        box = self.rig.wait_msgbox(self.server.winpid)
        self.ui.press(box.hwnd)
        self.rig.wait_gone(box.hwnd)
        return box.text, box.caption

    def test_record_all_and_stop_all_over_ten_pilots(self):
        self.server = self.rig.start_ready_server("12")
        self.rig.start_pilot(self.server, "KES", "--pilots", self.PILOTS)
        calls = [f"KES{k}" for k in range(1, self.PILOTS + 1)]
        wait_for(lambda: sorted(self.rig.rows(self.server)) ==
                 sorted(f"{c}    (CONNECT)" for c in calls), 20, "ten pilots listed")
        order = [row.split()[0] for row in self.rig.rows(self.server)]  # slot order
        shutil.rmtree(os.path.join(self.server.run_dir, "UserData", "KES7"))

        # KES3 alone first, selected on the Board.
        board = self.open_board()
        wait_for(lambda: len(self.ui.cells(board, IDC_BOARD_LIST)) == self.PILOTS, 10, "the rows")
        row = [r[0] for r in self.ui.cells(board, IDC_BOARD_LIST)].index("KES3")
        self.ui.click_row(board, IDC_BOARD_LIST, row)
        wait_for(lambda: self.ui.selected_row(board, IDC_BOARD_LIST)[0] == row, 5, "KES3 picked")
        self.assertEqual(self.record_all(board), ("Recording started (1): KES3", "Info"))

        # Opened again, nothing is selected: the whole class.
        self.ui.close(board)
        self.rig.wait_gone(board)
        board = self.open_board()
        started = [c for c in order if c not in ("KES3", "KES7")]
        refused = {"KES3": "Registration is actually running, stop register before a new one",
                   "KES7": "Server cannot create the registration file"}
        text, caption = self.record_all(board)
        self.assertEqual(caption, "Info")
        self.assertEqual(text.replace("\r", "").split("\n"),
                         [f"Recording started (8): {', '.join(started)}", "", "Not done:"] +
                         [f"{c}: {refused[c]}" for c in order if c in refused])
        for c in started + ["KES3"]:
            log = os.path.join(self.server.run_dir, "UserData", c, "Regflt")
            wait_for(lambda: os.path.exists(log) and len(self.log_lines(log)) >= 2, 10,
                     f"the lines of {c}")
        # No window opened for anyone.
        self.assertEqual(sorted(w.title for w in self.ui.windows(self.server.winpid)
                                if w.visible and w.title),
                         sorted(["Board", "Kestrelwatch -Server"]))

        self.assertEqual(self.summary_of_stop(board),
                         f"Recording stopped (9): {', '.join(c for c in order if c != 'KES7')}")
        wait_for(lambda: all(r[self.RECORDING] == "off"
                             for r in self.ui.cells(board, IDC_BOARD_LIST)), 10,
                 "every recording ended by its pilot")

    def summary_of_stop(self, board):
        self.assertEqual(self.ui.click(board, IDC_BOARD_STOP_ALL), "pending")
        return self.summary()[0]


if __name__ == "__main__":
    kesrig.main()
