"""Measures the Navigation view under Wine: the delay from a "navi" section to its text on screen,
and the CPU the server and the wineserver of its prefix use idle and while one user is polled.
Prints the figures.

    KES_WIN_BIN=$PWD/build/win/bin KES_WINE_TEMPLATE=$PWD/build/native/tests/wine/prefix-template \
        python3 -B tests/wine/measure_navigation.py [--samples N] [--smoke]

Not a test: the figures depend on the machine and its load. --smoke makes every part tiny (a few
samples, a second of CPU), to prove in seconds that the measurement still runs.
"""

import argparse
import statistics
import struct
import sys
import threading
import time

import kesrig
from kesids import IDC_NAV_AIRSPEED, kNavBodySize
from waits import wait_for

AIRSPEED = IDC_NAV_AIRSPEED  # "%4.2f Kts" of the double at offset 48
CPU_SECONDS = 10.0
SMOKE_SAMPLES = 3
SMOKE_CPU_SECONDS = 1.0


def navi_with_airspeed(value):
    body = bytearray(kNavBodySize)
    struct.pack_into("<d", body, 48, value)
    return b"navi" + bytes(body)


def summary(values):
    ordered = sorted(values)
    p90 = ordered[min(len(ordered) - 1, int(round(0.9 * (len(ordered) - 1))))]
    return (f"median {statistics.median(ordered) * 1000:7.2f} ms   p90 {p90 * 1000:7.2f} ms"
            f"   max {ordered[-1] * 1000:7.2f} ms   (n={len(ordered)})")


def wine_cpu(server, pid, seconds):
    """(KES-Server.exe, the wineserver of the test's prefix): each one's share of one core over
    the same seconds. Every Wine call that needs the wineserver costs CPU there, so a server
    figure without it leaves out part of what the server costs."""
    wineserver = wait_for(server.wineserver_pid, 10, "the wineserver of the test's prefix")
    return tuple(kesrig.cpu_shares([pid, wineserver], seconds))


def cpu_text(shares):
    server, wineserver = shares
    return (f"server {server * 100:6.2f} %, wineserver {wineserver * 100:6.2f} %,"
            f" both {(server + wineserver) * 100:6.2f} % of one core")


class Measure:
    def __init__(self, rig, smoke=False):
        self.rig = rig
        self.ui = rig.driver
        self.smoke = smoke
        self.cpu_seconds = SMOKE_CPU_SECONDS if smoke else CPU_SECONDS

    def run(self, samples):
        server = self.rig.start_ready_server("4")
        pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
        print(f"server: wine launcher pid {server.proc.pid}, KES-Server.exe pid {pid}")

        idle = wine_cpu(server, pid, self.cpu_seconds)

        client, _ = self.rig.admit(server, "ABC")
        self.rig.wait_rows(server, ["ABC    (CONNECT)"])
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        view = self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")

        # The answer to each request is the section in `pending` (sent once), else the last one.
        lock = threading.Lock()
        state = {"pending": None, "last": navi_with_airspeed(0.0), "sent_at": None}

        def answer(tag):
            if tag != b"navi":
                return None
            with lock:
                if state["pending"] is not None:
                    state["last"], state["pending"] = state["pending"], None
                    state["sent_at"] = time.monotonic()
                return state["last"]

        self.rig.respond(client, answer)
        wait_for(lambda: self.ui.text(view, AIRSPEED) == "0.00 Kts", 5, "the first snapshot")

        # The driver's own round trip: one `text` command.
        round_trips = []
        for _ in range(samples):
            start = time.monotonic()
            self.ui.text(view, AIRSPEED)
            round_trips.append(time.monotonic() - start)

        delays = []
        for n in range(1, samples + 1):
            expected = f"{float(n):4.2f} Kts"
            with lock:
                state["pending"], state["sent_at"] = navi_with_airspeed(float(n)), None
            end = time.monotonic() + 5
            while True:
                text = self.ui.text(view, AIRSPEED)
                seen = time.monotonic()
                if text == expected:
                    break
                if seen > end:
                    raise AssertionError(f"sample {n}: the view still shows {text!r}")
            with lock:
                delays.append(seen - state["sent_at"])

        polled = wine_cpu(server, pid, self.cpu_seconds)

        print(f'"navi" section sent -> text seen through the driver: {summary(delays)}')
        print(f"driver round trip of one `text` command:              {summary(round_trips)}")
        print(f"CPU, no user:                {cpu_text(idle)} over {self.cpu_seconds:.0f} s")
        print(f"CPU, one user polled (navi): {cpu_text(polled)} over {self.cpu_seconds:.0f} s")


def run_measure(measure_class, name, description, samples=50):
    """The command line of a measurement (--samples, unless samples is None, for one that takes
    no number of samples; --smoke), one rig, a screenshot when it fails."""
    parser = argparse.ArgumentParser(description=description)
    if samples is not None:
        parser.add_argument("--samples", type=int, default=samples)
    parser.add_argument("--smoke", action="store_true",
                        help="every part tiny: proves in seconds that the measurement runs")
    args = vars(parser.parse_args())
    smoke = args.pop("smoke")
    if smoke and samples is not None:
        args["samples"] = min(args["samples"], SMOKE_SAMPLES)
    rig = kesrig.Rig(f"measure.{name}.measure")
    try:
        measure_class(rig, smoke).run(**args)
    except BaseException:
        shot = rig.save_evidence()
        print(f"screenshot: {shot}", file=sys.stderr)
        raise
    finally:
        rig.close()


def main():
    run_measure(Measure, "Navigation", __doc__.split("\n")[0])


if __name__ == "__main__":
    main()
