"""Wine test of the Board with `kes-pilot --pilots 5`, pilot 3 flying a scripted stall: a tap
between the pilots and the server keeps each pilot's "navi" bodies, the Board's five rows must
show what those bodies say, the stalling pilot's row turns to alert (text and colour) within 2 s
of its first stalling body and back within 2 s of its first normal one, alerts.log holds both
lines, a click on a heading sorts the rows (again: the other way), a selected row stays with its
pilot when a sort moves it, a double click on it then selects that user in the users list and
opens its User Manager, and the Board asks nothing once closed."""

import math
import os
import re
import struct
import time

import kesids as ids
import kesrig
import test_radar
from waits import wait_for

PILOTS = 5
STALLING = 3  # KES3
STALL_FROM, STALL_TO = 16, 22  # seconds after the pilot connects
LIST = ids.IDC_BOARD_LIST
# The columns (board/board_rows.h).
CALLSIGN, STATE, ALTITUDE, HEIGHT, IAS, HEADING, VS, BANK, G, GROUND, RECORDING, TRANSITION, \
    AGE, ALERT = range(14)
ALERT_RED = (0xFF, 0x30, 0x30)  # an alerted row's background (platform/board_port.h)


class StallTap(test_radar.PilotsTap):
    """The Radar's tap, also noting when each pilot's stall warning went on and off."""

    def __init__(self, server_port, count):
        self.stall_changes = {}  # call-sign -> [(monotonic time, stalling)]
        super().__init__(server_port, count)

    def forward(self, link, tag, body):
        body = super().forward(link, tag, body)
        if tag == b"navi" and body is not None:
            stalling = struct.unpack_from("<i", body, 40)[0] != 0
            changes = self.stall_changes.setdefault(link.callsign, [])
            if not changes or changes[-1][1] != stalling:
                changes.append((time.monotonic(), stalling))
        return body

    def bodies(self):
        with self._lock:
            return dict(self.navi)

    def changes(self, callsign):
        with self._lock:
            return list(self.stall_changes.get(callsign, []))


def expected_numbers(body):
    """The Board's numeric columns of a "navi" body, as the views convert them."""
    f64 = lambda at: struct.unpack_from("<d", body, at)[0]  # noqa: E731
    altitude = f64(24) / 0.3048
    return {ALTITUDE: altitude, HEIGHT: altitude - f64(344) * 256 / 0.3048, IAS: f64(48),
            HEADING: f64(280) % 360, VS: f64(104) * 60, BANK: f64(216), G: f64(160) / 624}


def number(text):
    return float(text.rstrip("\xb0"))


class BoardTest(kesrig.KesTestCase):
    def cells(self, board):
        return self.ui.cells(board, LIST)

    def by_callsign(self, board):
        return {row[CALLSIGN]: row for row in self.cells(board)}

    def red_pixels(self, board):
        x, y, w, h = self.ui.client(board)
        _, _, rgb = test_radar.grab(self.rig.display, x, y, w, h)
        red = bytes(ALERT_RED)
        return sum(1 for i in range(0, len(rgb), 3) if rgb[i:i + 3] == red)

    def test_a_whole_call_sign_of_32_characters_with_del_shown_as_underscore(self):
        server = self.rig.start_ready_server("4")
        callsign = "ABCDEFGHIJKLMNO\x7fQRSTUVWXYZ01234"  # 32 characters, DEL among them
        shown = callsign.replace("\x7f", "_")
        client, _ = self.rig.admit(server, callsign)
        self.ui.command(server.main, ids.ID_FILE_BOARD)
        board = self.rig.wait_window("Board", "#32770", server.winpid)
        wait_for(lambda: [r[CALLSIGN] for r in self.cells(board)] == [shown], 10,
                 "the whole call-sign", seen=lambda: self.cells(board))
        # Its disconnect is an alert: the line names it as the Board does.
        client.close()
        log = os.path.join(server.run_dir, "UserData", "alerts.log")
        wait_for(lambda: os.path.exists(log) and f"   {shown}   disconnected   start\r\n"
                 in open(log, "rb").read().decode("latin-1"), 10, "the disconnected alert")

    def test_the_board_opens_for_twenty_rows_and_keeps_its_columns_whole(self):
        # (The columns stretch only in a window wider than they are, which the test display of
        # 1024 pixels cannot hold: stretchedColumnWidths is tested natively.)
        server = self.rig.start_ready_server("4")
        self.ui.command(server.main, ids.ID_FILE_BOARD)
        board = self.rig.wait_window("Board", "#32770", server.winpid)
        rows, widths = self.ui.columns(board, LIST)
        self.assertGreaterEqual(rows, 20)
        self.assertEqual(len(widths), 16)  # the columns of board/board_rows.h
        x, y, w, h = self.ui.rect(board)
        self.ui.move(board, x, y, w - 300, h)
        wait_for(lambda: self.ui.rect(board)[2] == w - 300, 5, "the Board narrower")
        self.assertEqual(self.ui.columns(board, LIST)[1], widths)  # none shrinks

    def test_five_pilots_on_the_board(self):
        server = self.rig.start_ready_server("8")
        tap = StallTap(server.port, PILOTS)
        self.addCleanup(tap.close)
        self.rig.start_pilot(server, "KES", "--pilots", PILOTS, "--port", tap.port,
                             "--exceed", f"stall@{STALLING}:{STALL_FROM}-{STALL_TO}")
        calls = [f"KES{k}" for k in range(1, PILOTS + 1)]
        self.rig.wait_rows(server, [f"{c}    (CONNECT)" for c in calls])
        self.assertEqual(tap.count("KES1", b"navi"), 0, "navi asked with the Board closed")

        self.ui.command(server.main, ids.ID_FILE_BOARD)
        board = self.rig.wait_window("Board", "#32770", server.winpid)
        self.ui.command(server.main, ids.ID_FILE_BOARD)  # again: still one Board
        time.sleep(0.5)
        self.assertEqual([w.hwnd for w in self.ui.windows(server.winpid) if w.title == "Board"],
                         [board])
        _, _, outer_w, outer_h = self.ui.rect(board)
        self.ui.move(board, 0, 0, min(outer_w + 40, 1000), outer_h + 40)  # resizable
        left, top, width, height = self.ui.client(board)
        listview = next(c.hwnd for c in self.ui.children(board) if c.id == LIST)
        button = next(c.hwnd for c in self.ui.children(board)
                      if c.id == ids.IDC_BOARD_ALERT_LIMITS)
        _, button_y, _, button_h = self.ui.rect(button)

        def list_fits():
            x, y, w, h = self.ui.rect(listview)
            return (x, w, y + h) == (left, width, top + height) and y > button_y + button_h

        wait_for(list_fits, 5, "the list filling the resized Board below its button")
        opened = time.monotonic()

        # Five rows, each filled from its pilot's positions.
        wait_for(lambda: sorted(self.by_callsign(board)) == calls and
                 all(r[ALTITUDE] != "-" for r in self.cells(board)), 10, "five rows with data")
        wait_for(lambda: len(tap.bodies()) == PILOTS, 10, "a navi from every pilot")

        # Freeze what the pilots report, then compare the rows with it (a hold under the 5 s of
        # the no-data alert).
        tap.hold(True)
        time.sleep(2.2)  # two refreshes of the Board
        bodies = tap.bodies()
        rows = self.by_callsign(board)
        tap.hold(False)
        for c in calls:
            with self.subTest(c):
                row = rows[c]
                self.assertEqual(row[STATE], "connected")
                self.assertEqual(row[GROUND], "no")
                self.assertEqual((row[RECORDING], row[TRANSITION]), ("off", "off"))
                self.assertEqual(row[ALERT], "")
                for column, value in expected_numbers(bodies[c]).items():
                    decimals = {BANK: 1, G: 2}.get(column, 0)
                    self.assertLessEqual(abs(number(row[column]) - value),
                                         0.5 * 10 ** -decimals + 1e-9,
                                         f"column {column}: {row[column]} for {value}")
                self.assertIn(int(row[AGE]), (1, 2, 3))  # held for 2.2 s

        # A click on a heading sorts by it, again the other way round.
        self.ui.click_heading(board, LIST, ALTITUDE)
        wait_for(lambda: [number(r[ALTITUDE]) for r in self.cells(board)] ==
                 sorted(number(r[ALTITUDE]) for r in self.cells(board)), 5, "sorted by altitude")
        self.ui.click_heading(board, LIST, CALLSIGN)
        wait_for(lambda: [r[CALLSIGN] for r in self.cells(board)] == calls, 5,
                 "sorted by call-sign")
        self.ui.click_heading(board, LIST, CALLSIGN)
        wait_for(lambda: [r[CALLSIGN] for r in self.cells(board)] == calls[::-1], 5,
                 "sorted by call-sign, the other way")

        # A selected row keeps its user through a sort that moves it, the focus with it.
        self.ui.click_row(board, LIST, calls[::-1].index("KES4"))
        wait_for(lambda: self.ui.selected_row(board, LIST) == (1, 1), 5, "KES4's row selected")
        self.ui.click_heading(board, LIST, CALLSIGN)
        wait_for(lambda: [r[CALLSIGN] for r in self.cells(board)] == calls, 5,
                 "sorted by call-sign again")
        wait_for(lambda: self.ui.selected_row(board, LIST) == (3, 3), 5,
                 "the selection on KES4's new row")
        self.assertEqual(self.cells(board)[3][CALLSIGN], "KES4")

        # The stall: its row turns to alert within 2 s of the first stalling body, and back.
        stalling = f"KES{STALLING}"
        wait_for(lambda: any(s for _, s in tap.changes(stalling)), STALL_FROM + 15,
                 "a stalling navi from " + stalling)
        started = next(t for t, s in tap.changes(stalling) if s)
        wait_for(lambda: self.by_callsign(board)[stalling][ALERT] == "stall",
                 max(0.1, started + 2 - time.monotonic()), "the stall on the Board within 2 s")
        self.assertEqual([c for c, r in self.by_callsign(board).items() if r[ALERT]], [stalling])
        self.assertGreater(self.red_pixels(board), 200, "the stalling row in the alert colour")
        wait_for(lambda: [s for _, s in tap.changes(stalling)][-1:] == [False],
                 STALL_TO - STALL_FROM + 10, "a normal navi again from " + stalling)
        ended = [t for t, s in tap.changes(stalling) if not s][-1]
        wait_for(lambda: self.by_callsign(board)[stalling][ALERT] == "",
                 max(0.1, ended + 2 - time.monotonic()), "the stall gone within 2 s")
        self.assertEqual(self.red_pixels(board), 0, "no row in the alert colour")
        log = os.path.join(self.rig.run_dir, "UserData", "alerts.log")
        with open(log, "rb") as f:
            lines = f.read()
        stamp = rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z   KES3   stall   "
        self.assertRegex(lines, re.compile(stamp + rb"start   [\d.]+ kt\r\n(.*\r\n)*" +
                                           stamp + rb"end   [\d.]+ kt\r\n"))

        # A double click on the selected row, moved by the sort, selects its user in the users
        # list and opens its User Manager.
        row, _ = self.ui.selected_row(board, LIST)
        self.assertEqual(self.cells(board)[row][CALLSIGN], "KES4")
        self.ui.double_click_row(board, LIST, row)
        wait_for(lambda: self.ui.call("selected", server.main, "LISTBOX") == ["3"], 5,
                 "KES4's row selected")
        panel = self.rig.wait_window("User Manager", "#32770", server.winpid)
        self.wait_text(panel, ids.IDC_UM_CALLSIGN, "KES4")

        # About one "navi" a second to each pilot while the Board is open, none once closed.
        for c in calls:
            asked = tap.count(c, b"navi", since=opened)
            seconds = time.monotonic() - opened
            self.assertLessEqual(asked, math.ceil(seconds) + 2, f"navi asked of {c}")
            self.assertGreaterEqual(asked, math.floor(seconds) - 3, f"navi asked of {c}")
        self.ui.close(board)
        self.rig.wait_gone(board)
        closed = time.monotonic()
        time.sleep(2.5)
        for c in calls:
            self.assertEqual(tap.count(c, b"navi", since=closed + 0.3), 0,
                             f"navi asked of {c} after the Board closed")


if __name__ == "__main__":
    kesrig.main()
