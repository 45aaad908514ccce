"""Wine test of a scenario: kes-pilot flies a straight track east of the field through zone 2 of
class.bin, and class.scenario beside it says "zone 2 face 1: fail engine 1" (face 1, the zone's
east side, where the pilot leaves it) and "zone 2: alert ..."; the pilot gets engine 1 failed
within a second of its crossing record, alerts.log holds the scenario's lines with the call-sign
and the engine's alert, and transition.dat the crossing. A scenario that does not read is refused
at Open with its line and reason, and the file is not taken."""

import os
import struct
import time

import kesrig
from kesids import (IDC_TR_ACTIVATE, IDC_TR_ADD_LOAD, IDC_TR_COLLISION, IDC_TR_OPEN,
                    IDC_TR_PATH, IDC_TR_STATE, IDC_TR_TOT_TRANS, IDC_UM_TRANSITION_LOAD)
from waits import wait_for

FILE_NAME = 1148  # the file name box of Windows' open-file dialog
FIELD = (45.63, 8.723)
M_PER_DEG_LAT = 111320.0
M_PER_DEG_LON = 111320.0 * 0.69927  # cos(45.63 deg)


def square(east_from_m, east_to_m, half_width_m):
    """A zone across the track east of the field: SW, SE, NE, NW (side 1 is the east one)."""
    lat = lambda north: FIELD[0] + north / M_PER_DEG_LAT  # noqa: E731
    lon = lambda east: FIELD[1] + east / M_PER_DEG_LON  # noqa: E731
    corners = [(lat(-half_width_m), lon(east_from_m)), (lat(-half_width_m), lon(east_to_m)),
               (lat(half_width_m), lon(east_to_m)), (lat(half_width_m), lon(east_from_m))]
    return struct.pack("<idd", 4, 0.0, 5000.0) + b"".join(struct.pack("<dd", *c) for c in corners)


# Zone 1 west of the field, never flown through; zone 2 five kilometres east on the track.
ZONES = struct.pack("<i", 2) + square(-9000, -8000, 300) + square(5000, 5400, 300)
SCENARIO = ('# the class of Tuesday\r\n'
            'zone 2 face 1: fail engine 1\r\n'
            'zone 2: alert "entered the training area"\r\n'
            'zone 1: start preset Debrief\r\n')


class ScenarioTest(kesrig.KesTestCase):
    def choose(self, window, server, name):
        self.assertEqual(self.ui.click(window, IDC_TR_OPEN), "pending")
        dialog = self.rig.wait_window("Open", "#32770", server.winpid)
        path = "Z:" + os.path.join(server.run_dir, name).replace("/", "\\")
        self.ui.set_text(dialog, FILE_NAME, path)
        self.ui.click(dialog, kesrig.OK)
        self.rig.wait_gone(dialog)
        return path

    def test_a_crossing_fails_engine_1(self):
        server, pilot, panel = self.open_panel_for_pilot("--flight", "track", "--speed", "400")
        window = self.rig.open_dialog(panel, IDC_UM_TRANSITION_LOAD, "Transition")
        with open(os.path.join(server.run_dir, "class.bin"), "wb") as f:
            f.write(ZONES)
        scenario = os.path.join(server.run_dir, "class.scenario")
        with open(scenario, "w", newline="") as f:
            f.write(SCENARIO.replace("fail engine 1", "fail engine 7"))
        self.choose(window, server, "class.bin")
        self.answer_box(server, "class.scenario line 2: fail engine takes an engine from 1 to 4",
                        "Error", "warning")
        self.assertEqual(self.ui.text(window, IDC_TR_PATH), "")

        with open(scenario, "w", newline="") as f:
            f.write(SCENARIO)
        path = self.choose(window, server, "class.bin")
        self.assertEqual(self.ui.text(window, IDC_TR_PATH), path)
        self.assertEqual(self.ui.click(window, IDC_TR_ADD_LOAD), "done")
        self.wait_text(window, IDC_TR_TOT_TRANS, "Tot trans:   2")
        self.ui.click(window, IDC_TR_COLLISION)
        self.assertEqual(self.ui.click(window, IDC_TR_ACTIVATE), "done")
        self.wait_text(window, IDC_TR_STATE, "Transition: Active")

        # When each line first shows in alerts.log, looked at every poll.
        log = os.path.join(server.run_dir, "UserData", "alerts.log")
        seen = {}
        wanted = {"fail": "ALPHA   scenario   zone 2 face 1: fail engine 1",
                  "alert": 'ALPHA   scenario   zone 2: alert "entered the training area"',
                  "engine": "ALPHA   engine 1   start"}

        def look():
            with open(log, "rb") as f:
                text = f.read().decode("latin-1")
            for key, line in wanted.items():
                if key not in seen and line in text:
                    seen[key] = time.monotonic()
            return len(seen) == len(wanted)

        wait_for(look, 60, "the scenario's lines and the engine's alert in alerts.log",
                 seen=lambda: sorted(seen))
        self.assertLess(seen["engine"] - seen["fail"], 1.0,
                        "engine 1 failed within a second of the crossing")
        self.assertLess(seen["alert"], seen["fail"])  # in on face 3, out on face 1
        with open(log, "rb") as f:
            text = f.read().decode("latin-1")
        self.assertNotIn("start preset", text)  # zone 1 is never crossed
        records = self.log_lines(os.path.join(server.run_dir, "UserData", "ALPHA",
                                              "transition.dat"))
        self.assertTrue(any(r.startswith("Transition Num: 1  Num face: 1  ") for r in records),
                        records)
        code, stats = pilot.finish()
        self.assertEqual(code, 0)
        self.assertEqual(stats["received"]["eng1"]["sections"], 1)


if __name__ == "__main__":
    kesrig.main()
