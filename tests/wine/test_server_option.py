"""Wine tests of the Server Option dialog: the slot count it shows and the limits it sets."""

import kesrig
from kesclient import init_user
from kesids import IDC_MAX_BUFFER as MAX_BUFFER
from kesids import IDC_MAX_RATE as MAX_RATE
from kesids import IDC_MAX_SLOTS_LABEL as LABEL
from kesids import IDC_MIN_BUFFER as MIN_BUFFER
from kesids import IDC_MIN_RATE as MIN_RATE
from kesrig import CMD_SERVER_OPTION



class ServerOptionTest(kesrig.KesTestCase):
    def press_ok(self, dialog):
        self.ui.click(dialog, kesrig.OK)
        self.rig.wait_gone(dialog)

    def test_label_and_limits_round_trip(self):
        server = self.rig.start_ready_server("4")
        dialog = self.rig.open_dialog(server.main, CMD_SERVER_OPTION, "Server Option")
        self.assertEqual(self.ui.text(dialog, LABEL), "MAX Number of User:        4")
        for control in (MAX_RATE, MAX_BUFFER, MIN_RATE, MIN_BUFFER):
            self.assertEqual(self.ui.text(dialog, control), "0       ", control)

        # Text that is no number becomes 0; numbers come back left-aligned in eight places.
        self.ui.set_text(dialog, MAX_RATE, "abc")
        self.ui.set_text(dialog, MAX_BUFFER, "  -12xyz")
        self.ui.set_text(dialog, MIN_RATE, "123456789")
        self.press_ok(dialog)
        dialog = self.rig.open_dialog(server.main, CMD_SERVER_OPTION, "Server Option")
        self.assertEqual(self.ui.text(dialog, MAX_RATE), "0       ")
        self.assertEqual(self.ui.text(dialog, MAX_BUFFER), "-12     ")
        self.assertEqual(self.ui.text(dialog, MIN_RATE), "123456789")
        self.ui.set_text(dialog, MIN_RATE, "0")
        self.press_ok(dialog)

    def test_label_of_octal_and_large_slot_counts(self):
        server = self.rig.start_ready_server("0400")
        dialog = self.rig.open_dialog(server.main, CMD_SERVER_OPTION, "Server Option")
        self.assertEqual(self.ui.text(dialog, LABEL), "MAX Number of User:      256")

    def test_minimum_buffer_bound(self):
        server = self.rig.start_ready_server("4")
        dialog = self.rig.open_dialog(server.main, CMD_SERVER_OPTION, "Server Option")
        self.ui.set_text(dialog, MIN_BUFFER, "100")
        self.press_ok(dialog)

        refused = self.rig.greeted(server)
        refused.send(init_user("LOW", buffer_size=102398))
        self.assertEqual(refused.read(8), b"error002")
        self.assertTrue(refused.closed_within(5))

        _, key = self.rig.admit(server, "EXACT", buffer_size=102399)
        self.assertEqual(len(key), 8)
        self.rig.wait_rows(server, ["EXACT    (CONNECT)"])


if __name__ == "__main__":
    kesrig.main()
