"""The base of the Wine test cases (`KesTestCase`: a rig of its own and the steps many tests
share) and the runner a test module ends with (`main`): it takes the screenshot at the moment a
test or one of its sub-tests fails, while the rig is still up."""

import unittest

from kesids import IDC_USER_MANAGER
from rig import Rig
from waits import wait_for


class KesTestCase(unittest.TestCase):
    """A test with a rig of its own. Run through EvidenceRunner (kesrig.main), a failure of the
    test or of one of its sub-tests saves a screenshot and keeps the test's folder."""

    rig = None  # until setUp has made it

    def setUp(self):
        self.rig = Rig(self.id())
        self.ui = self.rig.driver
        self.addCleanup(self.rig.close)
        self.shots = 0

    # The steps and the checks many tests share

    def open_panel_for_pilot(self, *pilot_args, cwd=None):
        """A ready server (started in cwd, the run folder by default) with kes-pilot ALPHA (given
        the extra args) listed and selected, and its User Manager open; returns (server, pilot,
        panel)."""
        server = self.rig.start_ready_server("4", cwd)
        pilot = self.rig.start_pilot(server, "ALPHA", *pilot_args)
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)"])
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, IDC_USER_MANAGER, "User Manager")
        return server, pilot, panel

    def enabled(self, window, control):
        """Whether the child control of window is enabled."""
        child = next(c for c in self.ui.children(window) if c.id == control)
        return self.ui.info(child.hwnd).enabled

    def answer_box(self, server, text, caption, icon):
        """Checks the message box server shows and presses its button."""
        box = self.rig.wait_msgbox(server.winpid)
        self.assertEqual((box.text, box.caption, box.icon), (text, caption, icon))
        self.ui.press(box.hwnd)
        self.rig.wait_gone(box.hwnd)

    def log_lines(self, path):
        """The lines of a log the server writes, each ended by CR LF."""
        with open(path, "rb") as f:
            text = f.read().decode("latin-1")
        self.assertTrue(text == "" or text.endswith("\r\n"), repr(text[-40:]))
        return text.split("\r\n")[:-1]

    def wait_text(self, window, control, text, timeout=15):
        """Waits until the child control of window shows text."""
        wait_for(lambda: self.ui.text(window, control) == text, timeout,
                 f"{text!r} in control {control}", seen=lambda: self.ui.text(window, control))

    def save_evidence(self):
        """Keeps the test's folder and saves a screenshot of the display as it is now."""
        if self.rig is None:
            return
        self.shots += 1
        shot = self.rig.save_evidence("failure" if self.shots == 1 else f"failure{self.shots}")
        print(f"\nscreenshot: {shot}" if shot else "\nno screenshot could be taken", flush=True)


class EvidenceResult(unittest.TextTestResult):
    """Tells a failing KesTestCase to save its evidence. unittest reports each failure as soon as
    the failing part (the test method, a sub-test, setUp) ends, before tearDown and the cleanups
    that close the rig, so the screenshot shows the display as the failure left it."""

    def _evidence(self, test):
        if isinstance(test, KesTestCase):
            test.save_evidence()

    def addError(self, test, err):
        self._evidence(test)
        super().addError(test, err)

    def addFailure(self, test, err):
        self._evidence(test)
        super().addFailure(test, err)

    def addSubTest(self, test, subtest, err):
        if err is not None:
            self._evidence(test)
        super().addSubTest(test, subtest, err)


class EvidenceRunner(unittest.TextTestRunner):
    resultclass = EvidenceResult


def main():
    unittest.main(verbosity=2, testRunner=EvidenceRunner)
