"""Measures the four instrument views open at once under Wine, fed by kes-pilot: each stage of a
snapshot's way from the tap's send to its view's last control, from the server's latency trace
(KES_TRACE), and the CPU the server and the wineserver of its prefix use meanwhile. Prints the
figures.

    KES_WIN_BIN=$PWD/build/win/bin KES_PILOT=$PWD/build/native/bin/kes-pilot \
        KES_WINE_TEMPLATE=$PWD/build/native/tests/wine/prefix-template \
        python3 -B tests/wine/measure_views.py [--samples N] [--loaded] [--smoke]

The pilot's sections go through the tap of test_views, which stamps a count into the field behind
the control each view sets last, so that every snapshot changes that control, and notes
CLOCK_MONOTONIC_RAW just before it forwards each. --loaded adds 62 pilots, and all 63 record their
counter every 10 ms (registered through the recorder window, as measure_scale does), so that the
connection thread also frames 6,300 samples a second. The CPU, divided by the snapshots handled
meanwhile, gives the server's own cost of one. Not a test: the figures depend on the machine and
its load.
"""

import struct
import time

import kesids as ids
import kesrig
import kestrace
import measure_navigation
import measure_scale
from relay import BODY_SIZES
from test_views import ELECTRICS, GPS, NAVIGATION, RADIO, SectionTap, gps_texts, i32, on_off
from waits import wait_for

LOADED_PILOTS = 63
SMOKE_LOADED_PILOTS = 3
# The tapped pilot records too: TICK18, a 4-byte sample.
TAPPED_SIZES = {**BODY_SIZES, b"regs": 0, b"rege": 0, b"regd": 4}

# Per view: its answer's tag, the control it sets last, how the tap stamps count n into the field
# behind it, and the text that control then shows.
MARKERS = {
    GPS: (b"gpsd", ids.IDC_GPS_MAG_VAR,
          lambda b, n: b[:32] + struct.pack("<d", n / 1000.0) + b[40:],
          lambda b: gps_texts(b)[ids.IDC_GPS_MAG_VAR]),  # "Mag Var:"
    RADIO: (b"radi", ids.IDC_RADIO_ADF_SOUND,
            lambda b, n: b[:284] + struct.pack("<i", n % 2) + b[288:],
            lambda b: on_off(i32(b, 284))),  # ADF "Sound:"
    ELECTRICS: (b"elec", ids.IDC_ELEC_CIRCUIT_MARKER,
                lambda b, n: b[:212] + struct.pack("<i", n % 2),
                lambda b: on_off(i32(b, 212))),
    NAVIGATION: (b"navi", ids.IDC_NAV_RELIABILITY_SENSE,
                 lambda b, n: b[:416] + struct.pack("<H", n % 1000) + b[418:],
                 lambda b: "%3d" % struct.unpack_from("<H", b, 416)[0]),  # "Reliability sense:"
}


class Measure(measure_navigation.Measure):
    def __init__(self, rig, smoke=False):
        super().__init__(rig, smoke)
        self.counts = {}  # snapshots of each tag stamped so far
        self.sends = []  # (tag, harness_ns) of each stamped snapshot, as the tap sends it

    def stamp(self, tag, body):
        for marker_tag, _, put, _ in MARKERS.values():
            if tag == marker_tag:
                self.counts[tag] = self.counts.get(tag, 0) + 1
                self.sends.append((tag, kestrace.harness_ns()))  # the relay sends it next
                return put(body, self.counts[tag])
        return body

    def delay(self, view, hwnd, tap):
        """Seconds from the view's next snapshot leaving the tap to its last control showing it,
        as seen through the driver; None when the sample was overtaken by the one after. (The
        soak's figure under load; the stage table comes from the trace.)"""
        tag, control, _, shown = MARKERS[view]
        before = len(tap.forwarded(tag))
        end = time.monotonic() + 5
        while time.monotonic() < end:
            text = self.ui.text(hwnd, control)
            seen = time.monotonic()
            forwarded = tap.forwarded(tag)
            if len(forwarded) > before + 1:
                return None
            if len(forwarded) > before and text == shown(forwarded[before][1]):
                return seen - forwarded[before][0]
        raise AssertionError(f"the {view[1]} view did not show its snapshot within 5 s")

    def load(self, server, pilots):
        """All `pilots` (the tapped one at row 0 and pilots - 1 more) recording every 10 ms."""
        scale = measure_scale.Measure(self.rig, self.smoke)
        scale.start_recording(server, 0)
        scale.add_pilots(server, "B", pilots - 1, pilots)

    def run(self, samples, loaded=False):
        kestrace.traced(self.rig)
        server = self.rig.start_ready_server(str(measure_scale.SLOTS))
        pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
        tap = SectionTap(server.port, TAPPED_SIZES)
        tap.stamp = self.stamp
        pilot = self.rig.start_pilot(server, "ALPHA", "--port", tap.port)
        pilots = 1
        try:
            self.rig.wait_rows(server, ["ALPHA    (CONNECT)"])
            if loaded:
                pilots = SMOKE_LOADED_PILOTS if self.smoke else LOADED_PILOTS
                self.load(server, pilots)
            self.rig.select_row(server, 0)
            panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
            for v in MARKERS:
                self.rig.open_dialog(panel, v[0], v[1])
            tags = [marker[0] for marker in MARKERS.values()]
            base = dict(self.counts)
            wait_for(lambda: all(self.counts.get(t, 0) - base.get(t, 0) >= samples for t in tags),
                     samples / 2 + 20, f"{samples} snapshots of each view")
            sections = sum(len(tap.forwarded(tag)) for tag in tags)
            polled = measure_navigation.wine_cpu(server, pid, self.cpu_seconds)
            sections = sum(len(tap.forwarded(tag)) for tag in tags) - sections
            trace = measure_navigation.trace_of(server, 4 * samples)
        finally:
            pilot.finish()
            tap.close()

        recording = f", {pilots} pilots recording every 10 ms" if loaded else ""
        print(f"trace: {kestrace.summary(trace)}; four views on one pilot{recording}:")
        print("\n".join(kestrace.stage_table(trace, harness_sends=list(self.sends),
                                              per_view=True)))
        seconds = self.cpu_seconds
        snapshots = max(1, sections)
        print(f"CPU, four views polled{recording}: {measure_navigation.cpu_text(polled)}"
              f" over {seconds:.0f} s")
        if not loaded:
            print(f"  a snapshot: server {polled[0] * seconds / snapshots * 1000:5.2f} ms,"
                  f" wineserver {polled[1] * seconds / snapshots * 1000:5.2f} ms, both"
                  f" {sum(polled) * seconds / snapshots * 1000:5.2f} ms ({sections} snapshots)")


def main():
    measure_navigation.run_measure(
        Measure, "Views", __doc__.split("\n")[0],
        flags=[("--loaded", "63 pilots recording every 10 ms, the four views' pilot among them")])


if __name__ == "__main__":
    main()
