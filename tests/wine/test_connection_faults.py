"""Wine tests of the connection manager with misbehaving clients: a flood of silent connections,
a first message with a section behind it, one user's unasked snapshots beside another's view, and
a connection lost in the middle of a flight-log sample and resumed."""

import os
import socket
import struct
import threading
import time

import kesrig
from kesclient import resume, init_user
from kesids import (IDC_FR_ADD_B, IDC_FR_DELAY, IDC_FR_MEASURE, IDC_FR_REGISTER, IDC_FR_VAR_LIST,
                    IDC_NAV_AIRSPEED, IDC_NAV_LATITUDE, IDC_UM_FLIGHT_RECORDER, RecordingRequest,
                    kNavBodySize)
from waits import wait_for

DEG = "\xb0"
TICK18_ROW = 0  # the Flight recorder's variable list
# The Navigation view's indicated airspeed (IDC_NAV_AIRSPEED) shows "%.2f Kts" of the double at
# offset 48.


def navi(ias=100.0, latitude=0.0):
    """A "navi" section with the indicated airspeed and the latitude (degrees) given."""
    body = bytearray(kNavBodySize)
    struct.pack_into("<d", body, 8, latitude * 10001750.0 / 90.0)
    struct.pack_into("<d", body, 48, ias)
    return b"navi" + bytes(body)


class ConnectionFaultsTest(kesrig.KesTestCase):
    def setUp(self):
        super().setUp()
        self.server = self.rig.start_ready_server("8")

    def open_view(self, row):
        self.rig.select_row(self.server, row)
        panel = self.rig.open_dialog(self.server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        return self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")

    def no_message_box(self):
        box = self.ui.msgbox(self.server.winpid)
        self.assertIsNone(box, f"message box {box.text if box else ''!r}")

    def test_a_flood_of_silent_connections_does_not_stop_a_users_data(self):
        client, _ = self.rig.admit(self.server, "ABC")
        self.rig.wait_rows(self.server, ["ABC    (CONNECT)"])
        counter = iter(range(1, 1_000_000))
        self.rig.respond(client, lambda tag: navi(ias=next(counter)) if tag == b"navi" else None)
        view = self.open_view(0)
        wait_for(lambda: self.ui.text(view, IDC_NAV_AIRSPEED).endswith(" Kts"), 5,
                 "the first snapshot")

        flood, stop = [], threading.Event()

        def open_silent():
            while not stop.is_set() and len(flood) < 100:
                try:
                    flood.append(socket.create_connection(("127.0.0.1", self.server.port), 5))
                except OSError:
                    time.sleep(0.05)

        opener = threading.Thread(target=open_silent)
        opener.start()
        try:
            # Every change of the view's airspeed is a snapshot that came through; watch the gaps.
            last_text = self.ui.text(view, IDC_NAV_AIRSPEED)
            last_change, longest = time.monotonic(), 0.0
            admitted_in = None
            end = time.monotonic() + 8
            while time.monotonic() < end:
                text = self.ui.text(view, IDC_NAV_AIRSPEED)
                now = time.monotonic()
                if text != last_text:
                    longest = max(longest, now - last_change)
                    last_text, last_change = text, now
                if admitted_in is None and len(flood) >= 50:
                    # A new user in the middle of the flood gets in.
                    since = time.monotonic()
                    self.rig.admit(self.server, "LATE")
                    admitted_in = time.monotonic() - since
                time.sleep(0.05)
            longest = max(longest, time.monotonic() - last_change)
        finally:
            stop.set()
            opener.join()
            for s in flood:
                s.close()
        self.assertGreaterEqual(len(flood), 50)
        self.assertIsNotNone(admitted_in)
        self.assertLess(admitted_in, 10.0)
        self.assertLess(longest, 1.5, "the view stood still while the connections hung")

    def test_a_section_behind_initiuser_is_kept_and_another_users_snapshots_stay_his(self):
        # A's first send carries INITUSER and a whole "navi" section.
        a = self.rig.greeted(self.server)
        a.send(init_user("A") + navi(ias=11.0))
        self.assertEqual(len(a.read(8)), 8)
        self.rig.wait_rows(self.server, ["A    (CONNECT)"])
        time.sleep(0.5)
        self.no_message_box()  # the framing stayed in step: no "Server bad user command process"

        self.rig.respond(a, lambda tag: navi(ias=22.0, latitude=10.0) if tag == b"navi" else None)
        view = self.open_view(0)
        wait_for(lambda: self.ui.text(view, IDC_NAV_AIRSPEED) == "22.00 Kts", 5, "A's own snapshot")

        # B sends "navi" unasked ten times a second; A's view never shows it.
        b, _ = self.rig.admit(self.server, "B")
        stop = threading.Event()

        def unasked():
            while not stop.is_set():
                b.send(navi(ias=99.0, latitude=-45.0))
                time.sleep(0.1)

        sender = threading.Thread(target=unasked)
        sender.start()
        try:
            seen = set()
            for _ in range(40):
                seen.add((self.ui.text(view, IDC_NAV_AIRSPEED),
                          self.ui.text(view, IDC_NAV_LATITUDE)))
                time.sleep(0.05)
        finally:
            stop.set()
            sender.join()
        self.assertEqual(seen, {("22.00 Kts", "10.000" + DEG)})
        self.no_message_box()

    def test_a_resume_after_a_drop_inside_a_sample_starts_a_new_stream(self):
        client, key = self.rig.admit(self.server, "ABC")
        self.rig.wait_rows(self.server, ["ABC    (CONNECT)"])
        self.rig.select_row(self.server, 0)
        panel = self.rig.open_dialog(self.server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        recorder = self.rig.open_dialog(panel, IDC_UM_FLIGHT_RECORDER, "Flight recorder on file")
        self.ui.select(recorder, IDC_FR_VAR_LIST, TICK18_ROW)
        self.assertEqual(self.ui.click(recorder, IDC_FR_ADD_B), "done")
        self.ui.set_text(recorder, IDC_FR_DELAY, "100")
        self.ui.set_text(recorder, IDC_FR_MEASURE, "10")
        self.assertEqual(self.ui.click(recorder, IDC_FR_REGISTER), "done")
        # Read: the close below is orderly.
        self.assertEqual(client.read(4 + RecordingRequest.kSize)[:4], b"regs")

        def sample(value):
            return b"regd" + struct.pack("<i", value)

        log = os.path.join(self.server.run_dir, "UserData", "ABC", "Regflt")
        client.send(b"regs" + sample(1))
        wait_for(lambda: len(self.log_lines(log)) == 1, 5, "the first sample")
        client.send(sample(2)[:6])  # the connection drops inside the second sample's value
        client.close()
        self.rig.wait_rows(self.server, ["ABC    (DISCONNECT)"])

        again = self.rig.greeted(self.server)
        again.send(resume(key, "ABC"))
        self.assertEqual(again.read(10), b"resume_okk")
        again.send(sample(2) + sample(3))
        wait_for(lambda: len(self.log_lines(log)) >= 3, 5, "the samples after the resume",
                 seen=lambda: self.log_lines(log))
        time.sleep(0.3)
        self.assertEqual(self.log_lines(log), ["1   ", "2   ", "3   "])
        self.no_message_box()  # no "Server bad user command process"


if __name__ == "__main__":
    kesrig.main()
