"""Wine test of the Board's "Zones..." with `kes-pilot --pilots 5`: east-sector.zones chosen in
the real open-file dialog, "Collision" checked, "Upload and activate" for every admitted user;
the summary box says all five got it, each pilot received "loat" with the file and "actt" with
code 2, each row's Transition cell turns "active", and each user's folder holds the zones it
holds beside its logs. Then the selected row's user alone, refused as the Transition window
would refuse it (its log is still open from the activation)."""

import os
import shutil

import kesids as ids
import kesrig
from waits import wait_for

PILOTS = 5
FILE_NAME = 1148  # the file name box of Windows' open-file dialog
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
CALLSIGN, TRANSITION = 0, 11  # the Board's columns (board/board_rows.h)


class BoardZonesTest(kesrig.KesTestCase):
    def zones_dialog(self, server, board):
        self.assertEqual(self.ui.click(board, ids.IDC_BOARD_ZONES), "pending")  # modal
        return self.rig.wait_window("Zones", "#32770", server.winpid)

    def test_zones_for_five_pilots(self):
        server = self.rig.start_ready_server("8")
        pilot = self.rig.start_pilot(server, "KES", "--pilots", PILOTS)
        calls = [f"KES{k}" for k in range(1, PILOTS + 1)]
        self.rig.wait_rows(server, [f"{c}    (CONNECT)" for c in calls])
        self.ui.command(server.main, ids.ID_FILE_BOARD)
        board = self.rig.wait_window("Board", "#32770", server.winpid)

        dialog = self.zones_dialog(server, board)
        self.assertEqual(self.ui.text(dialog, ids.IDC_BZ_PATH), "")
        source = os.path.join(EXAMPLES, "east-sector.zones")
        shutil.copy(source, os.path.join(server.run_dir, "e.zones"))
        self.assertEqual(self.ui.click(dialog, ids.IDC_BZ_BROWSE), "pending")
        chooser = self.rig.wait_window("Open", "#32770", server.winpid)
        path = "Z:" + os.path.join(server.run_dir, "e.zones").replace("/", "\\")
        self.ui.set_text(chooser, FILE_NAME, path)
        self.ui.click(chooser, kesrig.OK)
        self.rig.wait_gone(chooser)
        self.assertEqual(self.ui.text(dialog, ids.IDC_BZ_PATH), path)
        self.ui.click(dialog, ids.IDC_BZ_COLLISION)
        self.assertEqual(self.ui.click(dialog, ids.IDC_BZ_UPLOAD), "pending")
        self.answer_box(server, "e.zones: uploaded and activated for 5 of 5 users", "Info",
                        "information")
        self.rig.wait_gone(dialog)

        def transition_cells():
            cells = self.ui.cells(board, ids.IDC_BOARD_LIST)
            return {row[CALLSIGN]: row[TRANSITION] for row in cells}

        wait_for(lambda: all(t.startswith("active") for t in transition_cells().values())
                 and len(transition_cells()) == PILOTS, 15, "every row active",
                 seen=transition_cells)
        with open(source, "rb") as f:
            zones = f.read()
        for c in calls:
            folder = os.path.join(server.run_dir, "UserData", c)
            with open(os.path.join(folder, "transition.zones"), "rb") as f:
                self.assertEqual(f.read(), zones, c)
            self.assertTrue(os.path.exists(os.path.join(folder, "transition.dat")), c)

        # The selected row's user alone: its log is open from the activation, as a second
        # Activate in the Transition window would find it.
        self.ui.click_row(board, ids.IDC_BOARD_LIST, 2)
        wait_for(lambda: self.ui.selected_row(board, ids.IDC_BOARD_LIST)[0] == 2, 5,
                 "row 3 selected")
        dialog = self.zones_dialog(server, board)
        self.assertEqual(self.ui.text(dialog, ids.IDC_BZ_PATH), path)  # kept
        self.ui.click(dialog, ids.IDC_BZ_SELECTED)
        self.assertEqual(self.ui.click(dialog, ids.IDC_BZ_UPLOAD), "pending")
        selected = self.ui.cells(board, ids.IDC_BOARD_LIST)[2][CALLSIGN]
        self.answer_box(server, "e.zones: uploaded and activated for 0 of 1 user\n"
                        f"{selected}: Error during creation of transition zone file", "Warning",
                        "warning")
        self.rig.wait_gone(dialog)

        code, stats = pilot.finish()
        self.assertEqual(code, 0)
        self.assertEqual(stats["received"]["loat"]["sections"], PILOTS)
        self.assertEqual(stats["received"]["actt"]["sections"], PILOTS)


if __name__ == "__main__":
    kesrig.main()
