"""Wine tests of start-up failures: a missing or impossible Vslot.dat and a port already taken."""

import kesrig
from kesrig import KEEP, MAIN_CLASS, MAIN_TITLE


class StartupFailureTest(kesrig.KesTestCase):
    def test_slot_file_failures_end_the_program(self):
        for vslot, text in [(None, "Cannot open Vslot.dat"), ("2000000000", None)]:
            with self.subTest(vslot=vslot):
                server = self.rig.start_server(vslot)
                box = self.rig.wait_msgbox()
                self.assertEqual((box.caption, box.icon, box.buttons), ("Errore", "error", ["OK"]))
                if text is not None:
                    self.assertEqual(box.text, text)
                self.assertTrue(server.running())
                self.assertIsNone(self.ui.find(MAIN_TITLE, MAIN_CLASS))
                self.ui.press(box.hwnd)
                self.assertEqual(server.exit_code(), 255)  # -1
                self.assertIsNone(self.ui.find(MAIN_TITLE, MAIN_CLASS))

    def test_second_server_on_a_taken_port_reports_and_runs_on(self):
        first = self.rig.start_ready_server("4")
        second = self.rig.start_server(KEEP, port=first.port)
        for caption, text in [("ERRORE", "Error bind socket"),
                              ("ERROR", "Error listen check your connection")]:
            with self.subTest(text):
                box = self.rig.wait_msgbox(exclude={first.winpid})
                self.assertEqual((box.caption, box.text, box.icon), (caption, text, "error"))
                self.ui.press(box.hwnd)
                self.rig.wait_gone(box.hwnd)
        self.rig.wait_main_window(second)
        self.assertNotEqual(second.winpid, first.winpid)
        self.assertTrue(second.running())

        # The first server still admits users; the second lists nobody.
        self.rig.admit(first, "ABC")
        self.rig.wait_rows(first, ["ABC    (CONNECT)"])
        self.assertEqual(self.rig.rows(second), [])


if __name__ == "__main__":
    kesrig.main()
