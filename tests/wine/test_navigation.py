"""Wine tests of the Navigation view and the poll thread: "navi" requests four times a second,
the answers formatted into the view, and the requests ending with the view."""

import struct
import time

import kesrig
from waits import wait_for

DEG = "\xb0"

# (offset in the body, struct format, value, control, text shown) of a first snapshot.
FIRST = [
    (0, "i", 1, 1027, "FLYING"),
    (4, "i", 1, 1227, "ON"),
    (8, "d", 10001750.0, 3024, "90.000" + DEG),
    (16, "d", 2.0**47, 3025, "180.000" + DEG),
    (24, "d", 304.8, 3026, "1000.00 ft"),
    (32, "d", 127 * 2.5, 1220, "2.50" + DEG),
    (40, "i", 7, 1221, "WARNING STALL"),
    (48, "d", 123.456, 1211, "123.46 Kts"),
    (56, "d", 128 * 163.0, 1212, "163.00 Kts"),
    (64, "d", 10000.0, 1213, "0.5000 M"),
    (72, "d", 256 * 1.5, 1214, "1.50 m/s"),
    (80, "d", 16000.0, 1025, "0.8000 M"),
    (88, "d", 12.5, 1032, "12.50 ft/s"),
    (96, "d", -3.25, 1059, "-3.25 ft/s"),
    (104, "d", 10.0, 1033, "600.00 ft/m"),
    (112, "d", 95.5, 1030, "95.50" + DEG),
    (120, "i", 1, 1031, "WARNING OVERSPEED"),
    (128, "d", 0.75, 1034, "0.7500 M"),
    (136, "d", 170.0, 1057, "170.00 ft/s"),
    (144, "d", 1.0, 1058, "1.00 ft/s"),
    (152, "d", -500.0, 1060, "-500.00 ft/m"),
    (160, "d", 624.0, 1056, "1.000 g"),
    (168, "d", 312.0, 1061, "0.500 g"),
    (176, "d", 1248.0, 1062, "2.000 g"),
    (184, "d", 65536 / 360 * 3, 1222, "3.00" + DEG + "/s"),
    (192, "d", 5.5, 1201, "5.50" + DEG),
    (200, "d", 5.25, 1223, "5.25" + DEG),
    (208, "d", 4.0, 1224, "4.00" + DEG),
    (216, "d", -10.0, 1202, "-10.00" + DEG),
    (224, "d", -9.5, 1225, "-9.50" + DEG),
    (232, "d", -9.0, 1226, "-9.00" + DEG),
    (240, "d", 270.0, 3029, "270.00" + DEG),
    (248, "d", 2.125, 1018, "2.1250" + DEG),
    (256, "d", 268.0, 1019, "268.00" + DEG),
    (264, "d", 269.0, 1055, "269.00" + DEG),
    (272, "d", 65536 / 360 * 0.5, 1203, "0.5000" + DEG),
    (280, "d", 272.0, 1204, "272.00" + DEG),
    (288, "d", 3.0, 1020, "3.00" + DEG),
    (296, "d", 1.5, 1023, "1.50" + DEG),
    (304, "i", 1, 1024, "YES"),
    (312, "d", 1013.25, 1029, "1013.25 mb"),
    (320, "d", 29.92, 1198, "29.9200 hg"),
    (328, "d", 30.01, 1199, "30.0100 hg"),
    (336, "d", 4.5, 1200, "4.5000 hg"),
    (344, "d", 1.0, 3027, "256.0000 m"),
    (352, "H", 167, 1195, " 167"),
    (356, "i", 2004, 1196, "2004"),
    (360, "H", 5, None, None),
    (362, "H", 7, None, None),
    (364, "H", 9, 1193, " 9: 5: 7"),
    (366, "H", 30, 1194, " 9:30:45"),
    (368, "H", 45, None, None),
    (376, "q", 2**32 + 4, 1205, "  4"),
    (384, "d", 0.15, 1210, "1.50 h"),
    (392, "i", 34567, 1215, "   34567 s"),
    (396, "H", 2, 1216, "Wendsday"),
    (398, "H", 6, 1217, " 6"),
    (400, "H", 16, 1228, " 16"),
    (404, "i", 2005, 1218, "2005"),
    (408, "i", -60, 1219, "  -60 m"),
    (412, "H", 50, 1206, " 50"),
    (414, "H", 75, 1208, " 75"),
    (416, "H", 100, 1209, "100"),
]

# Changes for a second snapshot: the other side of every mapping; a week day of 7 keeps the
# day shown before.
SECOND = [
    (0, "i", 0, 1027, "GROUND"),
    (4, "i", 2, 1227, "OFF"),
    (8, "d", -10001750.0, 3024, "-90.000" + DEG),
    (40, "i", 0, 1221, "NORMAL"),
    (120, "i", 2, 1031, "NORMAL"),
    (304, "i", 0, 1024, "NO"),
    (376, "q", 4, 1205, "  4"),
    (396, "H", 7, 1216, "Wendsday"),
]

RESERVED = [(44, 4), (124, 4), (308, 4), (354, 2), (370, 6), (402, 2), (418, 6)]


def navi(fields):
    """A whole "navi" section with the fields given; the reserved bytes hold junk."""
    body = bytearray(424)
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
