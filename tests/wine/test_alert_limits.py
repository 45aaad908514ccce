"""Wine test of the Alert limits dialog, opened from the Board's "Alert limits..." button: modal
over the Board, it shows the limits of Alerts.txt; a bank out of range is named in a message
(caption "Error") and nothing is taken; OK writes the new limits to Alerts.txt and a raw
client's next "navi" is judged by them; Cancel changes nothing."""

import os
import re

import kesids as ids
import kesrig
from test_alerts import navi
from waits import wait_for

BAD_BANK = "Bank must be a number above 0 and at most 180 (degrees)"
CANCEL = 2  # IDCANCEL, Windows' own id of a dialog's Cancel button


LIMITS = "bank 70\r\ng-max 4.5\r\nonset 0\r\nclear 0\r\n"


class AlertLimitsTest(kesrig.KesTestCase):
    def read(self, *path):
        with open(os.path.join(self.rig.run_dir, *path), "rb") as f:
            return f.read()

    def open_limits(self, server, board):
        """Clicks the Board's button and returns the dialog it opens."""
        self.ui.click(board, ids.IDC_BOARD_ALERT_LIMITS)
        return self.rig.wait_window("Alert limits", "#32770", server.winpid)

    def test_limits_set_from_the_board(self):
        # Judged at the first snapshot beyond the limit: no onset.
        server = self.rig.start_server("4", alerts=LIMITS)
        self.rig.wait_main_window(server)
        client, _ = self.rig.admit(server, "ALPHA")
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)"])
        self.ui.command(server.main, ids.ID_FILE_BOARD)
        board = self.rig.wait_window("Board", "#32770", server.winpid)

        dialog = self.open_limits(server, board)
        self.assertFalse(self.ui.info(board).enabled, "the Board takes input under its dialog")
        shown = [self.ui.text(dialog, c) for c in (ids.IDC_AL_BANK, ids.IDC_AL_G_LOW,
                                                  ids.IDC_AL_G_HIGH, ids.IDC_AL_SINK,
                                                  ids.IDC_AL_SINK_HEIGHT)]
        self.assertEqual(shown, ["70", "-1.5", "4.5", "1500", "1000"])

        # Out of its range: named, and the dialog stays with nothing taken.
        self.ui.set_text(dialog, ids.IDC_AL_BANK, "200")
        self.ui.click(dialog, kesrig.OK)
        self.answer_box(server, BAD_BANK, "Error", "error")
        self.assertTrue(self.ui.exists(dialog))
        self.assertEqual(self.read("Alerts.txt"), LIMITS.encode())

        # Within it: written, and the next snapshot is judged by it.
        self.ui.set_text(dialog, ids.IDC_AL_BANK, "40")
        self.ui.click(dialog, kesrig.OK)
        self.rig.wait_gone(dialog)
        self.assertTrue(self.ui.info(board).enabled)
        written = self.read("Alerts.txt").decode("ascii")
        self.assertTrue(written.startswith("# "), written)
        self.assertIn("\r\nbank 40\r\ng-min -1.5\r\ng-max 4.5\r\nsink 1500\r\n"
                      "sink-height 1000\r\nonset 0\r\nclear 0\r\n", written)
        self.assertFalse(os.path.exists(os.path.join(self.rig.run_dir, "Alerts.new")))
        client.send(navi(bank=45.0))
        log = os.path.join(self.rig.run_dir, "UserData", "alerts.log")
        started = re.compile(rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z   ALPHA   bank   start   "
                             rb"45\.00 deg\r\n")
        wait_for(lambda: os.path.isfile(log) and started.fullmatch(self.read(log)), 15,
                 "the bank's start line under the new limit")

        # Cancel: the file stays as OK left it.
        dialog = self.open_limits(server, board)
        self.assertEqual(self.ui.text(dialog, ids.IDC_AL_BANK), "40")
        self.ui.set_text(dialog, ids.IDC_AL_BANK, "10")
        self.ui.click(dialog, CANCEL)
        self.rig.wait_gone(dialog)
        self.assertEqual(self.read("Alerts.txt").decode("ascii"), written)
        client.close()


if __name__ == "__main__":
    kesrig.main()
