"""Wine tests of the flight recorder with kes-pilot, as an operator uses it: a list built in the
"Flight recorder on file" window and its formats set in "Set var prec", a Fix number recording
whose flight log agrees with what the pilot sent, the window reopened during a recording, a second
Register refused, Stop register ending a recording in Condition mode, and Stop register on a pilot
that dropped."""

import math
import os
import re

import kesrig
from kesids import (IDC_FR_ACTIVATE1, IDC_FR_ADD_B, IDC_FR_ADD_D, IDC_FR_ADD_N,
                    IDC_FR_COND1_GREATER, IDC_FR_COND1_NAME, IDC_FR_COND1_VALUE, IDC_FR_COND1_VAR,
                    IDC_FR_CONDITION, IDC_FR_DELAY, IDC_FR_MEASURE, IDC_FR_NOT, IDC_FR_OR,
                    IDC_FR_REGISTER, IDC_FR_REGISTER_LIST, IDC_FR_SET_PRECISION, IDC_FR_STATUS,
                    IDC_FR_STOP, IDC_FR_VAR_LIST, IDC_UM_FLIGHT_RECORDER, IDC_VP_NORMAL,
                    IDC_VP_POSITIONS, IDC_VP_PRECISION, IDC_VP_SET, IDC_VP_SIMPLE_READ,
                    RecordingRequest)
from waits import wait_for

TICK18_ROW, PLANE_ALTITUDE_ROW, COM_FREQUENCY_ROW, SYSTEM_TIME_ROW = 0, 72, 22, 909
LIST_NAMES = ["TICK18", "PLANE_ALTITUDE", "COM_FREQUENCY", "System Time"]
READY, RECORDING, CLOSING = "READY TO REGISTER", "REGISTERING THE FLIGHT", "CLOSING REGISTER"

# kes-pilot's clock starts at 10:00:00 when it starts flying, and TICK18 counts 18.2 a second.
PILOT_CLOCK_START = 10 * 3600
# One line of the list above: TICK18, the altitude in feet and the COM frequency with two digits,
# the time of the pilot's clock.
LINE = re.compile(r"(\d+)   (\d+\.\d\d)   (\d+\.\d\d)    (\d+):(\d+):(\d+)\.(\d+)   ")


class RecorderTest(kesrig.KesTestCase):
    def setUp(self):
        super().setUp()
        self.server, self.pilot, self.panel = self.open_panel_for_pilot("--drop")
        self.recorder = self.open_recorder()
        self.log = os.path.join(self.server.run_dir, "UserData", "ALPHA", "Regflt")

    def open_recorder(self):
        return self.rig.open_dialog(self.panel, IDC_UM_FLIGHT_RECORDER, "Flight recorder on file")

    def add(self, row, button):
        self.ui.select(self.recorder, IDC_FR_VAR_LIST, row)
        self.assertEqual(self.ui.click(self.recorder, button), "done")

    def build_list(self):
        """TICK18 as B, PLANE_ALTITUDE as N and COM_FREQUENCY as D, both with simple read and
        precision 2 in Normal notation, and System Time."""
        self.add(TICK18_ROW, IDC_FR_ADD_B)
        self.add(PLANE_ALTITUDE_ROW, IDC_FR_ADD_N)
        self.add(COM_FREQUENCY_ROW, IDC_FR_ADD_D)
        self.add(SYSTEM_TIME_ROW, IDC_FR_ADD_N)
        self.assertEqual(self.ui.items(self.recorder, IDC_FR_REGISTER_LIST), LIST_NAMES)
        self.ui.click(self.recorder, IDC_FR_SET_PRECISION)
        prec = self.rig.wait_window("Set var prec", "#32770", self.server.winpid)
        self.assertEqual(self.ui.items(prec, IDC_VP_POSITIONS), LIST_NAMES)
        # The list has the focus: leaving it shows the selected position's format again, so the
        # operator's first click comes before the typing.
        self.ui.select(prec, IDC_VP_POSITIONS, 1)
        self.ui.click(prec, IDC_VP_NORMAL)
        self.ui.click(prec, IDC_VP_SIMPLE_READ)
        self.ui.set_text(prec, IDC_VP_PRECISION, "2")
        self.ui.click(prec, IDC_VP_SET)
        self.ui.select(prec, IDC_VP_POSITIONS, 2)  # the same precision, notation and simple read
        self.ui.click(prec, IDC_VP_SET)
        self.ui.click(prec, kesrig.OK)
        self.rig.wait_gone(prec)

    def register(self, delay, measures):
        self.ui.set_text(self.recorder, IDC_FR_DELAY, str(delay))
        self.ui.set_text(self.recorder, IDC_FR_MEASURE, str(measures))
        self.assertEqual(self.ui.click(self.recorder, IDC_FR_REGISTER), "done")
        self.assertEqual(self.ui.text(self.recorder, IDC_FR_STATUS), RECORDING)

    def test_a_fix_number_recording_logs_what_the_pilot_sent(self):
        self.build_list()
        self.register(100, 20)
        # The pilot's "rege" after its 20th sample.
        self.wait_text(self.recorder, IDC_FR_STATUS, READY)

        lines = self.log_lines(self.log)
        self.assertEqual(len(lines), 20)
        for line in lines:
            with self.subTest(line=line):
                match = LINE.fullmatch(line)
                self.assertIsNotNone(match)
                tick, altitude, com = int(match[1]), float(match[2]), match[3]
                h, m, s, ms = (int(match[k]) for k in range(4, 8))
                # The pilot's counter and its clock come from the same moment of its flight
                # (the clock to the millisecond below).
                t = h * 3600 + m * 60 + s + ms / 1000 - PILOT_CLOCK_START
                self.assertIn(tick, {math.floor(t * 18.2), math.floor((t + 0.001) * 18.2)})
                self.assertEqual(com, "122.80")  # the pilot's COM1
                self.assertTrue(1660 <= altitude <= 1870, altitude)  # 1768 ft +-100 ft
        ticks = [int(LINE.fullmatch(line)[1]) for line in lines]
        self.assertEqual(ticks, sorted(ticks))
        # Beside the log, what each of its values is.
        with open(self.log + ".cols", "rb") as f:
            cols = f.read()
        # Its second line, the server's UTC at Register, then the user's call-sign.
        started = re.compile(rb"started\t\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\r\n")
        head, second, user, rest = cols.split(b"\r\n", 3)
        self.assertRegex(second + b"\r\n", started)
        self.assertEqual(user, b"user\tALPHA")
        self.assertEqual(head + b"\r\n" + rest, b"KES columns\t1\tflight\r\ndelay\t100\r\n"
                         b"column\t1\t1\tTICK18\tB\tfixed\t6\traw\r\n"
                         b"column\t2\t73\tPLANE_ALTITUDE\tN\tfixed\t2\tsimple\r\n"
                         b"column\t3\t23\tCOM_FREQUENCY\tD\tfixed\t2\tbcd\r\n"
                         b"column\t4\t-1\tSystem Time\tS\tfixed\t6\traw\r\n")

        code, stats = self.pilot.finish()
        self.assertEqual(code, 0)
        self.assertEqual(stats["received"]["regs"],
                         {"sections": 1, "bytes": 4 + RecordingRequest.kSize})
        self.assertEqual(stats["sent"]["regd"], {"sections": 20, "bytes": 20 * (4 + 32)})

    def test_reopened_during_a_recording_it_shows_the_recording_and_refuses_a_second(self):
        self.build_list()
        self.register(100, 100000)
        wait_for(lambda: len(self.log_lines(self.log)) >= 3, 10, "the first lines of the log")
        self.ui.click(self.recorder, kesrig.CLOSE)
        self.rig.wait_gone(self.recorder)

        self.recorder = self.open_recorder()
        self.assertEqual(self.ui.text(self.recorder, IDC_FR_STATUS), RECORDING)
        self.assertEqual(self.ui.items(self.recorder, IDC_FR_REGISTER_LIST), LIST_NAMES)
        self.assertEqual(self.ui.text(self.recorder, IDC_FR_DELAY), "100")
        controls = (IDC_FR_VAR_LIST, IDC_FR_ADD_N, IDC_FR_REGISTER)
        self.assertEqual({c: self.enabled(self.recorder, c) for c in controls},
                         {IDC_FR_VAR_LIST: False, IDC_FR_ADD_N: False, IDC_FR_REGISTER: True})

        # A second Register leaves the running recording and its log alone.
        before = len(self.log_lines(self.log))
        self.assertEqual(self.ui.click(self.recorder, IDC_FR_REGISTER), "pending")
        self.answer_box(self.server,
                        "Registration is actually running, stop register before a new one",
                        "ERROR", "warning")
        wait_for(lambda: len(self.log_lines(self.log)) > before + 3, 10, "the log to grow on")
        self.assertTrue(all(LINE.fullmatch(line) for line in self.log_lines(self.log)))

        self.ui.click(self.recorder, IDC_FR_STOP)
        self.wait_text(self.recorder, IDC_FR_STATUS, READY)

    def test_stop_register_ends_a_recording_in_condition_mode(self):
        self.add(TICK18_ROW, IDC_FR_ADD_B)
        self.ui.click(self.recorder, IDC_FR_CONDITION)
        self.assertTrue(self.enabled(self.recorder, IDC_FR_COND1_VAR))
        self.assertFalse(self.enabled(self.recorder, IDC_FR_MEASURE))
        # Condition 1: TICK18 > 0, which holds for the whole flight; "OR" in place of "Not".
        self.ui.click(self.recorder, IDC_FR_NOT)
        self.ui.click(self.recorder, IDC_FR_OR)
        self.ui.click(self.recorder, IDC_FR_ACTIVATE1)
        self.ui.select(self.recorder, IDC_FR_REGISTER_LIST, 0)
        self.ui.click(self.recorder, IDC_FR_COND1_VAR)
        self.assertEqual(self.ui.text(self.recorder, IDC_FR_COND1_NAME), "TICK18")
        self.ui.click(self.recorder, IDC_FR_COND1_GREATER)
        self.ui.set_text(self.recorder, IDC_FR_COND1_VALUE, "0")
        self.ui.set_text(self.recorder, IDC_FR_DELAY, "100")
        self.assertEqual(self.ui.click(self.recorder, IDC_FR_REGISTER), "done")
        self.assertEqual(self.ui.text(self.recorder, IDC_FR_STATUS), RECORDING)
        wait_for(lambda: len(self.log_lines(self.log)) >= 5, 10, "lines of the recording")

        self.assertEqual(self.ui.click(self.recorder, IDC_FR_STOP), "done")
        self.wait_text(self.recorder, IDC_FR_STATUS, READY)  # "rego" answered with "rege"
        ended = self.log_lines(self.log)
        self.assertTrue(all(re.fullmatch(r"\d+   ", line) for line in ended), ended[:3])
        # Back in Ready, Fix number: the list can be changed again, the log takes no more lines.
        self.assertTrue(self.enabled(self.recorder, IDC_FR_ADD_N))
        self.assertTrue(self.enabled(self.recorder, IDC_FR_MEASURE))
        self.assertFalse(self.enabled(self.recorder, IDC_FR_COND1_VAR))
        code, stats = self.pilot.finish()
        self.assertEqual(code, 0)
        self.assertEqual(self.log_lines(self.log), ended)
        self.assertEqual(stats["sent"]["regd"]["sections"], len(ended))

    def test_stop_register_on_a_dropped_pilot_ends_the_recording_here(self):
        self.add(TICK18_ROW, IDC_FR_ADD_B)
        self.register(100, 100000)
        wait_for(lambda: len(self.log_lines(self.log)) >= 3, 10, "the first lines of the log")
        code, _ = self.pilot.finish()  # gone without a "rege"
        self.assertEqual(code, 0)
        self.rig.wait_rows(self.server, ["ALPHA    (DISCONNECT)"])
        self.assertTrue(self.ui.exists(self.recorder))  # the recorder stays for a RESUME
        self.assertEqual(self.ui.text(self.recorder, IDC_FR_STATUS), RECORDING)

        # No "rego" can reach the pilot: the recording ends here, without a message.
        self.assertEqual(self.ui.click(self.recorder, IDC_FR_STOP), "done")
        self.assertEqual(self.ui.text(self.recorder, IDC_FR_STATUS), READY)
        self.assertTrue(self.enabled(self.recorder, IDC_FR_ADD_N))
        self.assertTrue(all(re.fullmatch(r"\d+   ", line) for line in self.log_lines(self.log)))
        # Nothing runs any more: a new Register meets the disconnected user, not the old
        # recording.
        self.assertEqual(self.ui.click(self.recorder, IDC_FR_REGISTER), "pending")
        self.answer_box(self.server, "User is actually disconnected", "ERROR", "warning")
        self.assertEqual(self.ui.text(self.recorder, IDC_FR_STATUS), READY)


if __name__ == "__main__":
    kesrig.main()
