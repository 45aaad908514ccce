"""Wine tests of the installer: Setup.exe with its Data.dat, on the Windows versions it refuses
and accepts, driven page by page as a person would; the installed server; Uinstall.exe."""

import os
import shutil
import subprocess

import kesrig
import winehost
from kesids import (IDC_ACCEPT, IDC_BACK, IDC_CANCEL, IDC_CHANGE, IDC_CHOOSER_LIST,
                    IDC_CHOOSER_PATH, IDC_DESTINATION, IDC_FILE_PROGRESS, IDC_FINISH,
                    IDC_LICENCE_TEXT, IDC_NEXT, IDC_ORGANISATION, IDC_SUMMARY, IDC_USER_NAME)
from waits import wait_for

PAGE_TITLES = ["KES Server", "KES Server ", "KES Server", "Customer information",
               "Destination folders", "Ready to install", "Installing", "Finish"]
PROGRAM_FILES = {"Uinstall.exe": 610365, "Vslot.dat": 3, "Tab.pdf": 181010,
                 "Server.pdf": 1303739, "KES-Server.exe": 1060864}
MENU = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs"
DESKTOP = r"C:\users\Public\Desktop"


def installer_folder():
    folder = os.environ.get("KES_INSTALLER", "")
    if not folder or not os.path.isfile(os.path.join(folder, "Data.dat")):
        raise RuntimeError("KES_INSTALLER names no installable set: build it with `make installer`")
    return folder


class SetupTest(kesrig.KesTestCase):
    def setUp(self):
        super().setUp()
        self.media = os.path.join(self.rig.dir, "media")
        os.mkdir(self.media)
        for name in ("Setup.exe", "Data.dat"):
            shutil.copy(os.path.join(installer_folder(), name), self.media)
        self.procs = []
        self.addCleanup(self.stop_programs)

    def stop_programs(self):
        for proc in self.procs:
            kesrig.kill_process(proc)

    # the prefix and its drive C

    def wine(self, *args, timeout=60):
        return subprocess.run(["wine", *args], env=self.rig.env, capture_output=True,
                              timeout=timeout)

    def set_windows_version(self, version):
        """The Windows version Wine reports in this test's own prefix."""
        self.wine("reg", "add", r"HKCU\Software\Wine", "/v", "Version", "/d", version, "/f")

    def unix(self, path):
        """The file in this test's prefix behind a path on drive C."""
        assert path[:3].upper() == "C:\\", path
        return os.path.join(self.rig.prefix, "drive_c", *path[3:].split("\\"))

    def registry_values(self):
        out = self.wine("reg", "query", r"HKLM\Software\LRK_PNW\KES").stdout.decode("latin-1")
        values = {}
        for line in out.splitlines():
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                values[parts[0]] = (parts[1], parts[2].strip())
        return values

    # Setup and its pages

    def start(self, program, cwd, *args):
        log = self.rig._log(f"{os.path.basename(program)}-{len(self.procs) + 1}.log")
        proc = subprocess.Popen(["wine", program, *args], cwd=cwd, env=self.rig.env,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        self.procs.append(proc)
        return proc

    def start_setup(self):
        return self.start("Setup.exe", self.media)

    def page(self, number, timeout=20):
        """Waits for the page's dialog, shown and holding its own "Next >" (or its own controls)."""
        probe_control = {6: IDC_FILE_PROGRESS, 7: IDC_FINISH}.get(number, IDC_NEXT)

        def probe():
            for w in self.ui.windows():
                if w.title == PAGE_TITLES[number] and w.cls == "#32770" and w.visible:
                    ids = {c.id for c in self.ui.children(w.hwnd)}
                    if probe_control in ids and (number != 1 or IDC_BACK in ids) and \
                            (number != 0 or IDC_BACK not in ids):
                        return w.hwnd
            return None

        return wait_for(probe, timeout, f"page {number} ({PAGE_TITLES[number]!r})")

    def click(self, hwnd, control):
        self.ui.click(hwnd, control)

    def go(self, number, button=IDC_NEXT):
        """Presses the button on page `number` and waits until that page is gone."""
        hwnd = self.page(number)
        self.click(hwnd, button)
        self.rig.wait_gone(hwnd)

    def through_to_destination(self):
        self.go(0)
        self.go(1)
        licence = self.page(2)
        self.click(licence, IDC_ACCEPT)
        self.go(2)
        self.go(3)
        return self.page(4)

    def finish(self, proc):
        finish = self.page(7, timeout=60)
        self.click(finish, IDC_FINISH)
        self.assertEqual(proc.wait(30), 0)

    def assert_installed(self, folder):
        program = folder + r"\LRK_PNW\KES"
        for name, size in PROGRAM_FILES.items():
            path = self.unix(program + "\\" + name)
            self.assertTrue(os.path.isfile(path), path)
            self.assertEqual(os.path.getsize(path), size, name)
        links = {MENU + r"\LRK_PNW\KES\KES-Server.lnk": "KES-Server.exe",
                 MENU + r"\LRK_PNW\KES\Uinstall.lnk": "Uinstall.exe",
                 MENU + r"\LRK_PNW\KES\Server.lnk": "Server.pdf",
                 MENU + r"\LRK_PNW\KES\Tab.lnk": "Tab.pdf",
                 DESKTOP + r"\KES-Server.lnk": "KES-Server.exe"}
        for link, target in links.items():
            with open(self.unix(link), "rb") as f:
                data = f.read()
            self.assertIn((program + "\\" + target).lower().encode(), data.lower(), link)
        self.assertEqual(self.registry_values(),
                         {"Install_Dir": ("REG_EXPAND_SZ", program),
                          "VersionID": ("REG_DWORD", hex(10070304))})
        return program

    def uninstall(self, program):
        """Runs the installed Uinstall.exe, answers "Yes" and checks that nothing is left."""
        uninstall = self.start("Uinstall.exe", self.unix(program))
        question = self.rig.wait_msgbox()
        self.assertEqual(question.icon, "question")
        self.ui.press(question.hwnd, "Yes")
        self.assertEqual(uninstall.wait(30), 0)
        done = self.rig.wait_msgbox(timeout=30)
        self.assertEqual(done.text, "KES Server has been removed from your computer")
        self.ui.press(done.hwnd)
        wait_for(lambda: not os.path.exists(self.unix(program)), 15, "the program folder to go")
        self.assertFalse(os.path.exists(self.unix(program.rsplit("\\", 1)[0])))
        self.assertFalse(os.path.exists(self.unix(MENU + r"\LRK_PNW")))
        self.assertFalse(os.path.exists(self.unix(DESKTOP + r"\KES-Server.lnk")))
        self.assertEqual(self.registry_values(), {})

    # the tests

    def test_nt4_shows_only_the_nt_message(self):
        self.set_windows_version("nt40")
        proc = self.start_setup()
        box = self.rig.wait_msgbox()
        self.assertEqual((box.caption, box.text, box.icon),
                         ("Error", "This software is not designed for Windows NT system version",
                          "warning"))
        self.assertIsNone(self.ui.find("KES Installer"))
        self.ui.press(box.hwnd)
        self.assertEqual(proc.wait(30), 0)
        self.assertIsNone(self.ui.find("KES Server"))

    def test_win98_starts_the_wizard_and_cancel_ends_it(self):
        self.set_windows_version("win98")
        proc = self.start_setup()
        self.click(self.page(0), IDC_CANCEL)
        self.assertEqual(proc.wait(30), 0)

    def test_whole_wizard_on_xp_installs_the_server(self):
        self.set_windows_version("winxp")
        self.assertFalse(os.path.exists(self.unix(r"C:\Programmi")))
        proc = self.start_setup()
        main = self.rig.wait_window("KES Installer", "KES Installer")
        self.assertFalse(self.ui.info(main).visible)
        self.go(0)
        self.go(1, IDC_BACK)
        self.go(0)
        self.go(1)

        licence = self.page(2)
        self.assertFalse(self.ui.text(licence, IDC_LICENCE_TEXT) == "")
        self.click(licence, IDC_NEXT)
        box = self.rig.wait_msgbox()
        self.assertEqual((box.caption, box.text, box.icon),
                         ("Warning", "To continue you must accept the terms in the license",
                          "error"))
        self.ui.press(box.hwnd)
        self.rig.wait_gone(box.hwnd)
        self.click(licence, IDC_ACCEPT)
        self.go(2)

        customer = self.page(3)
        self.assertNotEqual(self.ui.text(customer, IDC_USER_NAME), "")
        self.ui.set_text(customer, IDC_USER_NAME, "anna")
        self.ui.set_text(customer, IDC_ORGANISATION, "club")
        self.go(3, IDC_BACK)
        self.click(self.page(2), IDC_ACCEPT)
        self.go(2)
        customer = self.page(3)
        self.ui.set_text(customer, IDC_USER_NAME, "anna")
        self.ui.set_text(customer, IDC_ORGANISATION, "club")
        self.go(3)

        destination = self.page(4)
        self.assertEqual(self.ui.text(destination, IDC_DESTINATION), r"C:\Programmi\LRK&&PNW\KES" "\\")
        self.go(4, IDC_BACK)
        customer = self.page(3)  # filled again with the logged-on user
        self.ui.set_text(customer, IDC_USER_NAME, "anna")
        self.ui.set_text(customer, IDC_ORGANISATION, "club")
        self.go(3)
        self.go(4)
        summary = self.ui.text(self.page(5), IDC_SUMMARY).split("\r\n")
        self.assertEqual((summary[6], summary[10], summary[11]),
                         (r"  C:\Programmi", "  User: anna", "  Company info: club"))
        self.go(5)
        installing = self.page(6)
        self.ui.close(installing)  # the close box does nothing here
        finish = self.page(7, timeout=60)
        self.ui.close(finish)
        self.assertTrue(self.ui.exists(finish))
        self.finish(proc)
        program = self.assert_installed(r"C:\Programmi")

        # The installed server starts from its folder and admits a pilot.
        server = self.rig.start_server(kesrig.KEEP, program="KES-Server.exe",
                                       cwd=self.unix(program))
        self.rig.wait_main_window(server)
        pilot = self.rig.start_pilot(server, "ANNA")
        self.rig.wait_rows(server, ["ANNA    (CONNECT)"], 30)
        pilot.kill()

    def install_with_defaults(self):
        proc = self.start_setup()
        self.through_to_destination()
        self.go(4)
        self.go(5)
        self.finish(proc)
        return self.assert_installed(r"C:\Programmi")

    def test_whole_install_on_windows_7(self):
        self.set_windows_version("win7")
        self.install_with_defaults()

    def test_whole_install_and_uninstall_on_windows_10(self):
        # Without a compatibility section in its manifest Setup is told 6.2, as on Windows 10.
        self.set_windows_version("win10")
        self.uninstall(self.install_with_defaults())

    def test_close_box_acts_as_cancel(self):
        self.set_windows_version("winxp")
        proc = self.start_setup()
        self.go(0)
        self.ui.close(self.page(1))
        self.assertEqual(proc.wait(30), 0)

    def test_chosen_folder_reinstall_and_uninstall(self):
        self.set_windows_version("winxp")
        os.makedirs(self.unix(r"C:\Flight\Club"))
        for run in range(2):
            with self.subTest(run=run):
                proc = self.start_setup()
                destination = self.through_to_destination()
                self.click(destination, IDC_CHANGE)
                chooser = self.rig.wait_window("Change folders", "#32770")
                path = wait_for(lambda: self.ui.text(chooser, IDC_CHOOSER_PATH) or None, 15,
                                "the chooser's path")
                self.assertEqual(path, "C:\\")
                for entry, shown in [("[Flight]", r"C:\Flight"), ("[Club]", r"C:\Flight\Club")]:
                    items = self.ui.items(chooser, IDC_CHOOSER_LIST)
                    self.assertIn("[-c-]", items)
                    self.ui.pick(chooser, IDC_CHOOSER_LIST, items.index(entry))
                    wait_for(lambda: self.ui.text(chooser, IDC_CHOOSER_PATH) == shown, 15, shown)
                self.click(chooser, kesrig.OK)
                self.rig.wait_gone(chooser)
                self.assertEqual(self.ui.text(destination, IDC_DESTINATION), r"C:\Flight\Club")
                self.go(4)
                ready = self.page(5)
                self.assertEqual(self.ui.text(ready, IDC_SUMMARY).split("\r\n")[6],
                                 r"  C:\Flight\Club")
                self.go(5)
                self.finish(proc)
                program = self.assert_installed(r"C:\Flight\Club")
        self.assertFalse(os.path.exists(self.unix(r"C:\Programmi")))
        self.uninstall(program)

    def test_a_reinstall_that_cannot_replace_a_file_leaves_the_earlier_one_whole(self):
        # The earlier installation, one file of it told apart; then the last file cannot be set
        # aside (a folder stands where it would go), so the four already renamed into place are
        # put back through MoveFile.
        self.set_windows_version("winxp")
        program = self.install_with_defaults()
        with open(self.unix(program + r"\Tab.pdf"), "r+b") as f:
            f.seek(100)
            f.write(b"earlier")
        before = {}
        for name in PROGRAM_FILES:
            with open(self.unix(program + "\\" + name), "rb") as f:
                before[name] = f.read()
        os.mkdir(self.unix(program + r"\KES-Server.exe.kes-old"))
        proc = self.start_setup()
        self.through_to_destination()
        self.go(4)
        self.go(5)
        box = self.rig.wait_msgbox(timeout=30)
        self.assertEqual((box.caption, box.text, box.icon),
                         ("Error", "Cannot replace the file " + program + r"\KES-Server.exe",
                          "error"))
        self.ui.press(box.hwnd)
        self.assertEqual(proc.wait(30), 0)
        os.rmdir(self.unix(program + r"\KES-Server.exe.kes-old"))
        self.assertEqual(sorted(os.listdir(self.unix(program))), sorted(PROGRAM_FILES))
        for name, data in before.items():
            with open(self.unix(program + "\\" + name), "rb") as f:
                self.assertTrue(f.read() == data, name)
        self.assert_installed(r"C:\Programmi")  # shortcuts and registry key as they were

    def assert_install_refused(self, text):
        """Runs the wizard to its install page, where the payload is refused with `text`: the
        installer ends with nothing registered, no Finish page and no program folder."""
        proc = self.start_setup()
        self.assertIsNotNone(self.through_to_destination())
        self.go(4)
        self.go(5)
        box = self.rig.wait_msgbox(timeout=30)
        self.assertEqual((box.caption, box.text, box.icon), ("Error", text, "error"))
        self.ui.press(box.hwnd)
        self.assertEqual(proc.wait(30), 0)
        self.assertEqual(self.registry_values(), {})
        self.assertIsNone(self.ui.find("Finish"))
        self.assertFalse(os.path.exists(self.unix(r"C:\Programmi")))

    def test_truncated_payload_fails_loudly_and_registers_nothing(self):
        self.set_windows_version("winxp")
        with open(os.path.join(self.media, "Data.dat"), "r+b") as f:
            f.truncate(2000000)
        self.assert_install_refused("Cannot read Server.pdf from data.dat: the file is damaged or"
                                    " incomplete")

    def test_damaged_payload_is_refused_by_name_and_leaves_nothing(self):
        self.set_windows_version("winxp")
        with open(os.path.join(self.media, "Data.dat"), "r+b") as f:
            f.seek(2095117)  # KES-Server.exe
            f.write(bytes([0xE2, 0xDA, 0x86]))
        self.assert_install_refused("The source file data.dat is damaged: KES-Server.exe is not a"
                                    " Windows program")
        self.assertFalse(os.path.exists(self.unix(MENU + r"\LRK_PNW")))


if __name__ == "__main__":
    kesrig.main()
