"""Wine tests of the handshake's time bound: a client that stalls is dropped when its time is up,
and holds back nobody meanwhile."""

import time

import kesrig
from kesclient import GREETING, init_user

# The server gives a new connection 3 s for its first message; allow for a slow machine.
SHORTEST, LONGEST = 2.0, 8.0


class HandshakeBoundTest(kesrig.KesTestCase):
    def test_stalled_clients_are_dropped_and_others_admitted(self):
        server = self.rig.start_ready_server("4")
        for name, first_bytes in [("silent", b""), ("ten bytes", b"INITUSER\0\0")]:
            with self.subTest(name):
                stalled = self.rig.greeted(server)
                stalled.send(first_bytes)
                since = time.monotonic()
                # The next client is greeted and admitted while the stalled one still waits.
                waiting = self.rig.connect(server)
                self.assertEqual(waiting.greeting(timeout=SHORTEST), GREETING)
                waiting.send(init_user(f"OK{len(name)}"))
                self.assertEqual(len(waiting.read(8, timeout=SHORTEST)), 8)
                self.assertLess(time.monotonic() - since, SHORTEST)
                self.assertTrue(stalled.closed_within(LONGEST), "the stalled client stayed")
                self.assertGreaterEqual(time.monotonic() - since, SHORTEST)

        self.rig.wait_rows(server, ["OK6    (CONNECT)", "OK9    (CONNECT)"])
        self.rig.admit(server, "LAST")
        self.rig.wait_rows(server, ["OK6    (CONNECT)", "OK9    (CONNECT)", "LAST    (CONNECT)"])


if __name__ == "__main__":
    kesrig.main()
