"""Wine tests of kes-pilot against the real server: admitted, listed, and its answers on screen."""

import re

import kesrig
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
        announced = {3004: "ALPHA", 3005: "      64 KB", 3008: "    4000 B/s", 3009: "student",
                     3036: "CONNECTED", 3006: "Cessna", 3007: "172 Skyhawk", 3010: "1",
                     3011: "piston"}
        self.assertEqual({c: self.ui.text(panel, c) for c in announced}, announced)

        view = self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")
        wait_for(lambda: self.ui.text(view, 1027), 5, "the first navigation snapshot")
        # The default flight: a 3 km circle around 45.63 N 8.723 E at 1768 ft +-100 ft, 100 kt,
        # on 2004-06-15 (a Tuesday), in the air.
        fixed = {1027: "FLYING", 1227: "ON", 1211: "100.00 Kts", 1196: "2004", 1216: "Tuesday",
                 1217: " 6", 1228: " 15", 1205: "  1", 1221: "NORMAL", 1031: "NORMAL"}
        self.assertEqual({c: self.ui.text(view, c) for c in fixed}, fixed)
        for control, unit, low, high in [(3024, DEGREE, 45.59, 45.67), (3025, DEGREE, 8.67, 8.78),
                                         (3026, " ft", 1660.0, 1870.0)]:
            with self.subTest(control=control):
                self.assertTrue(low <= number(self.ui.text(view, control), unit) <= high)
        # The aircraft flies on and the view follows it.
        first = self.ui.text(view, 3025)
        wait_for(lambda: self.ui.text(view, 3025) != first, 5, "a newer longitude")

        code, stats = pilot.finish()
        self.assertEqual(code, 0)
        received = stats["received"]
        self.assertEqual(set(received), {"navi"}, "only navigation requests were due")
        self.assertEqual(received["navi"]["bytes"], 4 * received["navi"]["sections"])
        # Every request was answered (one may have come just before the end).
        self.assertGreaterEqual(stats["sent"]["navi"]["sections"], received["navi"]["sections"] - 1)
        self.assertEqual(stats["sent"]["navi"]["bytes"], 428 * stats["sent"]["navi"]["sections"])

        # Once the server has seen the pilot leave it has read all it sent, strays included.
        self.rig.wait_rows(server, ["ALPHA    (DISCONNECT)"])
        self.rig.wait_gone(view)
        self.assertGreater(stats["strayBytes"], 0)
        statistics = self.rig.open_dialog(panel, 1237, "Checksum Statistics")
        self.assertEqual(self.ui.text(statistics, 1236), "%8d" % stats["strayBytes"])

    def test_three_pilots_in_one_process_give_three_rows_and_leave_with_quit(self):
        server = self.rig.start_ready_server("4")
        pilot = self.rig.start_pilot(server, "P", "--pilots", 3)
        rows = [f"P{k}    (CONNECT)" for k in (1, 2, 3)]
        self.rig.wait_rows(server, rows)
        self.rig.select_row(server, 1)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        self.assertEqual(self.ui.text(panel, 3004), "P2")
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
