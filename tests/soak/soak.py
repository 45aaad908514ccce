"""The soak run behind `make soak`: the real KES-Server.exe under Wine with many kes-pilots, in
bounded phases, each with its aims. Prints a summary, writes it into docs/performance.md between
its markers, and exits 1 when a figure misses its aim.

    KES_WIN_BIN=... KES_PILOT=... KES_WINE_TEMPLATE=... python3 -B tests/soak/soak.py
        [--minutes M] [--phase capacity|faults|floods|full|idle] [--no-report] [--smoke]

Phases:
  capacity  63 pilots each record a counter (TICK18 counting samples) every 10 ms for M minutes,
            one of them polled by the four views; CPU and memory over the run, samples logged
            against samples sent (every counter value once, in order, in each log), snapshot to
            screen latency under that load.
  faults    pilots that drop and RESUME, send stray bytes or split every section, one that stops
            reading while it is polled, and 1,000 connections opened and closed in a tight loop,
            beside recording pilots whose logs must stay whole; memory and descriptor counts of
            the first and the last minute.
  floods    100 silent connections and 100 half INITUSERs beside 20 recording pilots: the logs'
            longest pause in growth, and a new pilot's admission time in the middle of the flood.
  full      a 64th and 65th pilot against 63 slots: "error001" each, 63 rows listed.
  idle      CPU with no user, and with one user polled by the Navigation view.
Every process a phase starts is stopped by its process id when the phase ends.

--smoke runs every phase tiny (a few pilots, seconds of recording, 20 connect-close cycles), to
prove in seconds that the soak still runs: there a missed aim on a time, CPU or memory figure is
printed but not counted; the logs, replies and rows must still be right.
"""

import argparse
import os
import re
import socket
import statistics
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wine"))

import kesids as ids  # noqa: E402
import kesrig  # noqa: E402
import measure_views  # noqa: E402
import relay  # noqa: E402
from kesclient import init_user  # noqa: E402
from test_views import SectionTap  # noqa: E402
from waits import wait_for  # noqa: E402

# The recorder window (dialog 109) and the User Manager's button that opens it.
FLIGHT_RECORDER = ids.IDC_UM_FLIGHT_RECORDER
VAR_LIST, REGISTER_LIST, ADD_B = ids.IDC_FR_VAR_LIST, ids.IDC_FR_REGISTER_LIST, ids.IDC_FR_ADD_B
DELAY, MEASURE = ids.IDC_FR_DELAY, ids.IDC_FR_MEASURE
STATUS, REGISTER = ids.IDC_FR_STATUS, ids.IDC_FR_REGISTER
RECORDING = "REGISTERING THE FLIGHT"
TICK18_ROW = 0
VIEWS = [(ids.IDC_UM_RADIO, "Radio"), (ids.IDC_UM_ELECTRICS, "ELECTRICS"), (ids.IDC_UM_GPS, "GPS"),
         (ids.IDC_UM_NAVIGATION, "Navigation")]

REPORT_BEGIN = "<!-- soak report begin -->"
REPORT_END = "<!-- soak report end -->"


def summary(values):
    if not values:
        return "no samples"
    ordered = sorted(values)
    p = lambda q: ordered[min(len(ordered) - 1, int(q * len(ordered)))]  # noqa: E731
    return (f"median {statistics.median(ordered) * 1000:.1f} ms, 90th {p(0.9) * 1000:.1f} ms, "
            f"99th {p(0.99) * 1000:.1f} ms ({len(ordered)} samples)")


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def fd_count(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


class Monitor(threading.Thread):
    """Samples the server's CPU share, memory and descriptor count every `step` seconds."""

    def __init__(self, pid, step=5.0):
        super().__init__(daemon=True)
        self.pid, self.step = pid, step
        self.samples = []  # (time, cpu share over the step, rss kB, fds)
        self._halt = threading.Event()

    def run(self):
        last_t, last_cpu = time.monotonic(), kesrig.cpu_seconds(self.pid)
        while not self._halt.wait(self.step):
            t, cpu = time.monotonic(), kesrig.cpu_seconds(self.pid)
            self.samples.append((t, (cpu - last_cpu) / (t - last_t), rss_kb(self.pid),
                                 fd_count(self.pid)))
            last_t, last_cpu = t, cpu

    def stop(self):
        self._halt.set()
        self.join()

    def cpu(self):
        shares = [s[1] for s in self.samples]
        return (statistics.mean(shares), max(shares)) if shares else (0.0, 0.0)

    def window(self, first, seconds):
        """The samples of the first (or last) `seconds` of the run."""
        if not self.samples:
            return []
        if first:
            end = self.samples[0][0] + seconds
            return [s for s in self.samples if s[0] <= end]
        start = self.samples[-1][0] - seconds
        return [s for s in self.samples if s[0] >= start]


# What a phase puts against the server, in full and in a smoke run.
FULL = dict(capacity_pilots=63, latency_samples=200, fault_keepers=10, troublemaker_seconds=6,
            cycles=1000, flood_seconds=40, flood_pilots=20, flood_connections=200, slots=63,
            idle_seconds=20.0, monitor_step=5.0, fault_monitor_step=2.0)
SMOKE = dict(capacity_pilots=3, latency_samples=8, fault_keepers=2, troublemaker_seconds=2,
             cycles=20, flood_seconds=3, flood_pilots=3, flood_connections=20, slots=3,
             idle_seconds=1.0, monitor_step=0.5, fault_monitor_step=0.5)
SMOKE_MINUTES = 0.05


class Soak:
    def __init__(self, rig, minutes, smoke=False):
        self.rig, self.ui, self.minutes, self.smoke = rig, rig.driver, minutes, smoke
        self.size = SMOKE if smoke else FULL
        self.lines, self.failures = [], []

    def say(self, text):
        print(text, flush=True)
        self.lines.append(text)

    def aim(self, ok, what, figure=False):
        """One aim of the phase; a figure's (time, CPU, memory) is not counted in a smoke run."""
        if not ok and figure and self.smoke:
            self.say(f"  miss {what} (smoke run: not counted)")
            return
        self.say(f"  {'ok  ' if ok else 'MISS'} {what}")
        if not ok:
            self.failures.append(what)

    # the operator's part

    def panel(self, server, row):
        self.rig.select_row(server, row)
        return self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")

    def start_recording(self, server, row, samples, delay=10):
        """Through the recorder window: TICK18 as B, the delay, Fix number `samples`, Register;
        then the panel closes (the recording goes on)."""
        panel = self.panel(server, row)
        recorder = self.rig.open_dialog(panel, FLIGHT_RECORDER, "Flight recorder on file")
        self.ui.select(recorder, VAR_LIST, TICK18_ROW)
        self.ui.click(recorder, ADD_B)
        self.ui.set_text(recorder, DELAY, str(delay))
        self.ui.set_text(recorder, MEASURE, str(samples))
        self.ui.click(recorder, REGISTER)
        status = self.ui.text(recorder, STATUS)
        if status != RECORDING:
            raise AssertionError(f"row {row}: the recorder shows {status!r} after Register")
        self.ui.command(panel, kesrig.CLOSE)
        self.rig.wait_gone(panel)

    def log_path(self, server, callsign):
        return os.path.join(server.run_dir, "UserData", callsign, "Regflt")

    def check_log(self, server, callsign, samples):
        """(ok, detail): ok when the log holds the counter 0 .. samples-1, once each and in order."""
        try:
            with open(self.log_path(server, callsign), "rb") as f:
                lines = f.read().split(b"\r\n")
        except OSError:
            return False, "no log"
        if lines and lines[-1] == b"":
            lines.pop()
        values = []
        for line in lines:
            m = re.fullmatch(rb"(-?\d+)   ", line)
            if m is None:
                return False, f"line {len(values)} reads {line[:40]!r}"
            values.append(int(m[1]))
        if values != list(range(samples)):
            missing = len(set(range(samples)) - set(values))
            return False, f"{len(values)} lines, {missing} counter values missing"
        return True, f"{samples} lines"

    def wait_recordings(self, server, callsigns, samples, timeout):
        """Waits until every log has its lines; returns {callsign: (ok, detail)}."""
        end = time.monotonic() + timeout
        results = {}
        while time.monotonic() < end:
            results = {c: self.check_log(server, c, samples) for c in callsigns}
            if all(ok for ok, _ in results.values()):
                break
            time.sleep(1.0)
        return results

    def report_logs(self, results, samples):
        bad = {c: d for c, (ok, d) in results.items() if not ok}
        self.aim(not bad, f"{len(results)} logs hold their {samples} counter values once, in"
                          f" order" + (f"; not so: {sorted(bad.items())[:5]}" if bad else ""))

    # the phases

    def capacity(self):
        minutes = self.minutes
        samples = int(minutes * 60 * 100)
        count = self.size["capacity_pilots"]
        self.say(f"## Capacity: {count} pilots recording every 10 ms for {minutes:g} min, one"
                 f" polled by the four views")
        server = self.rig.start_ready_server(str(count))
        pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
        # The polled pilot goes through a relay that stamps its snapshots, for the latency; it
        # records too, so the relay must know the recording's sections (TICK18 alone: 4 bytes).
        tap = SectionTap(server.port, {**relay.BODY_SIZES, b"regs": 0, b"rege": 0, b"regd": 4})
        measure = measure_views.Measure(self.rig)
        measure.counts = {}
        tap.stamp = measure.stamp
        polled = self.rig.start_pilot(server, "Q", "--port", tap.port, "--counting-tick")
        self.rig.wait_rows(server, ["Q    (CONNECT)"])
        crowd = self.rig.start_pilot(server, "P", "--pilots", str(count - 1), "--counting-tick")
        callsigns = ["Q"] + [f"P{k}" for k in range(1, count)]
        try:
            self.rig.wait_rows(server, [f"{c}    (CONNECT)" for c in callsigns], timeout=90)
            monitor = Monitor(pid, self.size["monitor_step"])
            monitor.start()
            started = time.monotonic()
            for row in range(len(callsigns)):
                self.start_recording(server, row, samples)
            self.say(f"  {count} recordings registered through the recorder window in"
                     f" {time.monotonic() - started:.0f} s")
            panel = self.panel(server, 0)
            views = {v: self.rig.open_dialog(panel, v[0], v[1]) for v in measure_views.MARKERS}
            delays = []
            while (len(delays) < self.size["latency_samples"]
                   and time.monotonic() - started < minutes * 60):
                for view, hwnd in views.items():
                    d = measure.delay(view, hwnd, tap)
                    if d is not None:
                        delays.append(d)
            results = self.wait_recordings(server, callsigns, samples,
                                           minutes * 60 + 180 - (time.monotonic() - started))
            monitor.stop()
        finally:
            stats = [p.finish()[1] or {} for p in (polled, crowd)]
            tap.close()
        sent = sum(s.get("sent", {}).get("regd", {}).get("sections", 0) for s in stats)
        logged = sum(int(d.split()[0]) for ok, d in results.values() if ok)
        mean, peak = monitor.cpu()
        rss = [s[2] for s in monitor.samples]
        self.say(f"  server CPU: mean {mean * 100:.1f} %, peak {peak * 100:.1f} % of one core;"
                 f" memory {min(rss, default=0) // 1024} to {max(rss, default=0) // 1024} MB")
        self.say(f"  four views on Q, snapshot arrival to its last control shown, under load:"
                 f" {summary(delays)}")
        self.aim(sent == samples * count, f"samples sent {sent}, expected {samples * count}")
        self.aim(logged == sent, f"samples logged {logged} = samples sent {sent}")
        self.report_logs(results, samples)

    def faults(self):
        minutes = self.minutes if self.smoke else max(self.minutes / 2, 1.0)
        samples = int(minutes * 60 * 100)
        keepers_count, target = self.size["fault_keepers"], self.size["cycles"]
        self.say(f"## Faults: drops and RESUMEs, stray bytes, split sections, a client that stops"
                 f" reading while polled, {target:,} connect-close cycles; {minutes:g} min")
        server = self.rig.start_ready_server("40")
        pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
        keepers = self.rig.start_pilot(server, "K", "--pilots", str(keepers_count),
                                       "--counting-tick")
        keep = [f"K{k}" for k in range(1, keepers_count + 1)]
        self.rig.wait_rows(server, [f"{c}    (CONNECT)" for c in keep], timeout=60)
        monitor = Monitor(pid, self.size["fault_monitor_step"])
        monitor.start()
        for row in range(len(keep)):
            self.start_recording(server, row, samples)
        # The stalled client: admitted, polled by the Navigation view, never reads.
        stalled = self.rig.start_pilot(server, "STALL", "--stop-reading")
        wait_for(lambda: "STALL    (CONNECT)" in self.rig.rows(server), 15, "STALL listed")
        panel = self.panel(server, self.rig.rows(server).index("STALL    (CONNECT)"))
        self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")
        stop = threading.Event()
        faulty = []

        def troublemakers():
            n = 0
            while not stop.is_set():
                n += 1
                mode = [("--stray-every", "3"), ("--split",), ("--drop-after", "2", "--reconnect"),
                        ("--load-rate", "40")][n % 4]
                # Each run says "quit" at its end, so its slots are free for the next.
                faulty.append(self.rig.start_pilot(
                    server, f"F{n}", "--pilots", "4", "--duration",
                    str(self.size["troublemaker_seconds"]), "--quit-at-end", *mode))
                faulty[-1].proc.wait(30)
                faulty[-1].finish()

        cycles, churn_seconds = [0], [0.0]

        def churn():
            began = time.monotonic()
            while cycles[0] < target and not stop.is_set():
                try:
                    with socket.create_connection(("127.0.0.1", server.port), 5):
                        pass
                    cycles[0] += 1
                except OSError:
                    time.sleep(0.01)
                churn_seconds[0] = time.monotonic() - began

        workers = [threading.Thread(target=troublemakers), threading.Thread(target=churn)]
        for w in workers:
            w.start()
        try:
            results = self.wait_recordings(server, keep, samples, minutes * 60 + 120)
            # The connect-close loop runs to its cycles (a few more minutes at most).
            wait_for(lambda: cycles[0] >= target, 300, f"{target:,} connect-close cycles",
                     seen=lambda: cycles[0])
        finally:
            stop.set()
            for w in workers:
                w.join()
            monitor.stop()
            for p in [keepers, stalled] + faulty:
                p.finish()
        # The server still answers: the list reads, and a new pilot is admitted.
        late = self.rig.start_pilot(server, "AFTER")
        wait_for(lambda: "AFTER    (CONNECT)" in self.rig.rows(server), 15, "AFTER admitted")
        late.finish()
        churn_rate = cycles[0] / max(1e-3, churn_seconds[0])
        first, last = monitor.window(True, 60), monitor.window(False, 60)
        grow = lambda k: max(s[k] for s in last) - max(s[k] for s in first)  # noqa: E731
        self.say(f"  {cycles[0]} connect-close cycles ({churn_rate:.0f} a second), {len(faulty)}"
                 f" troublemaker runs of 4 pilots; memory {max(s[2] for s in first) // 1024} MB in the first minute,"
                 f" {max(s[2] for s in last) // 1024} MB in the last; descriptors"
                 f" {max(s[3] for s in first)} and {max(s[3] for s in last)}")
        self.aim(cycles[0] >= target, f"{cycles[0]} of {target:,} connect-close cycles")
        self.aim(grow(2) < 8 * 1024, f"memory grew {grow(2)} kB from the first minute to the last",
                 figure=True)
        self.aim(grow(3) < 20, f"descriptors grew {grow(3)} from the first minute to the last",
                 figure=True)
        self.report_logs(results, samples)

    def floods(self):
        seconds = self.size["flood_seconds"]
        samples = seconds * 100
        count, connections = self.size["flood_pilots"], self.size["flood_connections"]
        self.say(f"## Floods: {connections // 2} silent connections and {connections // 2} half"
                 f" INITUSERs beside {count} recording pilots")
        server = self.rig.start_ready_server("40")
        pilots = self.rig.start_pilot(server, "R", "--pilots", str(count), "--counting-tick")
        callsigns = [f"R{k}" for k in range(1, count + 1)]
        self.rig.wait_rows(server, [f"{c}    (CONNECT)" for c in callsigns], timeout=60)
        for row in range(len(callsigns)):
            self.start_recording(server, row, samples)
        paths = [self.log_path(server, c) for c in callsigns]
        pauses = [0.0]
        watching = threading.Event()

        def watch():
            sizes = [0] * len(paths)
            changed = [time.monotonic()] * len(paths)
            while not watching.is_set():
                now = time.monotonic()
                for k, path in enumerate(paths):
                    try:
                        size = os.path.getsize(path)
                    except OSError:
                        size = 0
                    if size != sizes[k]:
                        pauses[0] = max(pauses[0], now - changed[k])
                        sizes[k], changed[k] = size, now
                time.sleep(0.05)

        watcher = threading.Thread(target=watch)
        watcher.start()
        time.sleep(3)
        hanging = []
        try:
            # All at once: half never speak, half send half an INITUSER and hang.
            for k in range(connections):
                s = socket.create_connection(("127.0.0.1", server.port), 10)
                if k % 2:
                    s.sendall(init_user(f"H{k}")[:80])
                hanging.append(s)
            since = time.monotonic()
            late = self.rig.start_pilot(server, "LATE")
            wait_for(lambda: "LATE    (CONNECT)" in self.rig.rows(server), 30, "LATE admitted")
            admitted = time.monotonic() - since
            results = self.wait_recordings(server, callsigns, samples, seconds + 60)
        finally:
            watching.set()
            watcher.join()
            for s in hanging:
                s.close()
            pilots.finish()
        late.finish()
        self.say(f"  a new pilot in the middle of the flood admitted in {admitted:.1f} s; the"
                 f" longest pause of a recording log's growth {pauses[0]:.2f} s")
        self.aim(admitted < 10, f"new pilot admitted within 10 s ({admitted:.1f} s)", figure=True)
        self.aim(pauses[0] < 1.0, f"no recording log paused a second ({pauses[0]:.2f} s)",
                 figure=True)
        self.report_logs(results, samples)

    def full(self):
        slots = self.size["slots"]
        self.say(f"## Full table: a {slots + 1}th and {slots + 2}th pilot against {slots} slots")
        server = self.rig.start_ready_server(str(slots))
        pilots = self.rig.start_pilot(server, "P", "--pilots", str(slots))
        self.rig.wait_rows(server, [f"P{k}    (CONNECT)" for k in range(1, slots + 1)],
                           timeout=90)
        replies = []
        for name in (f"P{slots + 1}", f"P{slots + 2}"):
            client = self.rig.greeted(server)
            client.send(init_user(name))
            replies.append(client.read(8))
        rows = self.rig.rows(server)
        pilots.finish()
        self.say(f"  replies {replies}; {len(rows)} rows listed")
        self.aim(replies == [b"error001", b"error001"],
                 f"the {slots + 1}th and {slots + 2}th get error001")
        self.aim(len(rows) == slots, f"the operator sees the {slots}")

    def idle(self):
        self.say("## Idle")
        server = self.rig.start_ready_server("8")
        pid = wait_for(server.linux_pid, 10, "the process running KES-Server.exe")
        seconds = self.size["idle_seconds"]
        alone = kesrig.cpu_share(pid, seconds)
        pilot = self.rig.start_pilot(server, "ONE")
        self.rig.wait_rows(server, ["ONE    (CONNECT)"])
        panel = self.panel(server, 0)
        self.rig.open_dialog(panel, kesrig.UM_NAVIGATION, "Navigation")
        time.sleep(2)
        polled = kesrig.cpu_share(pid, seconds)
        pilot.finish()
        self.say(f"  server CPU: {alone * 100:.2f} % of one core with no user, {polled * 100:.2f} %"
                 f" with one user polled by the Navigation view")
        self.aim(alone < 0.01, "no user: under 1 % of a core", figure=True)
        self.aim(polled < 0.01, "one polled user: under 1 % of a core", figure=True)


def as_markdown(lines):
    """The printed summary as the report's Markdown: phases as headings, figures as items."""
    out = []
    for line in lines:
        if line.startswith("## "):
            out.append("#" + line)
        elif line.startswith("  "):
            out.append("- " + line.strip())
        else:
            out.append(line)
    return out


def write_report(lines):
    path = os.path.join(HERE, "..", "..", "docs", "performance.md")
    with open(path) as f:
        text = f.read()
    block = REPORT_BEGIN + "\n" + "\n".join(as_markdown(lines)) + "\n" + REPORT_END
    if REPORT_BEGIN in text:
        before, rest = text.split(REPORT_BEGIN, 1)
        after = rest.split(REPORT_END, 1)[1]
        text = before + block + after
    else:
        text = (text.rstrip("\n") + "\n\n## Soak (`make soak`)\n\nThe last run of tests/soak/soak.py,"
                " written by it.\n\n" + block + "\n")
    with open(path, "w") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--phase", action="append",
                        choices=["capacity", "faults", "floods", "full", "idle"])
    parser.add_argument("--no-report", action="store_true")
    parser.add_argument("--smoke", action="store_true",
                        help="every phase tiny: proves in seconds that the soak runs")
    args = parser.parse_args()
    if args.smoke:
        args.minutes = min(args.minutes, SMOKE_MINUTES)
    phases = args.phase or ["capacity", "faults", "floods", "full", "idle"]
    lines, failures = [], []
    for phase in phases:
        rig = kesrig.Rig(f"soak.Soak.{phase}")
        soak = Soak(rig, args.minutes, args.smoke)
        try:
            getattr(soak, phase)()
        except BaseException as e:
            shot = rig.save_evidence()
            soak.aim(False, f"{phase} stopped: {e!r} (screenshot {shot})")
            if isinstance(e, KeyboardInterrupt):
                raise
        finally:
            rig.close()
        lines += soak.lines + [""]
        failures += soak.failures
    if not args.no_report:
        write_report(lines)
    print(f"{len(failures)} aims missed" if failures else "every aim met")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
