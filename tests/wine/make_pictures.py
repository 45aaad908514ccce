#!/usr/bin/env python3
"""The pictures of the operator's manual: runs KES-Server.exe under Wine with kes-pilot ALPHA
connected, opens each window through the UI driver and saves it, cropped to its rectangle, as a
palette PNG (docs/pictures/NAME.png by default). Setup's first page comes from the installable
set that KES_INSTALLER names, when it is there. `make pictures` runs it with the rig's environment.

    make_pictures.py [--out FOLDER]
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

import kesrig
import winehost
from kesids import (ID_FILE_BOARD, ID_FILE_GRAPH, IDC_BOARD_LESSON, IDC_BOARD_LIST,
                    IDC_CO_ENGINE, IDC_FR_ADD_B, IDC_FR_ADD_N, IDC_FR_DELAY, IDC_FR_MEASURE, IDC_FR_REGISTER,
                    IDC_FR_SET_PRECISION, IDC_FR_STATUS, IDC_FR_STOP, IDC_FR_VAR_LIST,
                    IDC_GRAPH_COLUMNS, IDC_GRAPH_STATUS, IDC_UM_ELECTRICS, IDC_UM_FAILURES,
                    IDC_UM_FLIGHT_RECORDER, IDC_UM_GPS, IDC_UM_RADIO, IDC_UM_TRANSITION_LOAD)
from waits import wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "docs", "pictures"))

# Time for a window to paint its first figures (the views poll the pilot a few times a second).
SETTLE = 1.5
# The views, as the User Manager's buttons and the captions of the windows they open.
VIEWS = [("gps", IDC_UM_GPS, "GPS"), ("radio", IDC_UM_RADIO, "Radio"),
         ("electrics", IDC_UM_ELECTRICS, "ELECTRICS"),
         ("navigation", kesrig.UM_NAVIGATION, "Navigation")]
# The rig's Xvfb screen.
SCREEN = (1280, 1024)  # KES_XVFB_SCREEN of the pictures target
ALERT_COLUMN, GRADE_COLUMN = 13, 15  # the Board's columns (board/board_rows.h)
OPEN_FILE_NAME = 1148  # the file name box of Windows' open-file dialog
# Rows of the flight recorder's variable list: TICK18 and the plane's altitude, its latitude and
# longitude, System Time.
TICK18_ROW, PLANE_ALTITUDE_ROW = 0, 72
LATITUDE_ROW, LONGITUDE_ROW, SYSTEM_TIME_ROW = 70, 71, 909
# Seconds of flight recorded for the Graph's picture.
GRAPH_FLIGHT = 20


class Pictures:
    def __init__(self, rig, out):
        self.rig, self.ui, self.out = rig, rig.driver, out
        self.saved = []

    def save(self, hwnd, name, settle=SETTLE):
        """Lets the window paint and saves it, cropped to its rectangle, as name.png."""
        path = os.path.join(self.out, f"{name}.png")
        time.sleep(settle)
        x, y, width, height = self.ui.rect(hwnd)
        visible = (max(x, 0), max(y, 0), width + min(x, 0), height + min(y, 0))
        winehost.grab_screen(self.rig.display, f"PNG8:{path}", visible, ["-strip", "-colors", "64"])
        if self.colours(path) <= 2:
            raise RuntimeError(f"{name}: the window is unpainted (one flat colour)")
        self.saved.append(path)
        print(f"{path}: {visible[2]}x{visible[3]}", flush=True)

    @staticmethod
    def colours(path):
        out = subprocess.run(["identify", "-format", "%k", path], capture_output=True, text=True,
                             timeout=30)
        return int(out.stdout.strip() or 0)

    def close(self, hwnd):
        """Closes the window with its Close (or OK) button, or with WM_CLOSE when it has none."""
        ids = {c.id for c in self.ui.children(hwnd)}
        button = next((b for b in (kesrig.CLOSE, kesrig.OK) if b in ids), None)
        if button is None:
            self.ui.close(hwnd)
        else:
            self.ui.click(hwnd, button)
        self.rig.wait_gone(hwnd)

    def server_windows(self, smoke=False):
        rig = self.rig
        server = rig.start_ready_server("4")
        rig.start_pilot(server, "ALPHA", "--engines", 4)
        rig.wait_rows(server, ["ALPHA    (CONNECT)"])
        rig.select_row(server, 0)
        self.save(server.main, "main")
        if smoke:
            return

        option = rig.open_dialog(server.main, kesrig.CMD_SERVER_OPTION, "Server Option")
        self.save(option, "server_option")
        self.close(option)

        self.ui.command(server.main, kesrig.RADAR_BUTTON)
        radar = rig.wait_window("Radar", "#32770", server.winpid)
        self.save(radar, "radar", settle=3)
        self.close(radar)

        panel = rig.open_dialog(server.main, kesrig.USER_MANAGER_BUTTON, "User Manager")
        self.save(panel, "user_manager")
        for name, button, caption in VIEWS:
            view = rig.open_dialog(panel, button, caption)
            self.save(view, name)
            self.close(view)

        launcher = rig.open_dialog(panel, IDC_UM_FAILURES, "Controlls open")
        self.save(launcher, "controls_open")
        self.ui.click(launcher, IDC_CO_ENGINE)
        console = rig.wait_window("Engine controlls", "#32770", server.winpid)
        self.save(console, "engine_controls")
        self.close(console)
        self.close(launcher)

        self.recorder(server, panel)

        transition = rig.open_dialog(panel, IDC_UM_TRANSITION_LOAD, "Transition")
        self.save(transition, "transition")
        self.close(transition)

        self.graph(server, panel)

    def graph(self, server, panel):
        """The Graph on a recording of the list above with the position and System Time added:
        TICK18 and PLANE_ALTITUDE ticked, the cursor over the middle, the Track pane beside."""
        rig, ui = self.rig, self.ui
        recorder = rig.open_dialog(panel, IDC_UM_FLIGHT_RECORDER, "Flight recorder on file")
        for row in (LATITUDE_ROW, LONGITUDE_ROW, SYSTEM_TIME_ROW):
            ui.select(recorder, IDC_FR_VAR_LIST, row)
            ui.click(recorder, IDC_FR_ADD_N)
        ui.set_text(recorder, IDC_FR_DELAY, "100")
        ui.set_text(recorder, IDC_FR_MEASURE, "100000")
        ui.click(recorder, IDC_FR_REGISTER)
        time.sleep(GRAPH_FLIGHT)
        ui.command(server.main, ID_FILE_GRAPH)
        graph = rig.wait_window("Graph", "#32770", server.winpid)
        ui.move(graph, 40, 40, 1000, 620)
        wait_for(lambda: ui.text(graph, IDC_GRAPH_STATUS).startswith("Regflt: "), 10, "the log")
        names = ui.items(graph, IDC_GRAPH_COLUMNS)
        for name in ("TICK18", "PLANE_ALTITUDE"):
            ui.tick(graph, IDC_GRAPH_COLUMNS, names.index(name))
        ui.click(recorder, IDC_FR_STOP)
        wait_for(lambda: ui.text(recorder, IDC_FR_STATUS) == "READY TO REGISTER", 10,
                 "the recording stopped")
        self.close(recorder)
        ui.command(server.main, ID_FILE_GRAPH)  # "Graph" again: the window to the front
        x, y, width, height = ui.client(graph)
        ui.hover(graph, width * 45 // 100, height // 2)
        self.save(graph, "graph", settle=2)
        self.close(graph)

    def board(self):
        """The Board with five pilots, KES3 in a stall: its own server, so that the pilots'
        call-signs are the manual's."""
        rig = self.rig
        server = rig.start_ready_server("8")
        rig.start_pilot(server, "KES", "--pilots", 5, "--exceed", "stall@3:5-600")
        rig.wait_rows(server, [f"KES{k}    (CONNECT)" for k in range(1, 6)])
        self.ui.command(server.main, ID_FILE_BOARD)
        board = rig.wait_window("Board", "#32770", server.winpid)
        x, y, width, _ = self.ui.rect(board)
        self.ui.move(board, x, y, width, 200)
        wait_for(lambda: any(r[ALERT_COLUMN] == "stall"
                             for r in self.ui.cells(board, IDC_BOARD_LIST)), 20,
                 "KES3's stall on the Board")
        self.save(board, "board", settle=1.5)
        self.close(board)
        server.stop()

    def board_lesson(self):
        """The Board during a lesson: five pilots flying the example steep-turns.txt, KES3 off
        its altitude in the hold."""
        rig = self.rig
        server = rig.start_ready_server("8")
        lesson = os.path.join(server.run_dir, "Lessons", "steep-turns.txt")
        rig.start_pilot(server, "KES", "--pilots", 5, "--lesson", lesson, "--lesson-lead", 5,
                        "--off", "1@3:altitude")
        rig.wait_rows(server, [f"KES{k}    (CONNECT)" for k in range(1, 6)])
        self.ui.command(server.main, ID_FILE_BOARD)
        board = rig.wait_window("Board", "#32770", server.winpid)
        self.ui.click(board, IDC_BOARD_LESSON)
        dialog = rig.wait_window("Open", "#32770", server.winpid)
        self.ui.set_text(dialog, OPEN_FILE_NAME, "Z:" + lesson.replace("/", "\\"))
        self.ui.click(dialog, kesrig.OK)
        rig.wait_gone(dialog)
        _, _, width, _ = self.ui.rect(board)
        self.ui.move(board, 0, 0, min(width, SCREEN[0]), 200)
        wait_for(lambda: any(r[GRADE_COLUMN] == "failed 1/3"
                             for r in self.ui.cells(board, IDC_BOARD_LIST)), 40,
                 "KES3 failing its hold on the Board")
        self.save(board, "board_lesson", settle=1.5)
        self.close(board)
        server.stop()

    def recorder(self, server, panel):
        rig = self.rig
        recorder = rig.open_dialog(panel, IDC_UM_FLIGHT_RECORDER, "Flight recorder on file")
        for row, button in [(TICK18_ROW, IDC_FR_ADD_B), (PLANE_ALTITUDE_ROW, IDC_FR_ADD_N)]:
            self.ui.select(recorder, IDC_FR_VAR_LIST, row)
            self.ui.click(recorder, button)
        self.ui.click(recorder, IDC_FR_SET_PRECISION)
        precision = rig.wait_window("Set var prec", "#32770", server.winpid)
        self.save(precision, "var_precision")
        self.close(precision)

        oriented = self.ui.items(recorder, IDC_FR_VAR_LIST).index("Oriented position")
        self.ui.select(recorder, IDC_FR_VAR_LIST, oriented)
        self.ui.click(recorder, IDC_FR_ADD_N)
        special = rig.wait_window("Special Var Options", "#32770", server.winpid)
        self.save(special, "oriented_position_options")
        self.close(special)
        self.save(recorder, "flight_recorder")
        self.close(recorder)

    def setup_page(self):
        """Setup's first page, from the installable set in KES_INSTALLER."""
        folder = os.environ.get("KES_INSTALLER", "")
        if not os.path.isfile(os.path.join(folder, "Data.dat")):
            print("KES_INSTALLER names no installable set: no picture of Setup", flush=True)
            return
        media = os.path.join(self.rig.dir, "media")
        os.mkdir(media)
        for name in ("Setup.exe", "Data.dat"):
            shutil.copy(os.path.join(folder, name), media)
        log = open(os.path.join(self.rig.dir, "setup.log"), "wb")
        proc = subprocess.Popen(["wine", "Setup.exe"], cwd=media, env=self.rig.env,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            page = wait_for(lambda: next((w.hwnd for w in self.ui.windows()
                                          if w.title == "KES Server" and w.cls == "#32770"
                                          and w.visible), None), 30, "Setup's first page")
            self.save(page, "setup", settle=2)
        finally:
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
            log.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=DEFAULT_OUT, help="folder of the PNGs")
    parser.add_argument("--smoke", action="store_true",
                        help="the main window alone, no Setup: a check that the script runs")
    parser.add_argument("--only", choices=["board_lesson"],
                        help="that picture alone, the others left as they are")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rig = kesrig.Rig("pictures.make.windows")
    try:
        pictures = Pictures(rig, args.out)
        if args.only:
            getattr(pictures, args.only)()
            print(f"{len(pictures.saved)} pictures in {args.out}", flush=True)
            return 0
        pictures.server_windows(smoke=args.smoke)
        for server in rig.servers:
            server.stop()
        if not args.smoke:
            pictures.board()
            pictures.board_lesson()
            pictures.setup_page()
    except BaseException:
        rig.save_evidence("failure")
        raise
    finally:
        rig.close()
    print(f"{len(pictures.saved)} pictures in {args.out}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
