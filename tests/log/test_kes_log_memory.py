"""kes-log on a 256 MiB log under a memory limit: info, each export and the plot end well within
it, their peak memory bounded by what their output keeps (nothing but a buffer for info, CSV and
GPX; three numbers a line for KML; the x and each column's number a line for the plot); a 64 MiB
transition log's info and CSV in a buffer too; and a plot that cannot get its memory says so and
exits 2, leaving no picture.

    python3 test_kes_log_memory.py KES-LOG DATA-FOLDER
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

KES_LOG = DATA = None
LOG_BYTES = 256 << 20
LIMIT = 1 << 30  # address space: a quarter of what a log held whole took (17 bytes a byte)
BASE = 24 << 20  # the program, its libraries and its buffers (peak resident memory)


def run_measured(args, limit, timeout=120):
    """Runs kes-log under an address-space limit: (exit code, stderr, peak resident bytes)."""
    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    p = subprocess.Popen([KES_LOG, *args], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         preexec_fn=limited)
    timer = threading.Timer(timeout, p.kill)  # a hung run is stopped, and fails below
    timer.start()
    err = p.stderr.read()
    p.stderr.close()
    # Reaped here, not by Popen, for this child's own peak.
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    timer.cancel()
    return p.returncode, err.decode("ascii", "replace"), usage.ru_maxrss * 1024


class LargeLog(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="kes-log-memory-")
        cls.log = os.path.join(cls.dir, "Regflt")
        shutil.copy(os.path.join(DATA, "Regflt.cols"), cls.dir)
        with open(os.path.join(DATA, "Regflt"), "rb") as f:
            known = [line for line in f.read().split(b"\r\n") if line]
        chunk = b"".join(line + b"\r\n" for line in known) * 4096
        cls.lines = 0
        with open(cls.log, "wb") as f:
            while f.tell() < LOG_BYTES:
                f.write(chunk)
                cls.lines += len(known) * 4096

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def test_each_command_keeps_what_its_output_needs(self):
        out = os.path.join(self.dir, "out")
        # (arguments, numbers kept a line)
        cases = [
            (["info", self.log], 0),
            (["export", "--csv", self.log, "-o", out], 0),
            (["export", "--gpx", self.log, "-o", out, "--date", "2026-12-24"], 0),
            (["export", "--kml", self.log, "-o", out], 3),
            (["plot", self.log, "--columns", "PLANE_ALTITUDE,posz", "-o", out], 3),
        ]
        for args, numbers in cases:
            # A vector grows to twice what it holds.
            bound = BASE + 2 * 8 * numbers * self.lines
            code, err, peak = run_measured(args, LIMIT)
            self.assertEqual((code, err), (0, ""), args)
            self.assertLessEqual(peak, bound, args)

    def test_a_transition_log_is_read_a_line_at_a_time_too(self):
        log = os.path.join(self.dir, "transition.dat")
        line = (b"Transition Num: 0  Num face: 3  X: 12.50000000000  Y: -3.25000000000  "
                b"Z: 250.00000000000    Data  1523.40   \r\n")
        with open(log, "wb") as f:
            f.write(line * ((64 << 20) // len(line)))
        with open(log + ".cols", "wb") as f:
            f.write(b"KES columns\t1\ttransition\r\nzone\t0\t1\r\n"
                    b"column\t1\t73\tPLANE_ALTITUDE\tN\tfixed\t2\tsimple\r\n")
        out = os.path.join(self.dir, "transition.csv")
        for args in (["info", log], ["export", "--csv", log, "-o", out]):
            code, err, peak = run_measured(args, LIMIT)
            self.assertEqual((code, err), (0, ""), args)
            self.assertLessEqual(peak, BASE, args)
        with open(out, "rb") as f:
            self.assertEqual(f.readline(), b"zone,face,X,Y,Z,PLANE_ALTITUDE\r\n")
            self.assertEqual(f.readline(),
                             b"0,3,12.50000000000,-3.25000000000,250.00000000000,1523.40\r\n")

    def test_a_plot_without_memory_says_so(self):
        out = os.path.join(self.dir, "small.png")
        code, err, _ = run_measured(
            ["plot", self.log, "--columns", "PLANE_ALTITUDE,posz", "-o", out], 48 << 20)
        self.assertEqual((code, err), (2, "kes-log: not enough memory\n"))
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    KES_LOG, DATA = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
