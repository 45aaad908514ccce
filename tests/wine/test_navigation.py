"""Wine tests of the Navigation view and the poll thread: "navi" requests four times a second,
the answers formatted into the view, and the requests ending with the view."""

import struct
import time

import kesids as ids
import kesrig
from waits import wait_for

DEG = "\xb0"

# (offset in the body, struct format, value, control, text shown) of a first snapshot.
FIRST = [
    (0, "i", 1, ids.IDC_NAV_AIRCRAFT_STATUS, "FLYING"),
    (4, "i", 1, ids.IDC_NAV_FD_SWITCH, "ON"),
    (8, "d", 10001750.0, ids.IDC_NAV_LATITUDE, "90.000" + DEG),
    (16, "d", 2.0**47, ids.IDC_NAV_LONGITUDE, "180.000" + DEG),
    (24, "d", 304.8, ids.IDC_NAV_ALTITUDE, "1000.00 ft"),
    (32, "d", 127 * 2.5, ids.IDC_NAV_TURN_CORD, "2.50" + DEG),
    (40, "i", 7, ids.IDC_NAV_STALL_WARN, "WARNING STALL"),
    (48, "d", 123.456, ids.IDC_NAV_AIRSPEED, "123.46 Kts"),
    (56, "d", 128 * 163.0, ids.IDC_NAV_BARBER_POLE, "163.00 Kts"),
    (64, "d", 10000.0, ids.IDC_NAV_MACH, "0.5000 M"),
    (72, "d", 256 * 1.5, ids.IDC_NAV_VERT_AIR_SPEED, "1.50 m/s"),
    (80, "d", 16000.0, ids.IDC_NAV_MAX_MACH, "0.8000 M"),
    (88, "d", 12.5, ids.IDC_NAV_NORTH_SPEED, "12.50 ft/s"),
    (96, "d", -3.25, ids.IDC_NAV_EAST_SPEED, "-3.25 ft/s"),
    (104, "d", 10.0, ids.IDC_NAV_VERTICAL_SPEED, "600.00 ft/m"),
    (112, "d", 95.5, ids.IDC_NAV_TAS_ROT, "95.50" + DEG),
    (120, "i", 1, ids.IDC_NAV_OVERSPEED_WARN, "WARNING OVERSPEED"),
    (128, "d", 0.75, ids.IDC_NAV_BARBER_POLE_MACH, "0.7500 M"),
    (136, "d", 170.0, ids.IDC_NAV_FORWARD_GS, "170.00 ft/s"),
    (144, "d", 1.0, ids.IDC_NAV_SIDE_GS, "1.00 ft/s"),
    (152, "d", -500.0, ids.IDC_NAV_VERTICAL_GS_SPEED, "-500.00 ft/m"),
    (160, "d", 624.0, ids.IDC_NAV_G_FORCE, "1.000 g"),
    (168, "d", 312.0, ids.IDC_NAV_G_FORCE_MIN, "0.500 g"),
    (176, "d", 1248.0, ids.IDC_NAV_G_FORCE_MAX, "2.000 g"),
    (184, "d", 65536 / 360 * 3, ids.IDC_NAV_DELTA_HDG, "3.00" + DEG + "/s"),
    (192, "d", 5.5, ids.IDC_NAV_PITCH_DEG, "5.50" + DEG),
    (200, "d", 5.25, ids.IDC_NAV_PITCH_DEG_IND, "5.25" + DEG),
    (208, "d", 4.0, ids.IDC_NAV_PITCH_DEG_FD, "4.00" + DEG),
    (216, "d", -10.0, ids.IDC_NAV_BANK_DEG, "-10.00" + DEG),
    (224, "d", -9.5, ids.IDC_NAV_BANK_DEG_IND, "-9.50" + DEG),
    (232, "d", -9.0, ids.IDC_NAV_BANK_DEG_FD, "-9.00" + DEG),
    (240, "d", 270.0, ids.IDC_NAV_HEADING, "270.00" + DEG),
    (248, "d", 2.125, ids.IDC_NAV_MAGNETIC_VAR, "2.1250" + DEG),
    (256, "d", 268.0, ids.IDC_NAV_WHISKEY_COMPASS, "268.00" + DEG),
    (264, "d", 269.0, ids.IDC_NAV_HEADING_GYRO, "269.00" + DEG),
    (272, "d", 65536 / 360 * 0.5, ids.IDC_NAV_GYRO_ERROR, "0.5000" + DEG),
    (280, "d", 272.0, ids.IDC_NAV_HEADING_TRUE, "272.00" + DEG),
    (288, "d", 3.0, ids.IDC_NAV_ATTACK_ANGLE, "3.00" + DEG),
    (296, "d", 1.5, ids.IDC_NAV_ATTITUDE_BARS_POS, "1.50" + DEG),
    (304, "i", 1, ids.IDC_NAV_ATTITUDE_CAGE, "YES"),
    (312, "d", 1013.25, ids.IDC_NAV_KOHLSMAN_MB, "1013.25 mb"),
    (320, "d", 29.92, ids.IDC_NAV_KOHLSMAN_HG, "29.9200 hg"),
    (328, "d", 30.01, ids.IDC_NAV_BAROMETRIC, "30.0100 hg"),
    (336, "d", 4.5, ids.IDC_NAV_SUCTION_PRES_HG, "4.5000 hg"),
    (344, "d", 1.0, ids.IDC_NAV_GROUND_ALT, "256.0000 m"),
    (352, "H", 167, ids.IDC_NAV_ZULU_DAY, " 167"),
    (356, "i", 2004, ids.IDC_NAV_ZULU_YEAR, "2004"),
    (360, "H", 5, None, None),
    (362, "H", 7, None, None),
    (364, "H", 9, ids.IDC_NAV_ZULU_TIME, " 9: 5: 7"),
    (366, "H", 30, ids.IDC_NAV_LOCAL_TIME, " 9:30:45"),
    (368, "H", 45, None, None),
    (376, "q", 2**32 + 4, ids.IDC_NAV_TIME_FACTOR, "  4"),
    (384, "d", 0.15, ids.IDC_NAV_FLIGHT_TIME, "1.50 h"),
    (392, "i", 34567, ids.IDC_NAV_LOCAL_SECOND, "   34567 s"),
    (396, "H", 2, ids.IDC_NAV_WEEK_DAY, "Wendsday"),
    (398, "H", 6, ids.IDC_NAV_MONTH, " 6"),
    (400, "H", 16, ids.IDC_NAV_MONTH_DAY, " 16"),
    (404, "i", 2005, ids.IDC_NAV_CURRENT_YEARS, "2005"),
    (408, "i", -60, ids.IDC_NAV_TIME_ZONE, "  -60 m"),
    (412, "H", 50, ids.IDC_NAV_REALISM_SENSE, " 50"),
    (414, "H", 75, ids.IDC_NAV_REALISM_SYSTEM, " 75"),
    (416, "H", 100, ids.IDC_NAV_RELIABILITY_SENSE, "100"),
]

# Changes for a second snapshot: the other side of every mapping; a week day of 7 keeps the
# day shown before.
SECOND = [
    (0, "i", 0, ids.IDC_NAV_AIRCRAFT_STATUS, "GROUND"),
    (4, "i", 2, ids.IDC_NAV_FD_SWITCH, "OFF"),
    (8, "d", -10001750.0, ids.IDC_NAV_LATITUDE, "-90.000" + DEG),
    (40, "i", 0, ids.IDC_NAV_STALL_WARN, "NORMAL"),
    (120, "i", 2, ids.IDC_NAV_OVERSPEED_WARN, "NORMAL"),
    (304, "i", 0, ids.IDC_NAV_ATTITUDE_CAGE, "NO"),
    (376, "q", 4, ids.IDC_NAV_TIME_FACTOR, "  4"),
    (396, "H", 7, ids.IDC_NAV_WEEK_DAY, "Wendsday"),
]

RESERVED = [(44, 4), (124, 4), (308, 4), (354, 2), (370, 6), (402, 2), (418, 6)]


def navi(fields):
    """A whole "navi" section with the fields given; the reserved bytes hold junk."""
    body = bytearray(ids.kNavBodySize)
    for start, size in RESERVED:
        body[start:start + size] = b"\xff" * size
    for offset, fmt, value, _, _ in fields:
        struct.pack_into("<" + fmt, body, offset, value)
    return b"navi" + bytes(body)


def shown(fields):
    return {control: text for _, _, _, control, text in fields if control is not None}


class NavigationTest(kesrig.KesTestCase):
    def setUp(self):
        super().setUp()
        self.server = self.rig.start_ready_server("4")
        self.client, _ = self.rig.admit(self.server, "ABC")
        self.rig.wait_rows(self.server, ["ABC    (CONNECT)"])
        self.section = navi(FIRST)
        self.requests = self.rig.respond(
            self.client, lambda tag: self.section if tag == b"navi" else None)

    def texts(self, view, controls):
        return {c: self.ui.text(view, c) for c in controls}

    def wait_texts(self, view, expected, timeout=5):
        last = {}

        def probe():
            last.update(self.texts(view, expected))
            return last == expected

        wait_for(probe, timeout, "the view's texts", seen=lambda: {
            c: t for c, t in last.items() if t != expected[c]})

    def assert_requests_end(self, gone_at):
        """From the turn after the view closed, no request comes (one turn may be under way)."""
        before = self.requests.count(b"navi")
        time.sleep(1.2)
        late = self.requests.tags(since=gone_at + 0.3)
        self.assertEqual(late, [], "requests after the view closed")
        self.assertLessEqual(self.requests.count(b"navi") - before, 1)

    def assert_only_navi(self):
        data = self.requests.data()
        self.assertEqual(data, b"navi" * (len(data) // 4))

    def test_requests_four_a_second_and_the_answers_fill_the_view(self):
        self.rig.select_row(self.server, 0)
        panel = self.rig.open_dialog(self.server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        time.sleep(0.6)  # two poll turns with no view open
        self.assertEqual(self.requests.data(), b"")

        view = self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")
        first = wait_for(lambda: self.requests.tags(), 2, 'the first "navi"')[0][0]
        self.wait_texts(view, shown(FIRST))
        wait_for(lambda: time.monotonic() > first + 3.05, 5, "three seconds of requests")
        in_three_seconds = [t for t, _ in self.requests.tags() if t < first + 3.0]
        self.assertTrue(9 <= len(in_three_seconds) <= 15, f"{len(in_three_seconds)} in 3 s")
        self.assert_only_navi()

        self.section = navi(FIRST + SECOND)
        self.wait_texts(view, {**shown(FIRST), **shown(SECOND)})

        self.ui.command(view, kesrig.CLOSE)
        self.rig.wait_gone(view)
        self.assert_requests_end(time.monotonic())
        self.assert_only_navi()
        self.assertTrue(self.ui.exists(panel))

    def test_requests_end_when_the_panel_closes_and_the_view_closes_on_disconnect(self):
        self.rig.select_row(self.server, 0)
        panel = self.rig.open_dialog(self.server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        view = self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")
        self.wait_texts(view, shown(FIRST))

        # The view closes with the panel that owns it.
        self.ui.command(panel, kesrig.CLOSE)
        self.rig.wait_gone(panel)
        self.rig.wait_gone(view, timeout=2)
        self.assert_requests_end(time.monotonic())

        # Open again, requests come again; then the user drops and the view goes.
        self.rig.select_row(self.server, 0)
        panel = self.rig.open_dialog(self.server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        view = self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")
        again = time.monotonic()
        wait_for(lambda: self.requests.count(b"navi", since=again) >= 2, 2, "requests again")
        self.assert_only_navi()
        self.requests.stop()
        self.client.close()
        self.rig.wait_gone(view)
        self.rig.wait_rows(self.server, ["ABC    (DISCONNECT)"])
        self.assertTrue(self.ui.exists(panel), "the panel stays for the dropped user")


if __name__ == "__main__":
    kesrig.main()
