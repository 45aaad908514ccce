"""One Wine test's world: its folder, its prefix (a copy of the template prefix), its Xvfb
display, its UI driver, and the servers, clients and pilots it starts (`Rig`).

Each test gets a folder of its own holding the prefix, a run folder with its Vslot.dat, the logs
of every program it starts and, on failure, a screenshot. It starts its own Xvfb (on a display
number Xvfb picks, or one of KES_XVFB_DISPLAYS) and claims a free TCP port for KES_PORT (from
KES_PORT_RANGE), so tests, and whole runs beside each other, run in parallel. Every
wait is bounded; at the end the rig stops what it started by process id and runs `wineserver -k`
in the test's prefix.
"""

import os
import shutil
import tempfile
import time

import winehost
from kesclient import GREETING, Client, Responder, init_user
from processes import Pilot, Server, free_port
from uidriver import UiDriver
from waits import POLL, wait_for

MAIN_TITLE = "Kestrelwatch -Server"
MAIN_CLASS = "KestrelSkydeck"

KEEP = object()  # start_server: leave Vslot.dat as it is

# The Alerts.txt a test gets unless it gives its own: the default limits, judged at the first
# snapshot beyond or within them, and the once-a-second round only while a window asks for it,
# so that a test sees only what it asks for (tests of the watch and persistence give theirs).
RIG_ALERTS = "watch-every-user off\nonset 0\nclear 0\n"


class Rig:
    """The folder, prefix, display, driver and servers of one test."""

    def __init__(self, test_id):
        self.failed = False
        self.closed = False
        self.servers = []
        self.xvfb = None
        self.driver = None
        for program in ("KES-Server.exe", "uidriver.exe"):
            winehost.win_program(program)  # a missing program fails the test before anything starts
        name = test_id.rsplit(".", 2)[-2:]
        self.dir = tempfile.mkdtemp(prefix=f"kes-wine-{'-'.join(name)}-")
        self.prefix = os.path.join(self.dir, "prefix")
        self.run_dir = os.path.join(self.dir, "run")
        os.mkdir(self.run_dir)
        self._logs = []
        self._clients = []
        self._responders = []
        self.pilots = []
        try:
            winehost.copy_prefix(winehost.ensure_template(), self.prefix)
            self.xvfb = winehost.Xvfb(self._log("xvfb.log"))
            self.display = self.xvfb.display
            self.env = winehost.wine_env(self.prefix, self.display)
            self.driver = UiDriver(winehost.win_program("uidriver.exe"), self.env,
                                   self._log("uidriver.log"))
        except BaseException:
            self.failed = True
            self.close()
            raise

    def _log(self, name):
        f = open(os.path.join(self.dir, name), "wb")
        self._logs.append(f)
        return f

    # servers and clients

    def write_server_file(self, name, text, folder=None):
        """A file of the server's folder (the run folder, or folder): the text, or None for no
        file."""
        path = os.path.join(folder or self.run_dir, name)
        if text is None:
            if os.path.exists(path):
                os.remove(path)
        else:
            with open(path, "w") as f:
                f.write(text)

    def write_vslot(self, text, folder=None):
        self.write_server_file("Vslot.dat", text, folder)

    def write_alerts(self, text, folder=None):
        """Alerts.txt beside Vslot.dat: the text, or None for no file."""
        self.write_server_file("Alerts.txt", text, folder)

    def start_server(self, vslot="4", port=None, name=None, program=None, cwd=None, alerts=KEEP):
        """Starts KES-Server.exe (or program) in the run folder (or cwd); vslot is that
        folder's Vslot.dat text, None for no file and KEEP to leave the file as it is. alerts is
        its Alerts.txt text, or None for no file; with KEEP, RIG_ALERTS is written where there is
        none."""
        if vslot is not KEEP:
            self.write_vslot(vslot, cwd)
        if alerts is not KEEP:
            self.write_alerts(alerts, cwd)
        elif not os.path.exists(os.path.join(cwd or self.run_dir, "Alerts.txt")):
            self.write_alerts(RIG_ALERTS, cwd)
        server = Server(self, name or f"server{len(self.servers) + 1}", port or free_port(),
                        program, cwd)
        self.servers.append(server)
        return server

    def main_windows(self):
        return [w for w in self.driver.windows()
                if w.title == MAIN_TITLE and w.cls == MAIN_CLASS]

    def wait_main_window(self, server, timeout=30):
        """Waits for the main window of server (one not yet owned by another server)."""
        taken = {s.winpid for s in self.servers
                 if s is not server and s.winpid is not None and s.running()}

        def probe():
            if not server.running():
                raise AssertionError(f"{server.name} ended with {server.proc.returncode}"
                                     " before its main window appeared")
            for w in self.main_windows():
                if w.visible and w.pid not in taken:
                    return w
            return None

        w = wait_for(probe, timeout, f"the main window of {server.name}")
        server.winpid, server.main = w.pid, w.hwnd
        return w.hwnd

    def start_ready_server(self, vslot="4", cwd=None):
        server = self.start_server(vslot, cwd=cwd)
        self.wait_main_window(server)
        return server

    def wait_msgbox(self, pid=0, timeout=15, exclude=()):
        """Waits for a message box (of process pid, of none in exclude) and returns it, once its
        icon is painted (the driver reads the icon kind from the screen)."""

        def probe():
            box = self.driver.msgbox(pid)
            return box if box is not None and box.pid not in exclude else None

        box = wait_for(probe, timeout, "a message box")
        end = time.monotonic() + 5
        while box.icon == "unknown" and time.monotonic() < end:
            time.sleep(POLL)
            box = probe() or box
        return box

    def wait_window(self, title, cls="*", pid=0, timeout=15):
        return wait_for(lambda: self.driver.find(title, cls, pid), timeout,
                        f"the window {title!r}")

    def wait_gone(self, hwnd, timeout=15):
        wait_for(lambda: not self.driver.exists(hwnd), timeout, f"window {hwnd} to close")

    def open_dialog(self, owner, command, title, timeout=15):
        """Sends the menu or button command to the window owner and returns the dialog titled
        title that shows in owner's process."""
        pid = self.driver.info(owner).pid
        self.driver.command(owner, command)
        return self.wait_window(title, "#32770", pid, timeout)

    def rows(self, server):
        return self.driver.items(server.main, "LISTBOX")

    def select_row(self, server, row):
        """Selects a row of the users list, as a click on it does."""
        self.driver.select(server.main, "LISTBOX", row)

    def wait_rows(self, server, expected, timeout=15):
        """Waits until the users list shows exactly the rows expected."""
        expected = list(expected)
        rows = []

        def probe():
            rows[:] = self.rows(server)
            return rows == expected

        wait_for(probe, timeout, f"the users list {expected}", seen=lambda: rows)

    def connect(self, server, timeout=15):
        client = Client(server.port, timeout)
        self._clients.append(client)
        return client

    def greeted(self, server):
        """A connection that has read the whole greeting."""
        client = self.connect(server)
        greeting = client.greeting()
        if greeting != GREETING:
            raise AssertionError(f"greeting {greeting!r}, expected {GREETING!r}")
        return client

    def admit(self, server, callsign, **fields):
        """A greeted client that sent INITUSER and got its 8-byte key; returns (client, key)."""
        client = self.greeted(server)
        client.send(init_user(callsign, **fields))
        key = client.read(8)
        if len(key) != 8 or key.startswith(b"error"):
            raise AssertionError(f"INITUSER {callsign!r} got {key!r}, expected an 8-byte key")
        return client, key

    def respond(self, client, answer=None):
        """Starts a Responder on client; the rig stops it at the end."""
        responder = Responder(client, answer)
        self._responders.append(responder)
        return responder

    def start_pilot(self, server, callsign, *args):
        """Starts kes-pilot against server with --stats and the extra args; stopped at the end."""
        pilot = Pilot(self, server, callsign, args)
        self.pilots.append(pilot)
        return pilot

    # failure evidence and the end

    def screenshot(self, name="failure"):
        """Saves the display as name.png in the test's folder; returns its path or None."""
        if self.xvfb is None or self.closed:
            return None
        return self.xvfb.screenshot(os.path.join(self.dir, f"{name}.png"))

    def save_evidence(self, name="failure"):
        """Keeps the test's folder and saves a screenshot as name.png; returns its path or None."""
        self.failed = True
        return self.screenshot(name)

    def close(self):
        self.closed = True
        for responder in self._responders:
            responder.stop()
        self._responders = []
        for pilot in self.pilots:
            pilot.kill()
        for client in self._clients:
            client.close()
        self._clients = []
        if self.driver is not None:
            self.driver.quit()
        for server in self.servers:
            server.stop()
        if os.path.isdir(os.path.join(self.prefix, "drive_c")):
            winehost.stop_wineserver(self.prefix)
        if self.driver is not None:
            self.driver.wait_ended()
        if self.xvfb is not None:
            self.xvfb.stop()
        for f in self._logs:
            f.close()
        if self.failed or os.environ.get("KES_WINE_KEEP"):
            print(f"test folder kept: {self.dir}", flush=True)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)
