"""Measures the server's CPU per recorded sample under Wine at 1, 8, 32 and 63 pilots, each
recording its counter every 10 ms: the CPU of KES-Server.exe, of the wineserver of its prefix
and of both, beside a plain native loop (plain_loop: poll, recv, one write a line) fed the same
kind of stream from as many sockets, in the same run. Prints a Markdown table.

    KES_WIN_BIN=$PWD/build/win/bin KES_PILOT=$PWD/build/native/bin/kes-pilot \\
        KES_WINE_TEMPLATE=$PWD/build/native/tests/wine/prefix-template \\
        python3 -B tests/wine/measure_scale.py [--smoke] [--trace]

The pilots come in groups on one server (63 slots); after each group's recordings are registered
through the recorder window, the CPU of both processes and the lines the server wrote are read
over the same seconds. Then plain_loop takes as many connections from a feeder in this script
that sends a "regd" sample on each every 10 ms, and its CPU and lines are read the same way.

--trace runs Wine with WINEDEBUG=+server (the wineserver prints every request) with 8 pilots
recording for a few seconds, and counts the requests of the server's connection thread by kind,
per turn of its loop. Not a test: the figures depend on the machine and its load. --smoke flies
1 and 3 pilots for a second each, to prove in seconds that the measurement still runs.
"""

import argparse
import collections
import glob
import os
import re
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

import kesids as ids
import kesrig
import winehost
from waits import wait_for

STEPS = [1, 8, 32, 63]
SMOKE_STEPS = [1, 3]
SLOTS = 63
CPU_SECONDS = 10.0
SMOKE_CPU_SECONDS = 1.0
SETTLE_SECONDS = 2.0
TRACE_PILOTS = 8
TRACE_SECONDS = 3.0
RECORDED = 100 * 600  # samples a recording asks for: 10 minutes, more than a run lasts
PERIOD = 0.010  # a sample every 10 ms

# The recorder window (dialog 109), as in the soak: TICK18 as B, the delay, Fix number, Register.
FLIGHT_RECORDER = ids.IDC_UM_FLIGHT_RECORDER
RECORDING = "REGISTERING THE FLIGHT"


def lines_in(paths):
    count = 0
    for path in paths:
        try:
            with open(path, "rb") as f:
                count += f.read().count(b"\n")
        except OSError:
            pass
    return count


def run_seconds(pid):
    """The time pid's threads have run on a CPU, in seconds, to the nanosecond (the sum of
    /proc/PID/task/*/schedstat): utime and stime count in 10 ms ticks, too coarse for one
    pilot's few milliseconds a second."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (OSError, IndexError, ValueError):
            continue  # a thread that ended meanwhile
    return total / 1e9


def window(pids, paths, seconds):
    """Reads the CPU seconds of each of pids and the lines in paths over the same seconds:
    ([CPU seconds of each], lines written, elapsed seconds)."""
    lines0, cpu0, t0 = lines_in(paths), [run_seconds(p) for p in pids], time.monotonic()
    time.sleep(seconds)
    cpu1, t1, lines1 = [run_seconds(p) for p in pids], time.monotonic(), lines_in(paths)
    return [b - a for a, b in zip(cpu0, cpu1)], lines1 - lines0, t1 - t0


class Feeder(threading.Thread):
    """count connections to port, a "regd" sample of a counter on each every 10 ms, one send a
    sample, as a pilot sends them; the connections' sends are spread evenly over the 10 ms, as
    pilots flying on their own clocks do (so the loop does not find them all ready at once). A
    send later than one period is not made up."""

    def __init__(self, port, count):
        super().__init__(daemon=True)
        self.sockets = []
        for _ in range(count):
            s = wait_for(lambda: self._connect(port), 10, f"plain_loop listening on {port}")
            self.sockets.append(s)
        self.running = True

    @staticmethod
    def _connect(port):
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=1)
        except OSError:
            return None

    def run(self):
        counter, due = 0, time.monotonic()
        step = PERIOD / len(self.sockets)
        while self.running:
            section = b"regd" + struct.pack("<i", counter)
            for s in self.sockets:
                time.sleep(max(0.0, due - time.monotonic()))
                s.sendall(section)
                due = max(due + step, time.monotonic() - PERIOD)
            counter += 1

    def stop(self):
        self.running = False
        self.join(10)
        for s in self.sockets:
            s.close()


def plain_loop_program():
    path = os.path.join(os.path.dirname(kesrig.pilot_program()), "plain_loop")
    if not os.path.isfile(path):
        raise RuntimeError(f"{path} is missing: build it with `make native`")
    return path


def plain_loop(count, seconds):
    """(CPU seconds, samples written, elapsed) of plain_loop fed by count connections."""
    folder = tempfile.mkdtemp(prefix="kes-plain-loop-")
    port = kesrig.free_port()
    proc = subprocess.Popen([plain_loop_program(), str(port), str(count), folder],
                            stdout=subprocess.PIPE, start_new_session=True)
    feeder = None
    try:
        feeder = Feeder(port, count)
        feeder.start()
        time.sleep(SETTLE_SECONDS if seconds > SMOKE_CPU_SECONDS else 0.2)
        paths = [os.path.join(folder, f"link{k}.log") for k in range(count)]
        cpu, lines, elapsed = window([proc.pid], paths, seconds)
        feeder.stop()
        out, _ = proc.communicate(timeout=10)
        if proc.returncode != 0 or not out.strip().isdigit():
            raise AssertionError(f"plain_loop ended with {proc.returncode}, printing {out!r}")
        return cpu[0], lines, elapsed
    finally:
        if feeder is not None and feeder.running:
            feeder.stop()
        kesrig.kill_process(proc)
        for path in glob.glob(os.path.join(folder, "*")):
            os.remove(path)
        os.rmdir(folder)


class Measure:
    def __init__(self, rig, smoke=False):
        self.rig = rig
        self.ui = rig.driver
        self.smoke = smoke
        self.trace_copy = None

    def start_recording(self, server, row):
        self.rig.select_row(server, row)
        panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        recorder = self.rig.open_dialog(panel, FLIGHT_RECORDER, "Flight recorder on file")
        self.ui.select(recorder, ids.IDC_FR_VAR_LIST, 0)  # TICK18
        self.ui.click(recorder, ids.IDC_FR_ADD_B)
        self.ui.set_text(recorder, ids.IDC_FR_DELAY, "10")
        self.ui.set_text(recorder, ids.IDC_FR_MEASURE, str(RECORDED))
        self.ui.click(recorder, ids.IDC_FR_REGISTER)
        status = self.ui.text(recorder, ids.IDC_FR_STATUS)
        if status != RECORDING:
            raise AssertionError(f"row {row}: the recorder shows {status!r} after Register")
        self.ui.command(panel, kesrig.CLOSE)
        self.rig.wait_gone(panel)

    def logs(self, server):
        return glob.glob(os.path.join(server.run_dir, "UserData", "*", "Regflt"))

    def add_pilots(self, server, group, count, total):
        """Starts count more pilots (callsigns of the letter group) and registers their
        recordings; total is the number flying afterwards."""
        self.rig.start_pilot(server, group, "--pilots", count, "--counting-tick")
        wait_for(lambda: len(self.rig.rows(server)) == total, 90, f"{total} users in the list")
        for row in range(total - count, total):
            self.start_recording(server, row)
        wait_for(lambda: len(self.logs(server)) == total, 30, f"{total} flight logs")

    def run(self, trace=False):
        if trace:
            return self.trace()
        steps = SMOKE_STEPS if self.smoke else STEPS
        seconds = SMOKE_CPU_SECONDS if self.smoke else CPU_SECONDS
        server = self.rig.start_ready_server(str(SLOTS))
        pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
        wineserver = wait_for(server.wineserver_pid, 10, "the wineserver of the test's prefix")
        print(f"KES-Server.exe pid {pid}, its prefix's wineserver pid {wineserver}")
        rows, flying = [], 0
        for group, count in zip("ABCD", steps):
            self.add_pilots(server, group, count - flying, count)
            flying = count
            time.sleep(SETTLE_SECONDS if not self.smoke else 0.2)
            cpu, samples, elapsed = window([pid, wineserver], self.logs(server), seconds)
            loop_cpu, loop_samples, loop_elapsed = plain_loop(count, seconds)
            rows.append((count, cpu, samples, elapsed, loop_cpu, loop_samples, loop_elapsed))
            if samples == 0 or loop_samples == 0:
                raise AssertionError(f"{count} pilots: no samples written"
                                     f" (server {samples}, plain_loop {loop_samples})")

        def us(cpu, samples):
            return f"{cpu / samples * 1e6:.1f} µs"

        print(f"CPU per recorded sample, {seconds:.0f} s a step (share of one core in brackets):")
        print("| pilots | samples a second | KES-Server.exe | wineserver | both |"
              " plain_loop | both / plain_loop |")
        print("|---|---|---|---|---|---|---|")
        for count, cpu, samples, elapsed, loop_cpu, loop_samples, loop_elapsed in rows:
            both = sum(cpu)
            print(f"| {count} | {samples / elapsed:.0f} |"
                  f" {us(cpu[0], samples)} ({cpu[0] / elapsed * 100:.1f} %) |"
                  f" {us(cpu[1], samples)} ({cpu[1] / elapsed * 100:.1f} %) |"
                  f" {us(both, samples)} ({both / elapsed * 100:.1f} %) |"
                  f" {us(loop_cpu, loop_samples)} ({loop_cpu / loop_elapsed * 100:.1f} %) |"
                  f" {both / samples / max(loop_cpu / loop_samples, 1e-9):.1f} × |")

    def trace(self):
        """A short run with the wineserver printing every request; the connection thread's
        requests counted by kind, per turn."""
        seconds = SMOKE_CPU_SECONDS if self.smoke else TRACE_SECONDS
        server = self.rig.start_ready_server(str(SLOTS))
        pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
        wineserver = wait_for(server.wineserver_pid, 10, "the wineserver of the test's prefix")
        pilots = 2 if self.smoke else TRACE_PILOTS
        self.add_pilots(server, "T", pilots, pilots)
        time.sleep(1.0)
        trace_log = os.path.join(self.rig.dir, "uidriver.log")
        start = os.path.getsize(trace_log)
        time.sleep(seconds)
        end = os.path.getsize(trace_log)
        with open(trace_log, "rb") as f:
            f.seek(start)
            text = f.read(end - start).decode("latin-1")
        if self.trace_copy:
            with open(self.trace_copy, "w") as f:
                f.write(text)
        print(f"KES-Server.exe pid {pid}, wineserver pid {wineserver}; {pilots} pilots recording,"
              f" {seconds:.0f} s of the wineserver's trace ({len(text)} bytes)")
        summarise_trace(text, pilots * 100 * seconds)


# "0024: select( flags=2, ... )" is a request of thread 0024; "0024: select() = 0 { ... }" its
# reply. An ioctl is named by its code: 00012024 is the poll that Winsock's select() asks for.
REQUEST = re.compile(r"^([0-9a-f]{4,}): ([a-z_0-9]+)\((?!\) =)(?: code=([0-9a-f]{8}))?")
POLL = "ioctl 00012024"
# The wineserver's own lines as it looks at a socket's readiness (not requests).
SOCKET_LOOK = re.compile(r"^(socket 0x[0-9a-f]+ select event|sock_reselect\()")


def summarise_trace(text, samples):
    """The requests (not replies) of each thread, by kind; the thread that asks recv_socket most
    is the connection thread, a turn of its loop one select() (one poll ioctl)."""
    per_thread = collections.defaultdict(collections.Counter)
    looks = 0
    for line in text.splitlines():
        m = REQUEST.match(line)
        if m:
            per_thread[m[1]][m[2] + (f" {m[3]}" if m[3] else "")] += 1
        elif SOCKET_LOOK.match(line):
            looks += 1
    if not per_thread:
        raise AssertionError("no request in the trace: did the wineserver start with +server?")
    connection = max(per_thread, key=lambda t: per_thread[t]["recv_socket"])
    kinds = per_thread[connection]
    turns = max(1, kinds[POLL])
    recvs = max(1, kinds["recv_socket"])
    print(f"connection thread {connection}: {sum(kinds.values())} requests in {turns} turns"
          f" ({sum(kinds.values()) / turns:.2f} a turn), {kinds['recv_socket']} recv calls"
          f" ({kinds['recv_socket'] / turns:.2f} a turn), about {samples:.0f} samples sent;"
          f" the wineserver looked at a socket's readiness {looks} times"
          f" ({looks / turns:.1f} a turn)")
    print("| request | count | per turn | per recv |")
    print("|---|---|---|---|")
    for kind, n in kinds.most_common():
        print(f"| {kind} | {n} | {n / turns:.2f} | {n / recvs:.2f} |")
    others = sorted(((sum(c.values()), t) for t, c in per_thread.items() if t != connection),
                    reverse=True)[:5]
    print("the busiest other threads (all processes of the prefix): " +
          ", ".join(f"{t} {n} ({', '.join(f'{k} {v}' for k, v in per_thread[t].most_common(3))})"
                    for n, t in others))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--smoke", action="store_true",
                        help="every part tiny: proves in seconds that the measurement runs")
    parser.add_argument("--trace", action="store_true",
                        help="count the connection thread's wineserver requests per turn")
    parser.add_argument("--trace-copy", metavar="FILE",
                        help="with --trace: also keep the trace's lines read in FILE")
    args = parser.parse_args()
    if args.trace:
        # The wineserver traces requests when the first Wine process of the prefix (the UI
        # driver, started by the rig) starts it with +server.
        plain_env = winehost.wine_env

        def traced_env(prefix, display=None):
            return dict(plain_env(prefix, display), WINEDEBUG="+server")

        winehost.wine_env = traced_env
    rig = kesrig.Rig("measure.Scale.measure")
    try:
        measure = Measure(rig, args.smoke)
        measure.trace_copy = args.trace_copy
        measure.run(trace=args.trace)
    except BaseException:
        shot = rig.save_evidence()
        print(f"screenshot: {shot}", file=sys.stderr)
        raise
    finally:
        rig.close()


if __name__ == "__main__":
    main()
