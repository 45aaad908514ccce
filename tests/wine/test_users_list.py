"""Wine tests of the users list: the rows of admitted, refused, dropped and resumed clients."""

import time

import kesrig
from kesclient import init_user, resume


def row(callsign, connected=True):
    return f"{callsign}    ({'CONNECT' if connected else 'DISCONNECT'})"


class UsersListTest(kesrig.KesTestCase):
    def refused(self, server, message, reply):
        """Sends message on a new greeted connection: reply must come, then the close."""
        client = self.rig.greeted(server)
        client.send(message)
        self.assertEqual(client.read(max(len(reply), 1), timeout=5 if reply else 2), reply)
        self.assertTrue(client.closed_within(5), f"{message[:8]!r} left the connection open")

    def test_admission_refusals_drop_and_resume(self):
        server = self.rig.start_ready_server("3")
        abc, abc_key = self.rig.admit(server, "ABC")
        self.rig.wait_rows(server, [row("ABC")])

        # Refused clients leave no row.
        for name, message, reply in [
            ("duplicate call-sign", init_user("ABC"), b"error003"),
            ("neither INITUSER nor RESUME", b"X" * 160, b""),
            ("I but not INITUSER", b"INITUSEX" + init_user("ZZZ")[8:], b""),
        ]:
            with self.subTest(name):
                self.refused(server, message, reply)
                self.assertEqual(self.rig.rows(server), [row("ABC")])

        # A dropped client stays listed, disconnected; its call-sign stays taken.
        abc.close()
        self.rig.wait_rows(server, [row("ABC", False)])
        self.refused(server, init_user("ABC"), b"error003")

        self.rig.admit(server, "DEF")
        self.rig.admit(server, "GHI")
        self.rig.wait_rows(server, [row("ABC", False), row("DEF"), row("GHI")])
        with self.subTest("fourth user with three slots"):
            self.refused(server, init_user("JKL"), b"error001")
            self.assertEqual(self.rig.rows(server), [row("ABC", False), row("DEF"), row("GHI")])

        wrong = bytes(b ^ 0xFF for b in abc_key[:4]) + abc_key[4:]
        for name, message in [("wrong first key word", resume(wrong, "ABC")),
                              ("wrong second key word", resume(abc_key[:4] + wrong[:4], "ABC")),
                              ("unknown call-sign", resume(abc_key, "XYZ"))]:
            with self.subTest(name):
                self.refused(server, message, b"resume_err")
                self.assertEqual(self.rig.rows(server)[0], row("ABC", False))

        back = self.rig.greeted(server)
        back.send(resume(abc_key, "ABC"))
        self.assertEqual(back.read(10), b"resume_okk")
        self.rig.wait_rows(server, [row("ABC"), row("DEF"), row("GHI")])
        self.assertFalse(back.closed_within(0.5))
        self.assertTrue(server.running())

    def test_inituser_in_small_pieces_is_admitted(self):
        server = self.rig.start_ready_server("2")
        client = self.rig.greeted(server)
        message = init_user("SLOW")
        # Short pauses so that the pieces arrive apart.
        for start in range(0, len(message), 40):
            client.send(message[start:start + 40])
            time.sleep(0.1)
        self.assertEqual(len(client.read(8)), 8)
        self.rig.wait_rows(server, [row("SLOW")])


if __name__ == "__main__":
    kesrig.main()
