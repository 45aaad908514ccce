"""Wine test of a client that stops reading: a send that times out ends its connection, which then
shows as disconnected and comes back with RESUME. The operator's zone upload of a large file is
what fills the connection (the 4-byte poll requests would take hours)."""

import os
import re
import struct
import time

import kesrig
from kesclient import resume
from test_transition import ADD_LOAD, FILE_NAME, OPEN, TRANSITION_LOAD

# Far more than the socket buffers of both sides hold.
BIG_FILE_BYTES = 48 << 20


class StalledClientTest(kesrig.KesTestCase):
    def test_a_client_that_stops_reading_is_disconnected_and_resumes(self):
        server = self.rig.start_ready_server("4")
        pilot = self.rig.start_pilot(server, "STALL", "--stop-reading")
        self.rig.wait_rows(server, ["STALL    (CONNECT)"])
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        view = self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")
        window = self.rig.open_dialog(panel, TRANSITION_LOAD, "Transition")

        # One zone announced, then junk the server passes on unread.
        path = os.path.join(server.run_dir, "big.zones")
        with open(path, "wb") as f:
            f.write(struct.pack("<i", 1))
            f.write(b"\x00" * BIG_FILE_BYTES)
        self.assertEqual(self.ui.click(window, OPEN), "pending")
        dialog = self.rig.wait_window("Open", "#32770", server.winpid)
        self.ui.set_text(dialog, FILE_NAME, "Z:" + path.replace("/", "\\"))
        self.ui.click(dialog, 1)
        self.rig.wait_gone(dialog)

        since = time.monotonic()
        self.assertEqual(self.ui.click(window, ADD_LOAD), "done")
        # The upload's send gives up after 3 s and says so; the connection is ended.
        box = self.rig.wait_msgbox(server.winpid, timeout=20)
        self.assertEqual(box.caption, "Error")
        self.ui.press(box.hwnd)
        self.rig.wait_rows(server, ["STALL    (DISCONNECT)"], timeout=10)
        self.assertLess(time.monotonic() - since, 15)
        self.rig.wait_gone(view)  # the live view closes with the connection
        self.assertTrue(self.ui.exists(window), "the Transition window stays for its user")
        self.assertTrue(self.ui.exists(panel), "the panel stays open")

        # The stalled client never hears of it (it reads nothing); its user comes back with
        # the resume key it was given.
        with open(pilot.log.name, encoding="latin-1") as f:
            words = re.search(r"resume key ([0-9a-f]{8}) ([0-9a-f]{8})", f.read())
        key = struct.pack("<II", int(words[1], 16), int(words[2], 16))
        again = self.rig.greeted(server)
        again.send(resume(key, "STALL"))
        self.assertEqual(again.read(10), b"resume_okk")
        self.rig.wait_rows(server, ["STALL    (CONNECT)"])


if __name__ == "__main__":
    kesrig.main()
