"""Measures the Navigation view under Wine: each stage of a "navi" section's way from the
harness's send to the view's last control, from the server's latency trace (KES_TRACE), and the
CPU the server and the wineserver of its prefix use idle and while one user is polled. Prints the
figures.

    KES_WIN_BIN=$PWD/build/win/bin KES_WINE_TEMPLATE=$PWD/build/native/tests/wine/prefix-template \
        python3 -B tests/wine/measure_navigation.py [--samples N] [--smoke]

A raw client answers every "navi" request with a section whose airspeed is one more than the last
(so the view sets one control a snapshot), stamping CLOCK_MONOTONIC_RAW just before it sends.
Not a test: the figures depend on the machine and its load. --smoke makes every part tiny (a few
samples, a second of CPU), to prove in seconds that the measurement and the trace still run: it
fails when the trace lacks a stage.
"""

import argparse
import os
import struct
import sys
import threading

import kesrig
import kestrace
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


def trace_of(server, shown, timeout=10):
    """The server's trace once `shown` sections have reached their view's last control; fails
    when a stage is missing."""
    path = os.path.join(server.run_dir, kestrace.FILE_NAME)
    trace = kestrace.read(path, lambda t: len(t.sections(kestrace.VIEW_TAGS, None,
                                                         kestrace.VIEW_DONE)) >= shown, timeout)
    kestrace.check_complete(trace, path)
    return trace


class Measure:
    def __init__(self, rig, smoke=False):
        self.rig = rig
        self.ui = rig.driver
        self.smoke = smoke
        self.cpu_seconds = SMOKE_CPU_SECONDS if smoke else CPU_SECONDS

    def start_class(self, pilots):
        """A server of pilots + 1 slots and kes-pilot flying `pilots` pilots, all in the users
        list: the server and the pid of its KES-Server.exe process."""
        rig = self.rig
        server = rig.start_ready_server(str(pilots + 1))
        pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
        rig.start_pilot(server, "KES", "--pilots", pilots)
        wait_for(lambda: len(rig.rows(server)) == pilots, 60, f"{pilots} users in the list")
        return server, pid

    def run(self, samples):
        kestrace.traced(self.rig)
        server = self.rig.start_ready_server("4")
        pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
        print(f"server: wine launcher pid {server.proc.pid}, KES-Server.exe pid {pid}")

        idle = wine_cpu(server, pid, self.cpu_seconds)

        client, _ = self.rig.admit(server, "ABC")
        self.rig.wait_rows(server, ["ABC    (CONNECT)"])
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        view = self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")

        # Every answer a new airspeed; (tag, stamp) of each send, stamped just before it.
        lock = threading.Lock()
        sends = []

        def answer(tag):
            if tag != b"navi":
                return None
            with lock:
                section = navi_with_airspeed(float(len(sends) + 1))
                sends.append((b"navi", kestrace.harness_ns()))
            return section

        self.rig.respond(client, answer)
        wait_for(lambda: len(sends) >= samples, samples / 2 + 10, f"{samples} answers")
        shown = self.ui.text(view, AIRSPEED)
        if not shown.endswith(" Kts") or float(shown.split()[0]) < 1:
            raise AssertionError(f"the view shows {shown!r} after {len(sends)} answers")

        polled = wine_cpu(server, pid, self.cpu_seconds)
        trace = trace_of(server, samples)
        with lock:
            stamps = list(sends)

        print(f"trace: {kestrace.summary(trace)}; one Navigation view, {samples}+ snapshots:")
        print("\n".join(kestrace.stage_table(trace, harness_sends=stamps)))
        print(f"CPU, no user:                {cpu_text(idle)} over {self.cpu_seconds:.0f} s")
        print(f"CPU, one user polled (navi): {cpu_text(polled)} over {self.cpu_seconds:.0f} s")


def run_measure(measure_class, name, description, samples=200, flags=()):
    """The command line of a measurement (--samples, unless samples is None, for one that takes
    no number of samples; --smoke; each (flag, help) of flags, passed to run), one rig, a
    screenshot when it fails."""
    parser = argparse.ArgumentParser(description=description)
    if samples is not None:
        parser.add_argument("--samples", type=int, default=samples)
    for flag, text in flags:
        parser.add_argument(flag, action="store_true", help=text)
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
