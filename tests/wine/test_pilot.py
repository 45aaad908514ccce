"""Wine tests of kes-pilot against the real server: admitted, listed, and its answers on screen."""

import re

import kesrig
from kesids import (IDC_CHECKSUM_VALUE, IDC_NAV_AIRCRAFT_STATUS, IDC_NAV_AIRSPEED, IDC_NAV_ALTITUDE,
                    IDC_NAV_FD_SWITCH, IDC_NAV_LATITUDE, IDC_NAV_LONGITUDE, IDC_NAV_MONTH,
                    IDC_NAV_MONTH_DAY, IDC_NAV_OVERSPEED_WARN, IDC_NAV_STALL_WARN,
                    IDC_NAV_TIME_FACTOR, IDC_NAV_WEEK_DAY, IDC_NAV_ZULU_YEAR, IDC_UM_BUFFER,
                    IDC_UM_CALLSIGN, IDC_UM_CHECKSUM, IDC_UM_MANUFACT, IDC_UM_MODEL,
                    IDC_UM_NUM_ENG, IDC_UM_RATE, IDC_UM_STATUS, IDC_UM_TYPE, IDC_UM_TYPE_ENG,
                    kNavBodySize)
from waits import wait_for

DEGREE = "\xb0"


def number(text, unit):
    """The number of a view text "<number><unit>"; fails when the text has another shape."""
    match = re.fullmatch(r"\s*(-?\d+\.\d+)" + re.escape(unit), text)
    if match is None:
        raise AssertionError(f"{text!r} is not a number followed by {unit!r}")
    return float(match.group(1))


class PilotTest(kesrig.KesTestCase):
    def test_pilot_is_admitted_and_its_navigation_answers_fill_the_view(self):
        server = self.rig.start_ready_server("4")
        # Stray bytes before every second section, for the Checksum Statistics; at the end the
        # connection is only cut, so the user stays listed.
        pilot = self.rig.start_pilot(server, "ALPHA", "--stray-every", 2, "--drop")
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)"])

        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        announced = {IDC_UM_CALLSIGN: "ALPHA", IDC_UM_BUFFER: "      64 KB",
                     IDC_UM_RATE: "    4000 B/s", IDC_UM_TYPE: "student",
                     IDC_UM_STATUS: "CONNECTED", IDC_UM_MANUFACT: "Cessna",
                     IDC_UM_MODEL: "172 Skyhawk", IDC_UM_NUM_ENG: "1", IDC_UM_TYPE_ENG: "piston"}
        self.assertEqual({c: self.ui.text(panel, c) for c in announced}, announced)

        view = self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")
        wait_for(lambda: self.ui.text(view, IDC_NAV_AIRCRAFT_STATUS), 5,
                 "the first navigation snapshot")
        # The default flight: a 3 km circle around 45.63 N 8.723 E at 1768 ft +-100 ft, 100 kt,
        # on 2004-06-15 (a Tuesday), in the air.
        fixed = {IDC_NAV_AIRCRAFT_STATUS: "FLYING", IDC_NAV_FD_SWITCH: "ON",
                 IDC_NAV_AIRSPEED: "100.00 Kts", IDC_NAV_ZULU_YEAR: "2004",
                 IDC_NAV_WEEK_DAY: "Tuesday", IDC_NAV_MONTH: " 6", IDC_NAV_MONTH_DAY: " 15",
                 IDC_NAV_TIME_FACTOR: "  1", IDC_NAV_STALL_WARN: "NORMAL",
                 IDC_NAV_OVERSPEED_WARN: "NORMAL"}
        self.assertEqual({c: self.ui.text(view, c) for c in fixed}, fixed)
        for control, unit, low, high in [(IDC_NAV_LATITUDE, DEGREE, 45.59, 45.67),
                                         (IDC_NAV_LONGITUDE, DEGREE, 8.67, 8.78),
                                         (IDC_NAV_ALTITUDE, " ft", 1660.0, 1870.0)]:
            with self.subTest(control=control):
                self.assertTrue(low <= number(self.ui.text(view, control), unit) <= high)
        # The aircraft flies on and the view follows it.
        first = self.ui.text(view, IDC_NAV_LONGITUDE)
        wait_for(lambda: self.ui.text(view, IDC_NAV_LONGITUDE) != first, 5, "a newer longitude")

        code, stats = pilot.finish()
        self.assertEqual(code, 0)
        received = stats["received"]
        self.assertEqual(set(received), {"navi"}, "only navigation requests were due")
        self.assertEqual(received["navi"]["bytes"], 4 * received["navi"]["sections"])
        # Every request was answered (one may have come just before the end).
        self.assertGreaterEqual(stats["sent"]["navi"]["sections"], received["navi"]["sections"] - 1)
        self.assertEqual(stats["sent"]["navi"]["bytes"],
                         (4 + kNavBodySize) * stats["sent"]["navi"]["sections"])

        # Once the server has seen the pilot leave it has read all it sent, strays included.
        self.rig.wait_rows(server, ["ALPHA    (DISCONNECT)"])
        self.rig.wait_gone(view)
        self.assertGreater(stats["strayBytes"], 0)
        statistics = self.rig.open_dialog(panel, IDC_UM_CHECKSUM, "Checksum Statistics")
        self.assertEqual(self.ui.text(statistics, IDC_CHECKSUM_VALUE), "%8d" % stats["strayBytes"])

    def test_three_pilots_in_one_process_give_three_rows_and_leave_with_quit(self):
        server = self.rig.start_ready_server("4")
        pilot = self.rig.start_pilot(server, "P", "--pilots", 3)
        rows = [f"P{k}    (CONNECT)" for k in (1, 2, 3)]
        self.rig.wait_rows(server, rows)
        self.rig.select_row(server, 1)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        self.assertEqual(self.ui.text(panel, IDC_UM_CALLSIGN), "P2")
        # Ended as by Ctrl-C: the pilots leave with "quit", so their slots are free ...
        code, stats = pilot.finish()
        self.assertEqual((code, stats["pilots"], stats["admitted"]), (0, 3, 3))
        self.rig.wait_rows(server, [])
        # ... and the same command runs again with the same call-signs.
        again = self.rig.start_pilot(server, "P", "--pilots", 3)
        self.rig.wait_rows(server, rows)
        self.assertEqual(again.finish()[0], 0)


if __name__ == "__main__":
    kesrig.main()
