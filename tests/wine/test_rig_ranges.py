"""Wine rig test of where the rig may run: its Xvfb takes a display of KES_XVFB_DISPLAYS and never
one that another X server holds (waiting for one when all are held), and its servers' ports come
from KES_PORT_RANGE."""

import os
import random
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from unittest import mock

import kesrig
import winehost

HERE = os.path.dirname(os.path.abspath(__file__))


class DisplayRangeTest(unittest.TestCase):
    def setUp(self):
        # A display held by an X server the rig did not start (this test's own, stopped by pid),
        # far above the low numbers the tests beside this one take.
        self.log = tempfile.TemporaryFile()
        self.addCleanup(self.log.close)
        base = random.randrange(1000, 30000, 100)
        self.foreign = self.start(f"{base}-{base + 99}")
        self.base_range = range(base, base + 100)
        self.number = int(self.foreign.display[1:])

    def start(self, displays):
        with mock.patch.dict(os.environ, KES_XVFB_DISPLAYS=displays):
            xvfb = winehost.Xvfb(self.log)
        self.addCleanup(xvfb.stop)
        return xvfb

    def test_a_display_of_the_range_is_taken_and_a_held_one_passed_over(self):
        self.assertIn(self.number, self.base_range)
        wanted = range(self.number, self.number + 2)
        for _ in range(4):  # the first number tried is random: the held one comes up too
            xvfb = self.start(f"{wanted.start}-{wanted.stop - 1}")
            self.assertIn(int(xvfb.display[1:]), wanted)
            self.assertNotEqual(xvfb.display, self.foreign.display)
            xvfb.stop()

    def test_a_range_of_held_displays_waits_for_one_to_come_free(self):
        got = {}

        def take():
            try:
                got["xvfb"] = self.start(f"{self.number}-{self.number}")
            except BaseException as e:  # said below
                got["error"] = e

        with mock.patch.dict(os.environ, KES_XVFB_WAIT_SECONDS="60"):
            taker = threading.Thread(target=take)
            taker.start()
            time.sleep(1.5)
            self.assertTrue(taker.is_alive(), got)  # still waiting: the display is held
            self.foreign.stop()
            taker.join(60)
        self.assertNotIn("error", got)
        self.assertEqual(got["xvfb"].display, f":{self.number}")

    def test_a_range_held_past_the_wait_fails_clearly(self):
        with mock.patch.dict(os.environ, KES_XVFB_WAIT_SECONDS="1"):
            began = time.monotonic()
            with self.assertRaisesRegex(RuntimeError,
                                        "no free display in KES_XVFB_DISPLAYS .* for 1 s"):
                self.start(f"{self.number}-{self.number}")
        self.assertLess(time.monotonic() - began, 10)

    def test_a_malformed_range_fails_clearly(self):
        with self.assertRaisesRegex(RuntimeError, "KES_XVFB_DISPLAYS='x': expected FIRST-LAST"):
            self.start("x")


class PortRangeTest(unittest.TestCase):
    def free_port(self, ports):
        """free_port() of a fresh rig process with KES_PORT_RANGE=ports: (exit code, output)."""
        env = dict(os.environ, KES_PORT_RANGE=ports)
        out = subprocess.run([sys.executable, "-B", "-c",
                              "import processes; print(processes.free_port())"],
                             cwd=HERE, env=env, capture_output=True, text=True, timeout=30)
        return out.returncode, out.stdout + out.stderr

    def test_ports_come_from_the_range(self):
        # (KES_PORT_RANGE, exit code, what the output holds)
        cases = [
            ("45100-45109", 0, None),
            ("45100", 1, "KES_PORT_RANGE='45100': expected FIRST-LAST"),
            ("45109-45100", 1, "expected FIRST-LAST with FIRST <= LAST"),
        ]
        for ports, code, said in cases:
            with self.subTest(ports):
                rc, out = self.free_port(ports)
                self.assertEqual(rc, code, out)
                if said is None:
                    self.assertIn(int(out), range(45100, 45110))
                else:
                    self.assertIn(said, out)


if __name__ == "__main__":
    kesrig.main()
