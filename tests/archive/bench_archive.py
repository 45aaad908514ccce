"""make bench-archive: kes-archive import of an hour's flight log at 100 samples a second with ten
columns (360,000 lines) against psql's \\copy of the same rows as CSV into the same table, in one
run on one PostgreSQL server of its own; then follow at 63 pilots recording 100 samples a second,
its lag (the age of the oldest sample not yet in the database) sampled twice a second.

    python3 bench_archive.py KES-ARCHIVE [--smoke]

--smoke runs it in seconds (1,000 lines, one repetition, a 3 s follow) and checks no budget.
"""
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import pg_cluster

COLUMNS = [  # identifier, name, type, notation, precision, reading
    (-1, "System Time", "S", "fixed", 6, "raw"),
    (71, "PLANE_LATITUDE", "N", "fixed", 6, "simple"),
    (72, "PLANE_LONGITUDE", "N", "fixed", 6, "simple"),
    (73, "PLANE_ALTITUDE", "N", "fixed", 2, "simple"),
    (61, "AIRSPEED", "N", "fixed", 2, "raw"),
    (65, "VERTICAL_SPEED", "N", "fixed", 1, "simple"),
    (62, "HEADING", "N", "fixed", 2, "raw"),
    (66, "BANK", "N", "fixed", 2, "raw"),
    (67, "PITCH", "N", "fixed", 2, "raw"),
    (351, "G_FORCE", "N", "fixed", 2, "simple"),
]


def column_file(delay_ms):
    lines = ["KES columns\t1\tflight", f"delay\t{delay_ms}"]
    for k, (ident, name, kind, notation, precision, reading) in enumerate(COLUMNS):
        lines.append(f"column\t{k + 1}\t{ident}\t{name}\t{kind}\t{notation}\t{precision}\t"
                     f"{reading}")
    return "".join(l + "\r\n" for l in lines)


def line(k, start_ms=14 * 3600000):
    """Sample k, 10 ms after sample k - 1: a climbing circle near 45.5 N 7.1 E."""
    a = k * 1e-4
    ms = start_ms + k * 10
    return (f"{ms // 3600000 % 24}:{ms // 60000 % 60}:{ms // 1000 % 60}.{ms % 1000}   "
            f"{45.5 + 0.05 * math.sin(a):.6f}   {7.125 + 0.07 * math.cos(a):.6f}   "
            f"{1000 + k * 0.01:.2f}   {100 + 5 * math.sin(a * 7):.2f}   {500 * math.cos(a):.1f}   "
            f"{(a * 57.3) % 360:.2f}   {30 * math.sin(a):.2f}   {5 * math.cos(a):.2f}   "
            f"{1 + 0.2 * math.sin(a * 3):.2f}   \r\n")


def timed(args, **kw):
    start = time.monotonic()
    r = subprocess.run(args, capture_output=True, text=True, env=pg_cluster.env(), **kw)
    seconds = time.monotonic() - start
    if r.returncode != 0:
        raise SystemExit(f"{' '.join(args)} failed ({r.returncode}): {r.stderr}")
    return seconds


def psql(pg, command, database):
    return [os.path.join(pg_cluster.PG_BIN, "psql"), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d",
            pg.url(database), "-c", command]


def bench_import(kes, pg, work, lines, repetitions):
    user_data = os.path.join(work, "import", "UserData")
    os.makedirs(os.path.join(user_data, "ALPHA"))
    log = os.path.join(user_data, "ALPHA", "Regflt")
    with open(log + ".cols", "w", newline="") as f:
        f.write(column_file(10))
    with open(log, "w", newline="") as f:
        for k in range(lines):
            f.write(line(k))
    db = pg.new_database("bench")
    timed([kes, "init", "--db", db])
    rows = os.path.join(work, "rows.csv")
    ours, theirs = [], []
    for _ in range(repetitions):
        ours.append(timed([kes, "import", "--db", db, "--server", "bench", user_data]))
        # The rows just imported (their flight's number is new each time), outside the timing.
        timed(psql(pg, f"\\copy (SELECT * FROM sample) TO '{rows}' WITH (FORMAT csv)", "bench"))
        pg.psql("TRUNCATE sample", "bench")
        theirs.append(timed(psql(pg, f"\\copy sample FROM '{rows}' WITH (FORMAT csv)", "bench")))
        got = pg.psql("SELECT count(*) FROM sample", "bench")
        if got != [[str(lines)]]:
            raise SystemExit(f"\\copy loaded {got} rows, not {lines}")
        pg.psql("TRUNCATE source_file CASCADE", "bench")
    mine, base = statistics.median(ours), statistics.median(theirs)
    print(f"import of {lines} lines ({os.path.getsize(log)} bytes), median of {repetitions}:")
    print(f"  kes-archive import   {mine:8.3f} s")
    print(f"  psql \\copy of CSV    {base:8.3f} s")
    print(f"  ratio                {mine / base:8.2f} (budget 2)")
    return mine / base


def bench_follow(kes, pg, work, pilots, seconds):
    user_data = os.path.join(work, "follow", "UserData")
    logs = []
    for p in range(pilots):
        folder = os.path.join(user_data, f"P{p + 1}")
        os.makedirs(folder)
        path = os.path.join(folder, "Regflt")
        with open(path + ".cols", "w", newline="") as f:
            f.write(column_file(10))
        open(path, "w").close()
        logs.append(path)
    db = pg.new_database("follow")
    timed([kes, "init", "--db", db])
    written = [(time.monotonic(), 0)]  # (when, lines written to each log by then)
    stop = threading.Event()

    def record():
        k = 0
        start = time.monotonic()
        while not stop.is_set():
            target = int((time.monotonic() - start) * 100)
            if target > k:
                text = "".join(line(n) for n in range(k, target))
                for path in logs:
                    with open(path, "a", newline="") as f:
                        f.write(text)
                k = target
                written.append((time.monotonic(), k))
            time.sleep(0.01)

    follower = subprocess.Popen([kes, "follow", "--db", db, "--server", "bench", user_data,
                                 "--every", "2s"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True, env=pg_cluster.env())
    recorder = threading.Thread(target=record)
    recorder.start()
    worst = 0.0
    try:
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            time.sleep(0.5)
            flights, least = pg.psql("SELECT count(*), coalesce(min(line_count), 0) FROM flight",
                                     "follow")[0]
            loaded = int(least) if int(flights) == pilots else 0
            now = time.monotonic()
            # The oldest sample not in the database was written when the logs first went past
            # what each holds.
            oldest = next((t for t, n in written if n > loaded), None)
            if oldest is not None:
                worst = max(worst, now - oldest)
    finally:
        stop.set()
        recorder.join()
        follower.terminate()
        _, err = follower.communicate(timeout=60)
    if follower.returncode != 0 or err:
        raise SystemExit(f"follow failed ({follower.returncode}): {err}")
    print(f"follow of {pilots} pilots at 100 samples a second for {seconds} s, every 2 s:")
    print(f"  largest lag          {worst:8.3f} s (budget 5)")
    return worst


def main():
    kes = sys.argv[1]
    smoke = "--smoke" in sys.argv[2:]
    pg = pg_cluster.Cluster(settings=())
    work = tempfile.mkdtemp(prefix="kes-archive-bench-")
    try:
        ratio = bench_import(kes, pg, work, 1000 if smoke else 360000, 1 if smoke else 3)
        lag = bench_follow(kes, pg, work, 63, 3 if smoke else 30)
    finally:
        pg.close()
        shutil.rmtree(work, ignore_errors=True)
    if not smoke and (ratio > 2 or lag >= 5):
        print("over budget")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
