"""Wine tests of the handshake's time bounds: a client that stalls is dropped when its time is up,
and holds back nobody meanwhile; a burst of clients is greeted and answered at once."""

import threading
import time

import kesrig
from kesclient import GREETING, Client, init_user
from waits import wait_for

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

    def test_a_burst_of_63_clients_is_greeted_within_1_s_and_answered_within_2_s(self):
        # 63 clients (every socket one wait holds beside the listener) against 50 slots: the
        # last 13 get "error001". 1 s and 2 s are the operator's bounds; with a backlog of 10 and
        # one connection taken a turn, up to a third of such a burst waited 1 to 16 s.
        server = self.rig.start_ready_server("50")
        count = 63
        results = [None] * count
        start = threading.Barrier(count)

        def client(k):
            start.wait()
            since = time.monotonic()
            c = Client(server.port)
            c.send(init_user(f"B{k}"))
            greeting = c.greeting(timeout=20)
            greeted = time.monotonic() - since
            reply = c.read(8, timeout=20)
            results[k] = (c, greeting, greeted, reply, time.monotonic() - since)

        threads = [threading.Thread(target=client, args=(k,)) for k in range(count)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(60)
        try:
            for k, result in enumerate(results):
                with self.subTest(client=k):
                    self.assertIsNotNone(result, "the client did not finish")
                    _, greeting, greeted, reply, answered = result
                    self.assertEqual(greeting, GREETING)
                    self.assertLess(greeted, 1.0)
                    self.assertEqual(len(reply), 8)
                    self.assertLess(answered, 2.0)
            admitted = sorted(f"B{k}    (CONNECT)" for k, r in enumerate(results)
                              if r is not None and len(r[3]) == 8 and r[3] != b"error001")
            self.assertEqual(len(admitted), 50)
            # Each admitted user is listed (in the order in which they took their slots).
            wait_for(lambda: sorted(self.rig.rows(server)) == admitted, 15, "the 50 rows",
                     seen=lambda: self.rig.rows(server))
        finally:
            for result in results:
                if result is not None:
                    result[0].close()


if __name__ == "__main__":
    kesrig.main()
