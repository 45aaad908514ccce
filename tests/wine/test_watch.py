"""Wine tests of the watch over every user and of the alerts' persistence: kes-pilot's steep bank
judged with no window open at all, the end lines of alerts still on when a user quits and when the
server is closed, and Server Option's "Watch every user" kept in Alerts.txt."""

import os
import re
import time

import kesids as ids
import kesrig
from test_alerts import navi
from waits import wait_for

STAMP = rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z   "


class WatchTest(kesrig.KesTestCase):
    def alerts_log(self):
        path = os.path.join(self.rig.run_dir, "UserData", "alerts.log")
        if not os.path.exists(path):
            return b""
        with open(path, "rb") as f:
            return f.read()

    def test_a_pilot_is_judged_with_every_window_closed(self):
        # The file the server makes: every user watched, onset and clear of a second.
        server = self.rig.start_server("4", alerts=None)
        self.rig.wait_main_window(server)
        self.rig.start_pilot(server, "ALPHA", "--exceed", "bank@1:3-8")
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)"])
        both = re.compile(STAMP + rb"ALPHA   bank   start   -?\d+\.\d\d deg\r\n" +
                          STAMP + rb"ALPHA   bank   end   -?\d+\.\d\d deg\r\n")
        wait_for(lambda: both.fullmatch(self.alerts_log()), 20, "the bank's start and end",
                 seen=self.alerts_log)
        self.assertEqual([w.title for w in self.ui.windows(server.winpid)
                          if w.visible and w.title], ["Kestrelwatch -Server"])

    def test_alerts_still_on_end_when_their_user_quits_and_when_the_server_stops(self):
        server = self.rig.start_server("4", alerts="onset 0.5\nclear 0.5\n")
        self.rig.wait_main_window(server)
        alpha, _ = self.rig.admit(server, "ALPHA")
        bravo, _ = self.rig.admit(server, "BRAVO")
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)", "BRAVO    (CONNECT)"])
        for _ in range(6):  # held for more than the onset
            alpha.send(navi(bank=70.0))
            bravo.send(navi(stall=1, airspeed=40.0))
            time.sleep(0.25)
        started = re.compile(rb"(" + STAMP + rb"(ALPHA   bank|BRAVO   stall)   start   [^\r]*\r\n){2}")
        wait_for(lambda: started.fullmatch(self.alerts_log()), 10, "both starts",
                 seen=self.alerts_log)
        alpha.send(b"quit")
        quit_line = STAMP + rb"ALPHA   bank   end   quit\r\n"
        wait_for(lambda: re.search(quit_line, self.alerts_log()), 10, "ALPHA's end on quit",
                 seen=self.alerts_log)
        self.ui.close(server.main)  # the close box: the server stops
        server.exit_code()
        self.assertRegex(self.alerts_log(), re.compile(
            quit_line + STAMP + rb"BRAVO   stall   end   server stopped\r\n$"))

    def test_watch_every_user_is_kept_in_alerts_txt(self):
        server = self.rig.start_server("4", alerts="bank 45\n")
        self.rig.wait_main_window(server)
        option = self.rig.open_dialog(server.main, ids.ID_SERVER_OPTION, "Server Option")
        self.assertEqual(self.ui.click(option, ids.IDC_SO_WATCH_EVERY_USER), "done")
        self.ui.click(option, kesrig.OK)
        self.rig.wait_gone(option)
        with open(os.path.join(self.rig.run_dir, "Alerts.txt"), "rb") as f:
            kept = f.read()
        self.assertIn(b"\r\nbank 45\r\n", kept)
        self.assertIn(b"\r\nwatch-every-user off\r\n", kept)


if __name__ == "__main__":
    kesrig.main()
