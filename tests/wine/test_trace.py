"""Wine test of the latency trace (KES_TRACE): a traced server writes every stage of a "navi"
section's way to the Navigation view, and its counter runs on the harness's CLOCK_MONOTONIC_RAW."""

import os
import threading

import kesrig
import kestrace
from measure_navigation import navi_with_airspeed
from kesids import IDC_NAV_AIRSPEED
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


if __name__ == "__main__":
    kesrig.main()
