"""Wine tests of the users' folders under UserData: their names and where they are made."""

import os

import kesrig
from waits import wait_for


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
        self.assertEqual(set(os.listdir(self.rig.run_dir)), {"Vslot.dat", "UserData"})


if __name__ == "__main__":
    kesrig.main()
