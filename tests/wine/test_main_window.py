"""Wine tests of the main window: its title, class and fixed place, and the About box."""

import kesrig
from kesrig import CMD_ABOUT, CMD_FILE_CLOSE, CMD_SERVER_OPTION, MAIN_CLASS, MAIN_TITLE
from waits import wait_for

HOME = (20, 20, 450, 530)


class MainWindowTest(kesrig.KesTestCase):
    def test_title_class_and_fixed_place(self):
        server = self.rig.start_ready_server()
        main = server.main
        self.assertEqual(self.ui.find(MAIN_TITLE, MAIN_CLASS, server.winpid), main)
        self.assertEqual(self.ui.rect(main), HOME)
        labels = {c.text for c in self.ui.children(main)}
        self.assertLessEqual({"Radar", "User Manager", "User Connected"}, labels)

        # Moving alone keeps the new place; any change of size snaps back.
        self.ui.move(main, 60, 70, 450, 530)
        self.assertEqual(self.ui.rect(main), (60, 70, 450, 530))
        for x, y, width, height in [(60, 70, 600, 700), (200, 150, 300, 200), (20, 20, 451, 530)]:
            with self.subTest(resize=(x, y, width, height)):
                self.ui.move(main, x, y, width, height)
                wait_for(lambda: self.ui.rect(main) == HOME, 5, f"the window back at {HOME}")
        self.assertTrue(server.running())

    def test_about_twice_gives_one_box(self):
        server = self.rig.start_ready_server()
        self.ui.command(server.main, CMD_ABOUT)
        self.ui.command(server.main, CMD_ABOUT)
        # Commands are handled in order: once Server Option is up, both About commands are done.
        self.rig.open_dialog(server.main, CMD_SERVER_OPTION, "Server Option")
        about = [w for w in self.ui.windows(server.winpid) if w.title == "About KES" and w.visible]
        self.assertEqual(len(about), 1, about)

        # Any command closes it; then it opens again.
        self.ui.press(about[0].hwnd)
        self.rig.wait_gone(about[0].hwnd)
        self.rig.open_dialog(server.main, CMD_ABOUT, "About KES")

    def test_closing_ends_the_program_and_its_connections(self):
        for way in ("close box", "File > Close"):
            with self.subTest(way):
                server = self.rig.start_ready_server("4")
                client, _ = self.rig.admit(server, "ABC")
                self.rig.wait_rows(server, ["ABC    (CONNECT)"])
                if way == "close box":
                    self.ui.close(server.main)
                else:
                    self.ui.command(server.main, CMD_FILE_CLOSE)
                self.assertEqual(server.exit_code(), 0)
                self.assertTrue(client.closed_within(5))


if __name__ == "__main__":
    kesrig.main()
