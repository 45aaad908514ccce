"""The server's latency trace (KES_TRACE, docs/performance.md): reads the file, ties each section's
stages together by sequence number and makes the stage table (median, p90, p99, max in µs).

The counter is QueryPerformanceCounter, which Wine takes from CLOCK_MONOTONIC_RAW in 100 ns
ticks, so a harness stamp of time.clock_gettime_ns(time.CLOCK_MONOTONIC_RAW) compares with it
(`ns`).
"""

import os
import struct
import time

from waits import wait_for

FILE_NAME = "trace.bin"  # in the server's run folder
MAGIC = b"KESTRC1\0"
HEADER = struct.Struct("<8sq")
RECORD = struct.Struct("<qIIBBH4x")

RECEIVED, FRAMED, STORED, PORT_ENTERED, VIEW_ENTERED, VIEW_FORMATTED, VIEW_DONE, CYCLE_TAKEN, \
    SEND_RETURNED, DROPS = range(1, 11)
STAGE_NAMES = {RECEIVED: "receive returned", FRAMED: "section framed", STORED: "snapshot stored",
               PORT_ENTERED: "gui port entered", VIEW_ENTERED: "view entered",
               VIEW_FORMATTED: "texts formatted", VIEW_DONE: "last control set", CYCLE_TAKEN: "cycle taken",
               SEND_RETURNED: "send returned"}
VIEW_TAGS = (b"navi", b"radi", b"elec", b"gpsd")


def harness_ns():
    """The harness's own stamp, on the clock the server's counter runs on under Wine."""
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC_RAW)


def traced(rig, name=FILE_NAME):
    """Makes the rig's next servers trace into name in their run folder."""
    rig.env["KES_TRACE"] = name


class Trace:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if len(data) < HEADER.size:
            raise AssertionError(f"{path}: {len(data)} bytes, no header")
        magic, self.frequency = HEADER.unpack_from(data)
        if magic != MAGIC or self.frequency <= 0:
            raise AssertionError(f"{path}: no trace header ({magic!r}, {self.frequency})")
        whole = (len(data) - HEADER.size) // RECORD.size * RECORD.size
        self.records = list(RECORD.iter_unpack(data[HEADER.size:HEADER.size + whole]))
        self.dropped = max([r[0] for r in self.records if r[3] == DROPS], default=0)
        # seq -> {"tag", "slot", stage: counter}; a cycle's sends -> its "sends" list
        self.chains = {}
        for counter, seq, tag, stage, slot, count in self.records:
            if stage == DROPS:
                continue
            chain = self.chains.setdefault(seq, {"slot": slot})
            if stage == VIEW_DONE:
                chain["controls"] = count
            if stage == SEND_RETURNED:
                chain.setdefault("sends", []).append((struct.pack("<I", tag), counter))
            else:
                chain[stage] = counter
                if stage != CYCLE_TAKEN:
                    chain["tag"] = struct.pack("<I", tag)

    def stages(self):
        return {r[3] for r in self.records}

    def us(self, ticks):
        return ticks * 1e6 / self.frequency

    def ns(self, counter):
        return counter * 1e9 / self.frequency

    def sections(self, tags=None, slot=None, complete_to=FRAMED):
        """The chains of sections (tag among tags, of slot) that reached complete_to, in order."""
        return [c for _, c in sorted(self.chains.items())
                if "tag" in c and complete_to in c and RECEIVED in c
                and (tags is None or c["tag"] in tags) and (slot is None or c["slot"] == slot)]

    def cycles(self, slot=None):
        return [c for _, c in sorted(self.chains.items())
                if CYCLE_TAKEN in c and (slot is None or c["slot"] == slot)]


def read(path, until=None, timeout=10):
    """The trace once the writer has written what until(trace) waits for (any records when None)."""
    def probe():
        if not os.path.exists(path) or os.path.getsize(path) < HEADER.size:
            return None
        t = Trace(path)
        return t if (until(t) if until else t.records) else None
    return wait_for(probe, timeout, f"the trace records in {path}")


def percentile(ordered, p):
    return ordered[min(len(ordered) - 1, int(round(p * (len(ordered) - 1))))]


def row(name, values):
    """A Markdown row of a stage table: µs values -> median, p90, p99, max and n."""
    if not values:
        return f"| {name} | – | – | – | – | 0 |"
    o = sorted(values)
    med = o[len(o) // 2] if len(o) % 2 else (o[len(o) // 2 - 1] + o[len(o) // 2]) / 2
    return (f"| {name} | {med:.0f} | {percentile(o, 0.9):.0f} | {percentile(o, 0.99):.0f} |"
            f" {o[-1]:.0f} | {len(o)} |")


HEAD = ["| stage (µs) | median | p90 | p99 | max | n |", "|---|---|---|---|---|---|"]


def stage_table(trace, slot=None, view_tags=VIEW_TAGS, harness_sends=None, per_view=False):
    """The lines of the stage table of the sections of slot that reached a view (but the first
    of each view, which sets every control); harness_sends,
    when given, is [(tag, harness_ns)] of the harness's sends in order, matched in order with
    the sections of those tags."""
    t = trace
    # A view's first refresh sets every control; the refreshes after it only those that changed.
    shown, seen = [], set()
    for c in t.sections(view_tags, slot, VIEW_DONE):
        if (c["slot"], c["tag"]) in seen:
            shown.append(c)
        seen.add((c["slot"], c["tag"]))

    def span(a, b, chains):
        return [t.us(c[b] - c[a]) for c in chains if a in c and b in c]

    lines = list(HEAD)
    if harness_sends:
        by_tag = {}
        for tag, stamp in harness_sends:
            by_tag.setdefault(tag, []).append(stamp)
        waits = []
        for tag, stamps in by_tag.items():
            sections = t.sections([tag], slot)
            waits += [(t.ns(c[RECEIVED]) - s) / 1000 for s, c in zip(stamps, sections)]
        lines.append(row("harness send → receive returned", waits))
    everything = t.sections(None, slot)
    lines.append(row("receive returned → section framed (every section)",
                     span(RECEIVED, FRAMED, everything)))
    steps = [(FRAMED, STORED), (STORED, PORT_ENTERED), (PORT_ENTERED, VIEW_ENTERED),
             (VIEW_ENTERED, VIEW_FORMATTED), (VIEW_FORMATTED, VIEW_DONE)]
    for a, b in steps:
        lines.append(row(f"{STAGE_NAMES[a]} → {STAGE_NAMES[b]}", span(a, b, shown)))
    lines.append(row("  controls set a refresh (a count, not µs)",
                     [c["controls"] for c in shown]))
    lines.append(row("  µs a control set (refreshes that set any)",
                     [t.us(c[VIEW_DONE] - c[VIEW_FORMATTED]) / c["controls"]
                      for c in shown if c["controls"]]))
    lines.append(row("**receive returned → last control set**", span(RECEIVED, VIEW_DONE, shown)))
    if per_view:
        for tag in view_tags:
            lines.append(row(f"  {tag.decode()}: receive returned → last control set",
                             span(RECEIVED, VIEW_DONE, [c for c in shown if c["tag"] == tag])))
    cycles = t.cycles(slot)
    lines.append(row("cycle taken → send returned (each send)",
                     [t.us(at - c[CYCLE_TAKEN]) for c in cycles for _, at in c.get("sends", [])]))
    lines.append(row("request send returned → its answer's receive returned",
                     round_trips(t, cycles, slot)))
    return lines


def round_trips(t, cycles, slot):
    """From each view request's send to the receive of the next section that answers it, per
    user and tag (the pilot's and the network's part)."""
    answer = {b"navi": b"navi", b"radi": b"radi", b"elec": b"elec", b"gpso": b"gpsd"}
    arrivals = {}
    for c in t.sections(list(answer.values()), slot):
        arrivals.setdefault((c["slot"], c["tag"]), []).append(c[RECEIVED])
    out = []
    for c in cycles:
        for tag, at in c.get("sends", []):
            later = [r for r in arrivals.get((c["slot"], answer.get(tag)), []) if r >= at]
            if later:
                out.append(t.us(later[0] - at))
    return out


def check_complete(trace, what):
    """Fails unless the trace holds records of every stage and a section that went all the way."""
    missing = [STAGE_NAMES[s] for s in STAGE_NAMES if s not in trace.stages()]
    if missing:
        raise AssertionError(f"{what}: the trace has no {', '.join(missing)} records")
    if not trace.sections(VIEW_TAGS, None, VIEW_DONE):
        raise AssertionError(f"{what}: no section of the trace reached its view's last control")


def summary(trace):
    return (f"{len(trace.records)} records, {len(trace.chains)} sequences,"
            f" {trace.dropped} dropped")
