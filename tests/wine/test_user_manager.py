"""Wine tests of the User Manager panel: its fields, Go out, Delete and Checksum Statistics."""

import os
import re
import struct
import time

import kesrig
from kesids import IDC_CHECKSUM_VALUE as CHECKSUM_VALUE
from kesids import IDC_UM_BUFFER, IDC_UM_CALLSIGN
from kesids import IDC_UM_CHECKSUM as CHECKSUM
from kesids import IDC_UM_DELETE as DELETE
from kesids import IDC_UM_GO_OUT as GO_OUT
from kesids import (IDC_UM_MANUFACT, IDC_UM_MODEL, IDC_UM_NUM_ENG, IDC_UM_PROC, IDC_UM_RATE,
                    IDC_UM_STATUS, IDC_UM_TYPE, IDC_UM_TYPE_ENG, IDC_UM_USER_DIR)
from waits import POLL, wait_for

OK = 1  # IDOK
REFUSAL = ("L' User is actually connected isn' t possible to free the slot, use GoOut if you want"
           " to exit the user")


def row(callsign, connected=True):
    return f"{callsign}    ({'CONNECT' if connected else 'DISCONNECT'})"


def cont(code=3000):
    """An acknowledgement section whose code goes to no window."""
    return b"cont" + struct.pack("<HH", code, 0)


class UserManagerTest(kesrig.KesTestCase):
    def windows_titled(self, server, title):
        return [w for w in self.ui.windows(server.winpid) if w.title == title]

    def stays(self, probe, seconds, what):
        """Checks that probe() keeps holding for a short while."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.assertTrue(probe(), what)
            time.sleep(POLL)

    def test_panel_shows_the_selected_users_announcement_and_opens_once(self):
        server = self.rig.start_ready_server("4")
        users = [
            ("ABC", dict(buffer_size=10238, rate=2500, user_type="instructor", maker="Piper",
                         model="PA-28 Arrow", engines=2, engine_type="turbo"),
             {IDC_UM_BUFFER: "       9 KB", IDC_UM_RATE: "    2500 B/s", IDC_UM_TYPE: "instructor",
              IDC_UM_MANUFACT: "Piper", IDC_UM_MODEL: "PA-28 Arrow", IDC_UM_NUM_ENG: "2",
              IDC_UM_TYPE_ENG: "turbo"}),
            ("DEF", dict(buffer_size=65535, rate=123456789, user_type="x" * 40, engines=4),
             {IDC_UM_BUFFER: "      64 KB", IDC_UM_RATE: "123456789 B/s", IDC_UM_TYPE: "x" * 32,
              IDC_UM_MANUFACT: "Cessna", IDC_UM_MODEL: "C172", IDC_UM_NUM_ENG: "4",
              IDC_UM_TYPE_ENG: "piston"}),
        ]
        for callsign, fields, _ in users:
            self.rig.admit(server, callsign, **fields)
        self.rig.wait_rows(server, [row("ABC"), row("DEF")])

        for number, (callsign, _, expected) in reversed(list(enumerate(users))):
            with self.subTest(callsign):
                self.rig.select_row(server, number)
                panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON,
                                             "User Manager")
                expected = {**expected, IDC_UM_CALLSIGN: callsign, IDC_UM_PROC: "",
                            IDC_UM_STATUS: "CONNECTED"}
                self.assertEqual({c: self.ui.text(panel, c) for c in expected}, expected)
                self.assertTrue(
                    self.ui.text(panel, IDC_UM_USER_DIR).endswith(f"\\UserData\\{callsign}"))
                # A second press leaves the one panel.
                self.ui.command(server.main, kesrig.USER_MANAGER_BUTTON)
                self.rig.open_dialog(panel, CHECKSUM, "Checksum Statistics")
                self.stays(lambda: len(self.windows_titled(server, "User Manager")) == 1, 0.5,
                           "one User Manager")
                self.ui.command(panel, kesrig.CLOSE)
                self.rig.wait_gone(panel)
                # Owned by the panel, the statistics close with it.
                wait_for(lambda: not self.windows_titled(server, "Checksum Statistics"), 5,
                         "the statistics to close with the panel")

    def test_the_line_make_run_prints_opens_the_user_manager(self):
        # scripts/run-server.sh prints it when it runs the server on a display of its own: the
        # main window named by its title (@TITLE), the first row selected, the button's command.
        server = self.rig.start_ready_server("4")
        self.rig.admit(server, "ABC")
        self.rig.wait_rows(server, [row("ABC")])
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                               "scripts", "run-server.sh")) as f:
            script = f.read()
        title = re.search(r'^title="([^"]+)"', script, re.M).group(1)
        self.assertEqual(title, kesrig.MAIN_TITLE)
        line = re.search(r"printf '([^']+)' \| WINEPREFIX=", script).group(1)
        commands = [c.split("\\t") for c in line.replace("$title", title).split("\\n") if c]
        self.assertEqual(commands[-1], ["quit"])
        for fields in commands[:-1]:
            self.ui.call(*fields)
        panel = self.rig.wait_window("User Manager", "#32770", server.winpid)
        self.assertEqual(self.ui.text(panel, IDC_UM_CALLSIGN), "ABC")

    def test_go_out_sends_quit_once_and_the_disconnect_frees_the_slot(self):
        server = self.rig.start_ready_server("4")
        client, _ = self.rig.admit(server, "ABC")
        self.rig.admit(server, "DEF")
        self.rig.wait_rows(server, [row("ABC"), row("DEF")])
        received = self.rig.respond(client)

        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        self.ui.command(panel, GO_OUT)
        self.rig.wait_gone(panel)
        wait_for(lambda: received.data() == b"quit", 5, '"quit"', seen=received.data)
        # The user has not left yet: still listed, and a second Go out only closes the panel.
        self.assertEqual(self.rig.rows(server), [row("ABC"), row("DEF")])
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        self.ui.command(panel, GO_OUT)
        self.rig.wait_gone(panel)
        self.stays(lambda: received.data() == b"quit", 1.0, 'nothing after the one "quit"')
        self.assertFalse(received.closed, "the server waits for the client to close")

        client.close()
        self.rig.wait_rows(server, [row("DEF")])
        # The slot and the call-sign are free again.
        self.rig.admit(server, "ABC")
        self.rig.wait_rows(server, [row("ABC"), row("DEF")])

    def test_delete_is_refused_while_connected_and_frees_a_dropped_users_slot(self):
        server = self.rig.start_ready_server("4")
        client, _ = self.rig.admit(server, "ABC")
        self.rig.wait_rows(server, [row("ABC")])
        received = self.rig.respond(client)

        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        self.ui.command(panel, DELETE)
        self.answer_box(server, REFUSAL, "Error", "information")
        self.assertTrue(self.ui.exists(panel))
        self.assertEqual(self.rig.rows(server), [row("ABC")])
        self.assertEqual((received.data(), received.closed), (b"", False))

        # Dropped, the user stays listed until Delete; the panel opened then says so.
        client.close()
        self.rig.wait_rows(server, [row("ABC", False)])
        self.ui.command(panel, kesrig.CLOSE)
        self.rig.wait_gone(panel)
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        self.assertEqual(self.ui.text(panel, IDC_UM_STATUS), "DISCONNECTED")
        statistics = self.rig.open_dialog(panel, CHECKSUM, "Checksum Statistics")
        self.ui.command(panel, DELETE)
        self.rig.wait_gone(panel)
        self.rig.wait_gone(statistics)
        self.rig.wait_rows(server, [])
        self.assertIsNone(self.ui.msgbox(server.winpid))

        # The call-sign is free; its old folder stays, so the new user gets the next one.
        self.rig.admit(server, "ABC")
        self.rig.wait_rows(server, [row("ABC")])
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        self.assertTrue(self.ui.text(panel, IDC_UM_USER_DIR).endswith("\\UserData\\ABC1"))
        self.assertTrue(os.path.isdir(os.path.join(self.rig.run_dir, "UserData", "ABC1")))

    def test_checksum_statistics_show_the_stray_bytes_of_every_user(self):
        server = self.rig.start_ready_server("4")
        self.rig.admit(server, "ABC")

        def strays(callsign, junk):
            """A user that sends junk between two valid sections and leaves; once its row is
            gone the server has read every byte of it."""
            client, _ = self.rig.admit(server, callsign)
            self.rig.wait_rows(server, [row("ABC"), row(callsign)])
            client.send(cont() + junk + cont() + b"quit")
            self.rig.wait_rows(server, [row("ABC")])

        strays("XYZ", b"xyz")
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        statistics = self.rig.open_dialog(panel, CHECKSUM, "Checksum Statistics")
        self.ui.command(panel, CHECKSUM)
        self.assertEqual(self.ui.text(statistics, CHECKSUM_VALUE), "       3")
        self.stays(lambda: len(self.windows_titled(server, "Checksum Statistics")) == 1, 0.5,
                   "one Checksum Statistics")

        # The text keeps the count of the moment it opened.
        strays("AB", b"ab")
        self.assertEqual(self.ui.text(statistics, CHECKSUM_VALUE), "       3")
        self.ui.command(statistics, OK)
        self.rig.wait_gone(statistics)
        statistics = self.rig.open_dialog(panel, CHECKSUM, "Checksum Statistics")
        self.assertEqual(self.ui.text(statistics, CHECKSUM_VALUE), "       5")


if __name__ == "__main__":
    kesrig.main()
