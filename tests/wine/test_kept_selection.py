"""Wine test of the users list's selection across refreshes: with kes-pilot users joining,
dropping, resuming and quitting around it (twenty joins and as many drops and quits), the selected
user stays selected as its row moves, and "User Manager" then opens that user's panel."""

import time

import kesrig
from kesids import IDC_UM_CALLSIGN, IDC_USER_MANAGER
from waits import wait_for


class KeptSelectionTest(kesrig.KesTestCase):
    def selected(self, server):
        return int(self.ui.call("selected", server.main, "LISTBOX")[0])

    def test_the_selection_is_kept_across_twenty_joins_and_drops(self):
        server = self.rig.start_ready_server("32")
        self.rig.start_pilot(server, "EARLY", "--pilots", 5, "--duration", 6, "--quit-at-end")
        wait_for(lambda: len(self.rig.rows(server)) == 5, 15, "five early users")
        self.rig.start_pilot(server, "ALPHA")
        wait_for(lambda: "ALPHA    (CONNECT)" in self.rig.rows(server), 15, "ALPHA listed")
        self.rig.select_row(server, self.rig.rows(server).index("ALPHA    (CONNECT)"))

        self.rig.start_pilot(server, "KES", "--pilots", 10, "--drop-after", 2)
        self.rig.start_pilot(server, "LATE", "--pilots", 10, "--duration", 3, "--quit-at-end")
        final = ["ALPHA    (CONNECT)"] + [f"KES{k}    (CONNECT)" for k in range(1, 11)]
        seen = set()
        end = time.monotonic() + 40
        while True:
            rows, row = self.rig.rows(server), self.selected(server)
            seen.add(len(rows))
            self.assertGreaterEqual(row, 0, f"no row selected in {rows}")
            # The list may be read between the rebuild and the selection: read both again.
            if row >= len(rows) or not rows[row].startswith("ALPHA "):
                rows, row = self.rig.rows(server), self.selected(server)
            self.assertTrue(rows[row].startswith("ALPHA "), (row, rows))
            if sorted(rows) == sorted(final) and len(seen) > 3:
                break
            self.assertLess(time.monotonic(), end, f"the list never settled: {rows}")
            time.sleep(0.2)

        panel = self.rig.open_dialog(server.main, IDC_USER_MANAGER, "User Manager")
        self.assertEqual(self.ui.text(panel, IDC_UM_CALLSIGN).strip(), "ALPHA")


if __name__ == "__main__":
    kesrig.main()
