"""Wine tests of the engine console with kes-pilot, as an operator uses it: an order's wait text
and the pilot's acknowledgement, the refusal while a forcing holds, a disconnected pilot, a forcing
that outlived its pilot shown when the console opens again, and the launcher and the console
opening once and closing together."""

import os
import signal

import kesrig
from kesids import (IDC_CO_ENGINE, IDC_EC_ENGINE_STATUS_3, IDC_EC_FAIL_3, IDC_EC_FORCE, IDC_EC_SET,
                    IDC_EC_START_2, IDC_EC_START_STATUS_2, IDC_EC_UNFORCE, IDC_UM_FAILURES,
                    kEngineCommandSize)


class EngineConsoleTest(kesrig.KesTestCase):
    def setUp(self):
        super().setUp()
        self.server, self.pilot, self.panel = self.open_panel_for_pilot("--engines", 4, "--drop")
        self.launcher = self.rig.open_dialog(self.panel, IDC_UM_FAILURES, "Controlls open")
        self.console = self.open_console()

    def open_console(self):
        # A click, not a posted command: the driver returns once "Engine" has been handled.
        self.assertEqual(self.ui.click(self.launcher, IDC_CO_ENGINE), "done")
        return self.rig.wait_window("Engine controlls", "#32770", self.server.winpid)

    def consoles(self):
        return [w for w in self.ui.windows(self.server.winpid) if w.title == "Engine controlls"]

    def order(self, mode, button):
        """Checks the mode's radio button and presses the order button, as the operator does."""
        self.ui.click(self.console, mode)
        return self.ui.click(self.console, button)

    def test_a_forcing_holds_its_engine_until_the_pilot_releases_it(self):
        # The pilot is held still, so that the wait text stays until it answers.
        os.kill(self.pilot.proc.pid, signal.SIGSTOP)
        try:
            self.assertEqual(self.order(IDC_EC_FORCE, IDC_EC_FAIL_3), "done")
            self.assertEqual(self.ui.text(self.console, IDC_EC_ENGINE_STATUS_3), "Forcing, wait")
        finally:
            os.kill(self.pilot.proc.pid, signal.SIGCONT)
        self.wait_text(self.console, IDC_EC_ENGINE_STATUS_3, "Forced Failed", 10)

        # A Set on the forced engine is refused and sends nothing.
        self.assertEqual(self.order(IDC_EC_SET, IDC_EC_FAIL_3), "pending")
        self.answer_box(self.server, "There is already a forcing on execution", "Info",
                        "information")
        self.assertEqual(self.ui.text(self.console, IDC_EC_ENGINE_STATUS_3), "Forced Failed")

        # The Unforce goes out, the pilot's release clears the forcing, and the Set then goes.
        self.order(IDC_EC_UNFORCE, IDC_EC_FAIL_3)
        self.wait_text(self.console, IDC_EC_ENGINE_STATUS_3, "Unforced Failed", 10)
        self.assertEqual(self.order(IDC_EC_SET, IDC_EC_FAIL_3), "done")
        self.wait_text(self.console, IDC_EC_ENGINE_STATUS_3, "Failed", 10)

        # A start is Set whatever mode is checked.
        self.order(IDC_EC_UNFORCE, IDC_EC_START_2)
        self.wait_text(self.console, IDC_EC_START_STATUS_2, "Started", 10)

        code, stats = self.pilot.finish()
        self.assertEqual(code, 0)
        received = stats["received"]
        # Force, Unforce, Set.
        self.assertEqual(received["eng3"], {"sections": 3, "bytes": 3 * kEngineCommandSize})
        self.assertEqual(received["eng2"], {"sections": 1, "bytes": kEngineCommandSize})

    def test_a_disconnected_pilot_is_refused_with_a_message(self):
        code, _ = self.pilot.finish()
        self.assertEqual(code, 0)
        self.rig.wait_rows(self.server, ["ALPHA    (DISCONNECT)"])
        # The disconnect closes the console; the panel and the launcher stay.
        self.rig.wait_gone(self.console)
        self.assertTrue(self.ui.exists(self.launcher))

        self.console = self.open_console()
        self.assertEqual(self.order(IDC_EC_FORCE, IDC_EC_FAIL_3), "pending")
        # The message has no caption of its own: Windows shows its "Error".
        self.answer_box(self.server, "User is actually disconnected", "Error", "warning")
        self.assertEqual(self.ui.text(self.console, IDC_EC_ENGINE_STATUS_3), "")

    def test_a_reopened_console_shows_the_forcing_a_dropped_pilot_holds(self):
        # The pilot never acknowledges the Force: held still, then gone.
        os.kill(self.pilot.proc.pid, signal.SIGSTOP)
        self.assertEqual(self.order(IDC_EC_FORCE, IDC_EC_FAIL_3), "done")
        self.assertEqual(self.ui.text(self.console, IDC_EC_ENGINE_STATUS_3), "Forcing, wait")
        self.pilot.kill()
        self.rig.wait_rows(self.server, ["ALPHA    (DISCONNECT)"])
        self.rig.wait_gone(self.console)

        self.console = self.open_console()
        self.assertEqual(self.ui.text(self.console, IDC_EC_ENGINE_STATUS_3), "Forcing held (Fail)")
        self.assertEqual(self.ui.text(self.console, IDC_EC_START_STATUS_2), "")

    def test_engine_twice_opens_one_console_and_closing_the_launcher_closes_it(self):
        self.assertEqual(self.ui.click(self.launcher, IDC_CO_ENGINE), "done")
        self.assertEqual([w.hwnd for w in self.consoles()], [self.console])

        self.ui.click(self.launcher, kesrig.CLOSE)
        self.rig.wait_gone(self.console)
        self.rig.wait_gone(self.launcher)
        self.assertTrue(self.ui.exists(self.panel))
        # Opened again, the console starts afresh.
        self.launcher = self.rig.open_dialog(self.panel, IDC_UM_FAILURES, "Controlls open")
        self.console = self.open_console()
        self.assertEqual(self.ui.text(self.console, IDC_EC_ENGINE_STATUS_3), "")


if __name__ == "__main__":
    kesrig.main()
