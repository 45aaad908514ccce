"""Wine test of a lesson on the Board: `kes-pilot --pilots 5 --lesson steep-turns.txt --off
2@3:altitude` (the example the server wrote into its Lessons folder on its first start), the
lesson chosen with "Lesson..." in the open-file dialog for every pilot; the Board's Step and Grade
columns follow it, KES3's row shows its second step failed within 1 s of the grader's verdict (a
tap between the pilots and the server times KES3's climb out of the tolerance) and in the alert
colour, the four others pass every step, and each pilot's score sheets and the class summary are
written under UserData."""

import csv
import glob
import io
import os
import struct
import time

import kesids as ids
import kesrig
import test_radar
import test_transition
from waits import wait_for

PILOTS = 5
OFF = 3  # KES3 flies step 2 out of its altitude tolerance
LIST = ids.IDC_BOARD_LIST
CALLSIGN, STEP, GRADE = 0, 14, 15  # the Board's columns (board/board_rows.h)
GRACE_S = 2  # steep-turns.txt
ENTRY_FT = 3000  # the hold's altitude, where the turn starts
ALERT_RED = (0xFF, 0x30, 0x30)


class ExcursionTap(test_radar.PilotsTap):
    """The Radar's tap, also noting when each pilot was first seen in a steep turn (bank over
    30 degrees) more than 100 ft off the hold's altitude."""

    def __init__(self, server_port, count):
        self.off_since = {}  # call-sign -> monotonic time
        super().__init__(server_port, count)

    def forward(self, link, tag, body):
        body = super().forward(link, tag, body)
        if tag == b"navi" and body is not None and link.callsign not in self.off_since:
            altitude = struct.unpack_from("<d", body, 24)[0] / 0.3048
            bank = struct.unpack_from("<d", body, 216)[0]
            if abs(bank) > 30 and abs(altitude - ENTRY_FT) > 100:
                self.off_since[link.callsign] = time.monotonic()
        return body

    def off(self, callsign):
        with self._lock:
            return self.off_since.get(callsign)


class LessonTest(kesrig.KesTestCase):
    def cells(self, board):
        return {row[CALLSIGN]: row for row in self.ui.cells(board, LIST)}

    def test_a_class_flies_steep_turns(self):
        server = self.rig.start_ready_server("8")
        lesson = os.path.join(server.run_dir, "Lessons", "steep-turns.txt")
        self.assertTrue(os.path.exists(lesson), "the example lessons written on the first start")
        tap = ExcursionTap(server.port, PILOTS)
        self.addCleanup(tap.close)
        self.rig.start_pilot(server, "KES", "--pilots", PILOTS, "--port", tap.port,
                             "--lesson", lesson, "--lesson-lead", 15, "--off", f"2@{OFF}:altitude")
        calls = [f"KES{k}" for k in range(1, PILOTS + 1)]
        self.rig.wait_rows(server, [f"{c}    (CONNECT)" for c in calls])

        self.ui.command(server.main, ids.ID_FILE_BOARD)
        board = self.rig.wait_window("Board", "#32770", server.winpid)
        self.ui.move(board, 0, 0, *self.ui.rect(board)[2:])
        self.assertEqual(self.ui.click(board, ids.IDC_BOARD_LESSON), "pending")
        dialog = self.rig.wait_window("Open", "#32770", server.winpid)
        self.ui.set_text(dialog, test_transition.FILE_NAME,
                         "Z:" + lesson.replace("/", "\\"))
        self.ui.click(dialog, kesrig.OK)
        self.rig.wait_gone(dialog)
        wait_for(lambda: all(r[STEP] == "1/3 hold" and r[GRADE] == "ok"
                             for r in self.cells(board).values()) and
                 len(self.cells(board)) == PILOTS, 5, "every pilot at step 1, ok")

        # The hold (30 s after the lead-in), then the turns: KES3 leaves its altitude in the
        # first, and fails it once that has lasted the grace.
        off = f"KES{OFF}"
        wait_for(lambda: tap.off(off) is not None, 120, f"{off} off its altitude in step 2")
        failed_at = tap.off(off) + GRACE_S
        wait_for(lambda: self.cells(board)[off][GRADE] == "failed 2/3",
                 max(0.1, failed_at + 1 - time.monotonic()), f"{off} failing step 2 within 1 s")
        self.assertEqual(self.cells(board)[off][STEP], "2/3 steep-turn")
        x, y, w, h = self.ui.client(board)
        # The left part of the Board, which the screen shows whatever its width.
        _, _, rgb = test_radar.grab(self.rig.display, max(x, 0), max(y, 0), 400, min(h, 200))
        red = bytes(ALERT_RED)
        self.assertGreater(sum(1 for i in range(0, len(rgb), 3) if rgb[i:i + 3] == red), 200,
                           "the failing row in the alert colour")
        self.rig.screenshot("board-lesson")
        for c in calls:
            if c != off:
                self.assertIn(self.cells(board)[c][GRADE], ("ok", "passed 3/3"), c)

        # The lesson over: the four others passed every step, KES3 all but the second.
        wait_for(lambda: all(r[STEP] == "3/3 steep-turn" and r[GRADE] != "ok"
                             for r in self.cells(board).values()), 120, "the lesson over")
        grades = {c: r[GRADE] for c, r in self.cells(board).items()}
        self.assertEqual(grades, {c: "failed 2/3" if c == off else "passed 3/3" for c in calls})

        user_data = os.path.join(server.run_dir, "UserData")
        summary = glob.glob(os.path.join(user_data, "Lesson-steep-turns-*.csv"))
        self.assertEqual(len(summary), 1, summary)
        with open(summary[0], newline="") as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[0], ["call-sign", "steps passed", "failed", "ungraded"])
        self.assertEqual(sorted(rows[1:]),
                         [[c, "2", "1", "0"] if c == off else [c, "3", "0", "0"] for c in calls])
        for c in calls:
            with self.subTest(c):
                sheets = glob.glob(os.path.join(user_data, c, "Lesson-steep-turns-*.csv"))
                self.assertEqual(len(sheets), 1, sheets)
                with open(sheets[0], "rb") as f:
                    raw = f.read()
                self.assertNotIn(b"\n", raw.replace(b"\r\n", b""))  # RFC 4180 line ends only
                results = {(r[0], r[2]): r[8] for r in
                           list(csv.reader(io.StringIO(raw.decode("ascii"), newline="")))[1:]}
                self.assertEqual(len(results), 3 + 4 + 4)
                failed = {k for k, v in results.items() if v == "fail"}
                self.assertEqual(failed, {("2", "altitude")} if c == off else set())
                text = sheets[0][:-4] + ".txt"
                with open(text, "rb") as f:
                    self.assertIn(b"Result: " + (b"failed 2/3" if c == off else b"passed 3/3"),
                                  f.read())


if __name__ == "__main__":
    kesrig.main()
