"""Wine test of the framing's notice: a bad tag completed across two blocks shows "Server bad user
command process" on the GUI thread while the connection thread goes on, and repeats are shown once."""

import time

import kesrig

BOX_TEXT = "Server bad user command process"


def row(callsign):
    return f"{callsign}    (CONNECT)"


class FramingNoticeTest(kesrig.KesTestCase):
    def send_bad_tag(self, client):
        # Two bytes end one block as the start of a tag; the next block completes it into no tag.
        client.send(b"regs" + b"ab")
        time.sleep(0.4)
        client.send(b"cd" + b"rege")
        time.sleep(0.4)

    def boxes(self, server):
        return [w for w in self.ui.windows(server.winpid)
                if w.cls == "#32770" and w.title == "Error"]

    def test_bad_tag_notice_does_not_hold_the_connection_thread(self):
        server = self.rig.start_ready_server("4")
        abc, _ = self.rig.admit(server, "ABC")
        self.rig.wait_rows(server, [row("ABC")])

        self.send_bad_tag(abc)
        box = self.rig.wait_msgbox(server.winpid)
        self.assertEqual((box.caption, box.text, box.icon), ("Error", BOX_TEXT, "error"))

        # While the box is up, other users are admitted and the same fault is not shown again.
        self.rig.admit(server, "DEF")
        self.rig.wait_rows(server, [row("ABC"), row("DEF")])
        self.send_bad_tag(abc)
        self.assertEqual(len(self.boxes(server)), 1)

        self.ui.press(box.hwnd)
        self.rig.wait_gone(box.hwnd)
        # Once dismissed, the next fault is shown again.
        self.send_bad_tag(abc)
        again = self.rig.wait_msgbox(server.winpid)
        self.assertEqual(again.text, BOX_TEXT)
        self.ui.press(again.hwnd)


if __name__ == "__main__":
    kesrig.main()
