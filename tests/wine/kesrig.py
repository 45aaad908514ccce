"""Test rig for the Wine end-to-end tests: one test's world (folder, prefix, display, UI driver,
servers, clients and pilots), the process wrappers, and the test case base with its runner.

Each test gets a folder of its own holding a Wine prefix (a copy of one template prefix), a run
folder with its Vslot.dat, the logs of every program it starts and, on failure, a screenshot. It
starts its own Xvfb (display number chosen by Xvfb itself) and claims a free TCP port for KES_PORT,
so tests run in parallel. Every wait is bounded; at the end the rig stops what it started by
process id and runs `wineserver -k` in the test's prefix.

A test module ends with `kesrig.main()`: its runner takes the screenshot at the moment a test or
one of its sub-tests fails, while the rig is still up.
"""

import fcntl
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

import winehost
from kesclient import GREETING, Client, Responder, init_user
from uidriver import UiDriver
from waits import POLL, wait_for

MAIN_TITLE = "Kestrelwatch -Server"
MAIN_CLASS = "KestrelSkydeck"

# Menu commands and control ids of the server's resources.
CMD_ABOUT = 65535
CMD_SERVER_OPTION = 40002
CMD_FILE_CLOSE = 57602
RADAR_BUTTON = 1000  # main window
USER_MANAGER_BUTTON = 1001  # main window
UM_NAVIGATION = 1223  # User Manager panel
CLOSE = 8  # the Close button of the per-user dialogs

KEEP = object()  # start_server: leave Vslot.dat as it is


# Server ports come from below the system's ephemeral range, so that no outgoing connection of a
# test running beside this one takes a port between its pick and the server's bind; a lock file
# per port, held until this process ends, keeps parallel tests from picking the same one.
SERVER_PORTS = range(20000, 32000)
PORT_CLAIMS = os.path.join(tempfile.gettempdir(), "kes-wine-ports")
_claims = []


def free_port():
    os.makedirs(PORT_CLAIMS, exist_ok=True)
    first = random.randrange(len(SERVER_PORTS))
    for k in range(len(SERVER_PORTS)):
        port = SERVER_PORTS[(first + k) % len(SERVER_PORTS)]
        claim = open(os.path.join(PORT_CLAIMS, str(port)), "a")
        try:
            fcntl.flock(claim, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            claim.close()
            continue
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
                s.bind(("127.0.0.1", port))
        except OSError:
            claim.close()
            continue
        _claims.append(claim)
        return port
    raise RuntimeError(f"no free port in {SERVER_PORTS}")


def pilot_program():
    path = os.environ.get("KES_PILOT", "")
    if not path:
        raise RuntimeError("KES_PILOT is not set: it names the native kes-pilot program")
    if not os.path.isfile(path):
        raise RuntimeError(f"{path} is missing: build it with `make native`")
    return path


def kill_process(proc):
    """Ends a process this rig started, by its own pid, and reaps it."""
    if proc.poll() is None:
        try:
            os.kill(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        pass


def descendants(pid):
    """pid and every process below it (from /proc), parents before children."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        p = queue.pop(0)
        found.append(p)
        queue.extend(children.get(p, []))
    return found


def cpu_seconds(pid):
    """utime + stime of one process, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(pid, seconds):
    """Share of one core used by pid over seconds."""
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)


class Pilot:
    """One kes-pilot process (of one or many pilots) playing against a server of the test."""

    def __init__(self, rig, server, callsign, args):
        self.callsign = callsign
        self.log = rig._log(f"pilot-{callsign}-{len(rig.pilots) + 1}.log")
        self.proc = subprocess.Popen(
            [pilot_program(), "--host", "127.0.0.1", "--port", str(server.port), "--callsign",
             callsign, "--stats", *[str(a) for a in args]],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.log,
            start_new_session=True)
        self.stats = None

    def running(self):
        return self.proc.poll() is None

    def finish(self, timeout=15):
        """Ends the program (SIGTERM by its pid unless it ended by itself) and returns
        (exit code, its --stats JSON as a dict)."""
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGTERM)
        try:
            out, _ = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError(f"kes-pilot {self.callsign} did not end within {timeout} s")
        lines = [line for line in out.decode("latin-1").splitlines() if line.startswith("{")]
        self.stats = json.loads(lines[-1]) if lines else None
        return self.proc.returncode, self.stats

    def kill(self):
        kill_process(self.proc)


class Server:
    """One KES-Server.exe process of the test: program (the build's by default) run in cwd (the
    rig's run folder by default)."""

    def __init__(self, rig, name, port, program=None, cwd=None):
        self.rig = rig
        self.name = name
        self.port = port
        self.run_dir = cwd or rig.run_dir
        self.winpid = None  # the Windows process id, once its main window is known
        self.main = None
        self.log = open(os.path.join(rig.dir, f"{name}.log"), "wb")
        env = dict(rig.env, KES_PORT=str(port))
        self.proc = subprocess.Popen(["wine", program or winehost.win_program("KES-Server.exe")],
                                     cwd=self.run_dir, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT,
                                     start_new_session=True)

    def running(self):
        return self.proc.poll() is None

    def exit_code(self, timeout=15):
        """The program's exit code as wine returns it (-1 shows as 255)."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.name} still runs after {timeout} s") from None

    def linux_pid(self):
        """The Linux pid of the process that runs KES-Server.exe: the wine launcher started by
        the rig or one of its descendants."""
        for pid in descendants(self.proc.pid):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if b"KES-Server.exe" in f.read():
                        return pid
            except OSError:
                continue
        return None

    def stop(self):
        kill_process(self.proc)
        self.log.close()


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

    def write_vslot(self, text, folder=None):
        path = os.path.join(folder or self.run_dir, "Vslot.dat")
        if text is None:
            if os.path.exists(path):
                os.remove(path)
        else:
            with open(path, "w") as f:
                f.write(text)

    def start_server(self, vslot="4", port=None, name=None, program=None, cwd=None):
        """Starts KES-Server.exe (or program) in the run folder (or cwd); vslot is that
        folder's Vslot.dat text, None for no file and KEEP to leave the file as it is."""
        if vslot is not KEEP:
            self.write_vslot(vslot, cwd)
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


class KesTestCase(unittest.TestCase):
    """A test with a rig of its own. Run through EvidenceRunner (kesrig.main), a failure of the
    test or of one of its sub-tests saves a screenshot and keeps the test's folder."""

    rig = None  # until setUp has made it

    def setUp(self):
        self.rig = Rig(self.id())
        self.ui = self.rig.driver
        self.addCleanup(self.rig.close)
        self.shots = 0

    # The steps and the checks many tests share

    def open_panel_for_pilot(self, *pilot_args, cwd=None):
        """A ready server (started in cwd, the run folder by default) with kes-pilot ALPHA (given
        the extra args) listed and selected, and its User Manager open; returns (server, pilot,
        panel)."""
        server = self.rig.start_ready_server("4", cwd)
        pilot = self.rig.start_pilot(server, "ALPHA", *pilot_args)
        self.rig.wait_rows(server, ["ALPHA    (CONNECT)"])
        self.rig.select_row(server, 0)
        panel = self.rig.open_dialog(server.main, USER_MANAGER_BUTTON, "User Manager")
        return server, pilot, panel

    def enabled(self, window, control):
        """Whether the child control of window is enabled."""
        child = next(c for c in self.ui.children(window) if c.id == control)
        return self.ui.info(child.hwnd).enabled

    def answer_box(self, server, text, caption, icon):
        """Checks the message box server shows and presses its button."""
        box = self.rig.wait_msgbox(server.winpid)
        self.assertEqual((box.text, box.caption, box.icon), (text, caption, icon))
        self.ui.press(box.hwnd)
        self.rig.wait_gone(box.hwnd)

    def log_lines(self, path):
        """The lines of a log the server writes, each ended by CR LF."""
        with open(path, "rb") as f:
            text = f.read().decode("latin-1")
        self.assertTrue(text == "" or text.endswith("\r\n"), repr(text[-40:]))
        return text.split("\r\n")[:-1]

    def wait_text(self, window, control, text, timeout=15):
        """Waits until the child control of window shows text."""
        wait_for(lambda: self.ui.text(window, control) == text, timeout,
                 f"{text!r} in control {control}", seen=lambda: self.ui.text(window, control))

    def save_evidence(self):
        """Keeps the test's folder and saves a screenshot of the display as it is now."""
        if self.rig is None:
            return
        self.shots += 1
        shot = self.rig.save_evidence("failure" if self.shots == 1 else f"failure{self.shots}")
        print(f"\nscreenshot: {shot}" if shot else "\nno screenshot could be taken", flush=True)


class EvidenceResult(unittest.TextTestResult):
    """Tells a failing KesTestCase to save its evidence. unittest reports each failure as soon as
    the failing part (the test method, a sub-test, setUp) ends, before tearDown and the cleanups
    that close the rig, so the screenshot shows the display as the failure left it."""

    def _evidence(self, test):
        if isinstance(test, KesTestCase):
            test.save_evidence()

    def addError(self, test, err):
        self._evidence(test)
        super().addError(test, err)

    def addFailure(self, test, err):
        self._evidence(test)
        super().addFailure(test, err)

    def addSubTest(self, test, subtest, err):
        if err is not None:
            self._evidence(test)
        super().addSubTest(test, subtest, err)


class EvidenceRunner(unittest.TextTestRunner):
    resultclass = EvidenceResult


def main():
    unittest.main(verbosity=2, testRunner=EvidenceRunner)
