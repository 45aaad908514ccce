"""Wine tests of the alerts: a missing Alerts.txt is made with the defaults without a word, a
damaged one is told once at start-up, and a raw client's stalling "navi" gives its start line in
UserData\\alerts.log, CR LF ended, with the limits of an edited file in force; a server started
again appends to that log. On the Radar a user with an alert is drawn red, a stalling one and
one that stopped answering alike, and green again once the alert ends."""

import datetime
import os
import re
import struct

import kesids as ids
import kesrig
import test_radar
from waits import wait_for

DAMAGED = "Alerts.txt is damaged: the default alert limits are in force"
ALERT = (0xFF, 0x30, 0x30)  # the Radar's alert colour (radar/radar_picture.h)


def navi(flying=1, stall=0, airspeed=100.0, bank=0.0, altitude_m=900.0, lat=45.0, lon=8.0):
    body = bytearray(ids.kNavBodySize)
    struct.pack_into("<i", body, 0, flying)
    struct.pack_into("<d", body, 8, lat * 40007000 / 360)  # as the views convert them
    struct.pack_into("<d", body, 16, lon * 2.0 ** 48 / 360)
    struct.pack_into("<d", body, 24, altitude_m)
    struct.pack_into("<i", body, 40, stall)
    struct.pack_into("<d", body, 48, airspeed)
    struct.pack_into("<d", body, 160, 624.0)  # 1 g
    struct.pack_into("<d", body, 216, bank)
    return b"navi" + bytes(body)


class AlertsTest(kesrig.KesTestCase):
    def read(self, name):
        with open(os.path.join(self.rig.run_dir, name), "rb") as f:
            return f.read()

    def test_a_missing_limits_file_is_made_without_a_word(self):
        server = self.rig.start_server("4", alerts=None)
        self.rig.wait_main_window(server)
        wait_for(lambda: os.path.exists(os.path.join(self.rig.run_dir, "Alerts.txt")), 10,
                 "Alerts.txt made")
        made = self.read("Alerts.txt").decode("ascii")
        self.assertIn("bank 60\r\n", made)
        self.assertIn("sink-height 1000\r\n", made)
        self.assertIn("watch-every-user on\r\n", made)
        self.assertIsNone(self.ui.msgbox(server.winpid))
        server.stop()

        # The next start finds the file it made: no box.
        again = self.rig.start_ready_server("4")
        self.rig.admit(again, "ABC")
        self.rig.wait_rows(again, ["ABC    (CONNECT)"])
        self.assertIsNone(self.ui.msgbox(again.winpid))

    def test_a_damaged_limits_file_is_told_and_kept(self):
        server = self.rig.start_server("4", alerts="bank steep\n")
        self.rig.wait_main_window(server)
        box = self.rig.wait_msgbox(server.winpid)
        self.assertEqual((box.caption, box.text, box.icon), ("Warning", DAMAGED, "warning"))
        self.ui.press(box.hwnd)
        self.assertEqual(self.read("Alerts.txt"), b"bank steep\n")
        server.stop()

    def test_a_stalling_client_and_a_steep_bank_start_their_lines(self):
        # Judged at the first snapshot beyond the limit: no onset.
        server = self.rig.start_server("4", alerts="bank 30\r\nonset 0\r\nclear 0\r\n")
        self.rig.wait_main_window(server)
        client, _ = self.rig.admit(server, "ALPHA")
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)"])
        client.send(navi() + navi(stall=1, airspeed=42.0) + navi(bank=35.0))
        log = os.path.join(self.rig.run_dir, "UserData", "alerts.log")
        stamp = rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z   ALPHA   "
        expected = re.compile(stamp + rb"stall   start   42\.00 kt\r\n" +
                              stamp + rb"stall   end   100\.00 kt\r\n" +
                              stamp + rb"bank   start   35\.00 deg\r\n")

        def lines():
            with open(log, "rb") as f:
                return f.read()

        wait_for(lambda: os.path.isfile(log) and expected.fullmatch(lines()), 15,
                 "the stall's and the bank's lines")
        # The server's clock in UTC, whatever the local time zone.
        written = datetime.datetime.strptime(lines()[:24].decode(), "%Y-%m-%dT%H:%M:%S.%fZ")
        now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
        self.assertLess(abs((now - written).total_seconds()), 20)
        client.close()
        server.stop()

        # Started again, the server keeps the first run's lines and appends the second's.
        again = self.rig.start_ready_server("4")
        client, _ = self.rig.admit(again, "BRAVO")
        self.rig.wait_rows(again, ["BRAVO    (CONNECT)"])
        client.send(navi(stall=1, airspeed=41.0))
        second = re.compile(expected.pattern + rb"(.*\r\n)*" +
                            rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z   BRAVO   stall   start   41\.00 kt\r\n",
                            re.S)
        wait_for(lambda: second.fullmatch(lines()), 15, "the first run's lines, then the second's")

    def test_a_user_with_an_alert_is_red_on_the_radar(self):
        server = self.rig.start_ready_server("4")
        alpha, _ = self.rig.admit(server, "ALPHA")
        bravo, _ = self.rig.admit(server, "BRAVO")
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)", "BRAVO    (CONNECT)"])
        self.ui.command(server.main, kesrig.RADAR_BUTTON)
        radar = self.rig.wait_window("Radar", "#32770", server.winpid)
        x, y, w, h = self.ui.client(radar)

        def inks():
            seen = test_radar.symbols(*test_radar.grab(self.rig.display, x, y, w, h),
                                      colours=(test_radar.SYMBOL, ALERT))
            return sorted(s[2] for s in seen)

        alpha.send(navi(stall=1, airspeed=42.0))
        bravo.send(navi(lat=45.05, lon=8.1))
        wait_for(lambda: inks() == sorted([ALERT, test_radar.SYMBOL]), 4,
                 "ALPHA red for its stall, BRAVO green")
        # Asked once a second by the Radar, BRAVO answers no more: red after 5 s without data.
        wait_for(lambda: inks() == [ALERT, ALERT], 10, "BRAVO red for no data")
        bravo.send(navi(lat=45.05, lon=8.1))
        wait_for(lambda: inks() == sorted([ALERT, test_radar.SYMBOL]), 4, "BRAVO green again")
        both = re.compile(rb"BRAVO   no data   start\r\n(.*\r\n)*.*BRAVO   no data   end\r\n")
        wait_for(lambda: both.search(self.read(os.path.join("UserData", "alerts.log"))), 2,
                 "BRAVO's no-data lines")


if __name__ == "__main__":
    kesrig.main()
