"""Wine tests of the users' folders under UserData: their names and where they are made, also
from a start folder with a long path and after the Transition window's open-file dialog has
chosen a zone file in another folder."""

import os
import shutil

import kesrig
import test_recorder
import test_transition
from kesids import (IDC_FR_ADD_B, IDC_FR_DELAY, IDC_FR_MEASURE, IDC_FR_REGISTER, IDC_FR_VAR_LIST,
                    IDC_TR_ACTIVATE, IDC_TR_OPEN, IDC_TR_PATH, IDC_TR_STATE, IDC_UM_FLIGHT_RECORDER,
                    IDC_UM_TRANSITION_LOAD, IDC_UM_USER_DIR)
from waits import wait_for


def windows_path(path):
    """The path as the server sees it under Wine: on drive Z:, with backslashes."""
    return "Z:" + path.replace("/", "\\")


class UserFoldersTest(kesrig.KesTestCase):
    def folders(self):
        return set(os.listdir(os.path.join(self.rig.run_dir, "UserData")))

    def test_folder_per_user_with_numbered_fallbacks(self):
        user_data = os.path.join(self.rig.run_dir, "UserData")
        existing = ["DEF"] + ["GHI"] + [f"GHI{n}" for n in range(1, 10)]
        for name in existing:
            os.makedirs(os.path.join(user_data, name))
        server = self.rig.start_ready_server("8")

        for callsign, made in [("ABC", {"ABC"}), ("DEF", {"DEF1"}), ("GHI", set())]:
            with self.subTest(callsign):
                before = self.folders()
                self.rig.admit(server, callsign)
                rows = [f"{c}    (CONNECT)" for c in ("ABC", "DEF", "GHI")]
                self.rig.wait_rows(server, rows[:rows.index(f"{callsign}    (CONNECT)") + 1])
                self.assertEqual(self.folders() - before, made)

    def test_hostile_call_signs_stay_inside_user_data(self):
        server = self.rig.start_ready_server("8")
        outside_before = set(os.listdir(self.rig.dir))
        cases = [(b"..\\..\\x", "______x"), (b"../../y", "______y"), (b"CON", "_CON"),
                 (b"com1", "_com1"),
                 (b"nul.txt", "nul_txt"), (b"a b:c*\xb0", "a_b_c__"), (b"Ok-1_z", "Ok-1_z")]
        for number, (callsign, folder) in enumerate(cases):
            with self.subTest(callsign):
                before = self.folders()
                self.rig.admit(server, callsign)
                # The row appears once the folder is made.
                wait_for(lambda: len(self.rig.rows(server)) == number + 1, 10, "the new row")
                self.assertEqual(self.folders() - before, {folder})
        self.assertEqual(set(os.listdir(self.rig.dir)), outside_before)
        self.assertEqual(set(os.listdir(self.rig.run_dir)),
                         {"Vslot.dat", "Alerts.txt", "UserData", "Lessons", "Presets"})


class LongStartFolderTest(kesrig.KesTestCase):
    def start_folder(self, length):
        """A new folder inside the test's own whose Windows path is `length` characters long."""
        path = os.path.realpath(self.rig.dir)
        while length - len(windows_path(path)) > 101:
            path = os.path.join(path, "d" * 100)
        path = os.path.join(path, "e" * (length - len(windows_path(path)) - 1))
        os.makedirs(path)
        self.assertEqual(len(windows_path(path)), length)
        return path

    def test_the_folders_are_made_in_a_long_start_folder(self):
        """Beyond 128 characters and up to the longest current folder Windows allows (258), where
        the user's folder's own path no longer fits the ANSI functions' 248."""
        for length in (129, 200, 258):
            with self.subTest(length=length):
                folder = self.start_folder(length)
                server = self.rig.start_ready_server("4", folder)
                self.rig.admit(server, "ABC")
                self.rig.wait_rows(server, ["ABC    (CONNECT)"])
                self.assertEqual(sorted(os.listdir(os.path.join(folder, "UserData"))),
                                 ["ABC", "alerts.log"])
                self.rig.select_row(server, 0)
                panel = self.rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON,
                                             "User Manager")
                self.assertEqual(self.ui.text(panel, IDC_UM_USER_DIR),
                                 windows_path(folder) + "\\UserData\\ABC")
                server.stop()

    def test_the_open_file_dialog_moves_no_folder_or_log(self):
        """After the Transition window's open-file dialog chose a zone file in another folder, a
        new user's folder, transition.dat and Regflt are still made in the start folder. Both
        logs' paths are longer than the ANSI functions take."""
        folder = self.start_folder(230)
        server, _, panel = self.open_panel_for_pilot(cwd=folder)
        zones = os.path.join(self.rig.dir, "zones")
        os.mkdir(zones)
        shutil.copy(os.path.join(test_transition.EXAMPLES, "east-sector.zones"), zones)
        path = windows_path(os.path.join(zones, "east-sector.zones"))
        window = self.rig.open_dialog(panel, IDC_UM_TRANSITION_LOAD, "Transition")
        self.assertEqual(self.ui.click(window, IDC_TR_OPEN), "pending")
        dialog = self.rig.wait_window("Open", "#32770", server.winpid)
        # As an operator browses: into the folder first (where the dialog may make the folder it
        # shows the process's current folder), then the file.
        self.ui.set_text(dialog, test_transition.FILE_NAME, windows_path(zones))
        self.ui.click(dialog, kesrig.OK)
        self.ui.set_text(dialog, test_transition.FILE_NAME, "east-sector.zones")
        self.ui.click(dialog, kesrig.OK)
        self.rig.wait_gone(dialog)
        self.assertEqual(self.ui.text(window, IDC_TR_PATH), path)

        self.rig.admit(server, "BRAVO")
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)", "BRAVO    (CONNECT)"])
        user_data = os.path.join(folder, "UserData")
        self.assertEqual(sorted(os.listdir(user_data)), ["ALPHA", "BRAVO", "alerts.log"])

        self.assertEqual(self.ui.click(window, IDC_TR_ACTIVATE), "done")
        self.wait_text(window, IDC_TR_STATE, "Transition: Active")
        self.assertTrue(os.path.isfile(os.path.join(user_data, "ALPHA", "transition.dat")))

        recorder = self.rig.open_dialog(panel, IDC_UM_FLIGHT_RECORDER,
                                        "Flight recorder on file")
        self.ui.select(recorder, IDC_FR_VAR_LIST, test_recorder.TICK18_ROW)
        self.assertEqual(self.ui.click(recorder, IDC_FR_ADD_B), "done")
        self.ui.set_text(recorder, IDC_FR_DELAY, "100")
        self.ui.set_text(recorder, IDC_FR_MEASURE, "2")
        self.assertEqual(self.ui.click(recorder, IDC_FR_REGISTER), "done")
        regflt = os.path.join(user_data, "ALPHA", "Regflt")
        wait_for(lambda: os.path.isfile(regflt) and len(self.log_lines(regflt)) == 2, 15,
                 "two samples in Regflt")
        self.assertEqual(os.listdir(zones), ["east-sector.zones"])


if __name__ == "__main__":
    kesrig.main()
