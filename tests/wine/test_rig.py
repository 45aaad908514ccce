"""Wine test of the rig's failure evidence: a failing test, and each failing sub-test, leaves a
screenshot taken while its display was up and keeps the test's folder; a passing test leaves
nothing behind; either way the rig stops what it started. And the wineserver whose CPU the
measurements read is the test's own prefix's, never another test's."""

import contextlib
import io
import os
import shutil
import unittest

import kesrig

PNG = b"\x89PNG\r\n\x1a\n"


def fails(test):
    test.fail("failing on purpose")


def raises(test):
    raise RuntimeError("raising on purpose")


def two_sub_tests_fail(test):
    for n in (1, 2, 3):
        with test.subTest(n=n):
            test.assertEqual(n, 3)


def run_subject(body):
    """Runs a KesTestCase whose test is body through the rig's runner; returns its result, its
    rig and the lines it printed."""
    rigs = []

    class Subject(kesrig.KesTestCase):
        def setUp(self):
            super().setUp()
            rigs.append(self.rig)

        def runTest(self):
            body(self)

    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        result = kesrig.EvidenceRunner(stream=io.StringIO(), verbosity=0).run(Subject())
    return result, rigs[0], printed.getvalue().splitlines()


class RigEvidenceTest(unittest.TestCase):
    def test_failures_leave_a_screenshot_each_and_keep_the_folder(self):
        # (name, test body, failures, errors, screenshots saved)
        cases = [
            ("passes", lambda test: None, 0, 0, []),
            ("fails", fails, 1, 0, ["failure.png"]),
            ("raises", raises, 0, 1, ["failure.png"]),
            ("two sub-tests fail", two_sub_tests_fail, 2, 0, ["failure.png", "failure2.png"]),
        ]
        for name, body, failures, errors, shots in cases:
            with self.subTest(name):
                result, rig, printed = run_subject(body)
                self.addCleanup(shutil.rmtree, rig.dir, True)
                self.assertEqual((len(result.failures), len(result.errors)), (failures, errors))
                expected = [os.path.join(rig.dir, shot) for shot in shots]
                said = [line.split(": ", 1)[1] for line in printed
                        if line.startswith("screenshot: ")]
                self.assertEqual(said, expected, printed)
                for path in expected:
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(len(PNG)), PNG, path)
                self.assertEqual(os.path.isdir(rig.dir), bool(shots))
                self.assertIsNotNone(rig.xvfb.proc.poll(), "Xvfb still runs")
                self.assertIsNotNone(rig.driver.proc.poll(), "uidriver still runs")


class RigWineserverTest(unittest.TestCase):
    def test_each_prefix_gives_its_own_wineserver(self):
        rigs = [kesrig.Rig(f"{self.id()}.{n}") for n in (1, 2)]
        try:
            pids = [kesrig.wineserver_pid(rig.prefix) for rig in rigs]
            self.assertNotIn(None, pids)
            self.assertNotEqual(pids[0], pids[1])
            for rig, pid in zip(rigs, pids):
                with open(f"/proc/{pid}/comm") as f:
                    self.assertTrue(f.read().startswith("wineserver"))
                self.assertGreater(kesrig.cpu_seconds(pid), 0)
        finally:
            for rig in rigs:
                rig.close()


if __name__ == "__main__":
    kesrig.main()
