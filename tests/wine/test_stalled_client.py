"""Wine test of a client that stops reading: a send that times out ends its connection, which then
shows as disconnected and comes back with RESUME. The operator's zone uploads of the largest file
are what fill the connection (the 4-byte poll requests would take hours)."""

import os
import re
import struct
import time

import kesrig
from kesclient import resume
from kesids import IDC_TR_ADD_LOAD, IDC_TR_OPEN, IDC_TR_TOT_TRANS, IDC_UM_TRANSITION_LOAD
from test_transition import FILE_NAME


def largest_zone_file():
    """The largest zone file the server sends: 128 zones of 64 vertices (133,636 bytes, with its
    action lists 265,220 bytes on the wire)."""
    zone = struct.pack("<idd", 64, 1000.0, 2500.0) + b"".join(
        struct.pack("<dd", 45.6 + 0.001 * k, 8.7 + 0.001 * (k % 2)) for k in range(64))
    return struct.pack("<i", 128) + zone * 128


BUSY = "Sending cycle is actually busy wait a moment and retry"
UPLOAD_FAILED = "Error during data trasmission"


class StalledClientTest(kesrig.KesTestCase):
    def upload_until_a_send_gives_up(self, server, window):
        """Add load again and again until the connection is full and a send gives up: one upload
        fits the sockets' buffers. The stalled pilot confirms no zones, so the file keeps fitting
        its user's 128. Returns the message box of the send that gave up."""
        for _ in range(200):
            box = self.ui.msgbox(server.winpid)
            if box is None and self.ui.click(window, IDC_TR_ADD_LOAD) == "pending":
                box = self.rig.wait_msgbox(server.winpid)
            if box is not None and box.text != BUSY:
                return box
            if box is not None:
                # The last upload is still sending (or waits in a full connection): retry.
                self.ui.press(box.hwnd)
            time.sleep(0.3)
        self.fail("the uploads never filled the connection")

    def test_a_client_that_stops_reading_is_disconnected_and_resumes(self):
        server = self.rig.start_ready_server("4")
        pilot = self.rig.start_pilot(server, "STALL", "--stop-reading")
        self.rig.wait_rows(server, ["STALL    (CONNECT)"])
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        view = self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")
        window = self.rig.open_dialog(panel, IDC_UM_TRANSITION_LOAD, "Transition")

        path = os.path.join(server.run_dir, "big.zones")
        with open(path, "wb") as f:
            f.write(largest_zone_file())
        self.assertEqual(self.ui.click(window, IDC_TR_OPEN), "pending")
        dialog = self.rig.wait_window("Open", "#32770", server.winpid)
        self.ui.set_text(dialog, FILE_NAME, "Z:" + path.replace("/", "\\"))
        self.ui.click(dialog, kesrig.OK)
        self.rig.wait_gone(dialog)

        since = time.monotonic()
        # A send gives up after 3 s and says so; the connection is ended.
        box = self.upload_until_a_send_gives_up(server, window)
        self.assertEqual(box.caption, "Error")
        self.assertIn(box.text, (UPLOAD_FAILED, "Error during data transfer"))
        # A failed upload shows the count held again; a failed "loat" leaves the text of the
        # upload before it, which the stalled pilot never confirmed.
        shown = "Tot trans:   0" if box.text == UPLOAD_FAILED else "Tot trans: Uploading"
        self.assertEqual(self.ui.text(window, IDC_TR_TOT_TRANS), shown)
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
        self.assertEqual(self.ui.text(window, IDC_TR_TOT_TRANS), shown)


if __name__ == "__main__":
    kesrig.main()
