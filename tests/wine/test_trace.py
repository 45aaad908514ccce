"""Wine test of the latency trace (KES_TRACE): a traced server writes every stage of a "navi"
section's way to the Navigation view, and its counter runs on the harness's CLOCK_MONOTONIC_RAW;
a trace into a FIFO nobody reads does not hold up File > Close."""

import os
import threading
import time

import kesrig
import kestrace
from measure_navigation import navi_with_airspeed
from kesids import IDC_NAV_AIRSPEED
from kesrig import CMD_FILE_CLOSE
from waits import wait_for

SECTIONS = 4  # answers that reach the view


class TraceTest(kesrig.KesTestCase):
    def test_a_traced_navigation_view_writes_every_stage_on_the_harness_clock(self):
        kestrace.traced(self.rig)
        server = self.rig.start_ready_server("4")
        client, _ = self.rig.admit(server, "ABC")
        self.rig.wait_rows(server, ["ABC    (CONNECT)"])
        lock = threading.Lock()
        sends = []  # the harness's stamp just before each answer goes out

        def answer(tag):
            if tag != b"navi":
                return None
            with lock:
                section = navi_with_airspeed(float(len(sends) + 1))
                sends.append(kestrace.harness_ns())
            return section

        self.rig.respond(client, answer)
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        view = self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")
        wait_for(lambda: len(sends) >= SECTIONS, 5, f"{SECTIONS} answers")
        wait_for(lambda: self.ui.text(view, IDC_NAV_AIRSPEED) != "0.00 Kts", 5, "an airspeed")

        path = os.path.join(server.run_dir, kestrace.FILE_NAME)
        trace = kestrace.read(path, lambda t: len(t.sections([b"navi"], 0, kestrace.VIEW_DONE))
                              >= SECTIONS)
        kestrace.check_complete(trace, path)
        self.assertEqual(trace.dropped, 0)
        self.assertEqual(trace.frequency, 10_000_000)  # Wine's counter: 100 ns ticks

        navi = trace.sections([b"navi"], 0)
        stages = [kestrace.RECEIVED, kestrace.FRAMED, kestrace.STORED, kestrace.PORT_ENTERED,
                  kestrace.VIEW_ENTERED, kestrace.VIEW_FORMATTED, kestrace.VIEW_DONE]
        for chain in navi[:SECTIONS]:
            counters = [chain[s] for s in stages]
            self.assertEqual(counters, sorted(counters), "the stages in their order")
        # Every answer was asked for in a traced cycle, sent before it came.
        requests = [at for c in trace.cycles(0) for tag, at in c["sends"] if tag == b"navi"]
        for request, chain in zip(requests, navi):
            self.assertLess(request, chain[kestrace.RECEIVED])
        # The harness's stamp just before a send comes before the server's receive of it, and
        # not long before (a bound for a loaded machine: the receive follows within a second).
        with lock:
            stamps = list(sends)
        for stamp, chain in list(zip(stamps, navi))[:SECTIONS]:
            waited = trace.ns(chain[kestrace.RECEIVED]) - stamp
            self.assertGreater(waited, 0)
            self.assertLess(waited, 1e9)

    def test_a_fifo_nobody_reads_does_not_hold_up_file_close(self):
        fifo = os.path.join(self.rig.run_dir, "trace.fifo")
        os.mkfifo(fifo)
        # The reader end is open, so the server's open returns, and nobody reads it.
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            kestrace.traced(self.rig, "trace.fifo")
            server = self.rig.start_ready_server("4")
            client, _ = self.rig.admit(server, "ABC")
            self.rig.wait_rows(server, ["ABC    (CONNECT)"])
            # Sections far beyond what the pipe holds (three records of 24 bytes each): the
            # trace writer is held in its write.
            client.send(navi_with_airspeed(100.0) * 3000)
            time.sleep(1)
            self.assertTrue(server.running())
            closed = time.monotonic()
            self.ui.command(server.main, CMD_FILE_CLOSE)
            self.assertEqual(server.exit_code(timeout=10), 0)
            self.assertLess(time.monotonic() - closed, 5, "File > Close waited for the pipe")
        finally:
            os.close(reader)


if __name__ == "__main__":
    kesrig.main()
