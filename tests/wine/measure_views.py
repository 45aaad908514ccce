"""Measures the four instrument views open at once under Wine, fed by kes-pilot: for each view the
delay from its snapshot reaching the server to its last control showing it, and the CPU the
server and the wineserver of its prefix use meanwhile. Prints the figures.

    KES_WIN_BIN=$PWD/build/win/bin KES_PILOT=$PWD/build/native/bin/kes-pilot \
        KES_WINE_TEMPLATE=$PWD/build/native/tests/wine/prefix-template \
        python3 -B tests/wine/measure_views.py [--samples N] [--smoke]

The pilot's sections go through the tap of test_views, which stamps a count into the field behind
the control each view sets last, so that every snapshot changes that control. The delays include
one read of the driver (its round trip is printed too); the CPU, divided by the snapshots handled
meanwhile, gives the server's own cost of one. Not a test: the figures depend on the machine and
its load.
"""

import struct
import time

import kesids as ids
import kesrig
import measure_navigation
from measure_navigation import summary
from test_views import ELECTRICS, GPS, NAVIGATION, RADIO, SectionTap, gps_texts, i32, on_off
from waits import wait_for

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
    def stamp(self, tag, body):
        for marker_tag, _, put, _ in MARKERS.values():
            if tag == marker_tag:
                self.counts[tag] = self.counts.get(tag, 0) + 1
                return put(body, self.counts[tag])
        return body

    def delay(self, view, hwnd, tap):
        """Seconds from the view's next snapshot leaving the tap to its last control showing it,
        as seen through the driver; None when the sample was overtaken by the one after."""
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

    def run(self, samples):
        server = self.rig.start_ready_server("4")
        pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
        tap = SectionTap(server.port)
        self.counts = {}
        tap.stamp = self.stamp
        pilot = self.rig.start_pilot(server, "ALPHA", "--port", tap.port)
        try:
            self.rig.wait_rows(server, ["ALPHA    (CONNECT)"])
            self.rig.select_row(server, 0)
            panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
            views = {v: self.rig.open_dialog(panel, v[0], v[1]) for v in MARKERS}
            time.sleep(1.0)

            delays = {v: [] for v in MARKERS}
            while min(len(d) for d in delays.values()) < samples:
                for view, hwnd in views.items():
                    d = self.delay(view, hwnd, tap)
                    if d is not None:
                        delays[view].append(d)
            round_trips = []
            for _ in range(samples):
                start = time.monotonic()
                self.ui.text(views[NAVIGATION], MARKERS[NAVIGATION][1])
                round_trips.append(time.monotonic() - start)
            tags = [marker[0] for marker in MARKERS.values()]
            sections = sum(len(tap.forwarded(tag)) for tag in tags)
            polled = measure_navigation.wine_cpu(server, pid, self.cpu_seconds)
            sections = sum(len(tap.forwarded(tag)) for tag in tags) - sections
        finally:
            pilot.finish()
            tap.close()

        print("four views open on one pilot; snapshot reaches the server -> its view's last"
              " control shows it, through the driver:")
        for view, d in delays.items():
            print(f"  {view[1]:<11} {summary(d)}")
        print(f"  all views   {summary([x for d in delays.values() for x in d])}")
        print(f"driver round trip of one `text` command: {summary(round_trips)}")
        seconds = self.cpu_seconds
        snapshots = max(1, sections)
        print(f"CPU, four views polled: {measure_navigation.cpu_text(polled)} over {seconds:.0f} s")
        print(f"  a snapshot: server {polled[0] * seconds / snapshots * 1000:5.2f} ms, wineserver"
              f" {polled[1] * seconds / snapshots * 1000:5.2f} ms, both"
              f" {sum(polled) * seconds / snapshots * 1000:5.2f} ms ({sections} snapshots)")


def main():
    measure_navigation.run_measure(Measure, "Views", __doc__.split("\n")[0])


if __name__ == "__main__":
    main()
