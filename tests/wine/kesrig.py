"""Test rig for the Wine end-to-end tests: KES-Server.exe under Wine on its own Xvfb, driven by
uidriver.exe over pipes, by raw TCP clients on loopback and by kes-pilot (KES_PILOT).

Each test gets a folder of its own holding a Wine prefix (a copy of one template prefix), a run
folder with its Vslot.dat, the logs of every program it starts and, on failure, a screenshot. It
starts its own Xvfb (display number chosen by Xvfb itself) and picks a free TCP port for KES_PORT,
so tests run in parallel. Every wait is bounded; at the end the rig stops what it started by
process id and runs `wineserver -k` in the test's prefix.

Run as `kesrig.py --make-template` to build the template prefix (the CTest fixture does that).
"""

import contextlib
import errno
import fcntl
import json
import os
import selectors
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from collections import namedtuple

MAIN_TITLE = "Kestrelwatch -Server"
MAIN_CLASS = "KestrelSkydeck"
GREETING = b"KESTRELSKYDECK SERVER v1.00 betaTest"

# Menu commands and control ids of the server's resources.
CMD_ABOUT = 65535
CMD_SERVER_OPTION = 40002
CMD_FILE_CLOSE = 57602
USER_MANAGER_BUTTON = 1001  # main window
UM_NAVIGATION = 1223  # User Manager panel
CLOSE = 8  # the Close button of the per-user dialogs

POLL = 0.05

KEEP = object()  # start_server: leave Vslot.dat as it is

# Settings made once in the template prefix. Without a window manager Wine waits up to two seconds
# for every managed window that is hidden, so windows are left unmanaged.
TEMPLATE_SETTINGS = [
    ["reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N", "/f"],
]
TEMPLATE_VERSION = "1"

# Files the tests never change, shared with the template by hard links; the rest is copied.
LINKED_SUFFIXES = (".dll", ".exe", ".drv", ".sys", ".ocx", ".acm", ".cpl", ".tlb", ".nls",
                   ".ttf", ".ttc", ".fon", ".msstyles", ".mui", ".ax", ".ds", ".vxd", ".com",
                   ".manifest", ".cat", ".inf", ".pnf")


def win_bin():
    folder = os.environ.get("KES_WIN_BIN", "")
    if not folder:
        raise RuntimeError("KES_WIN_BIN is not set: configure with -DKES_WIN_BIN=<build/win/bin>")
    return folder


def win_program(name):
    path = os.path.join(win_bin(), name)
    if not os.path.isfile(path):
        raise RuntimeError(f"{path} is missing: build it with `make win`")
    return path


def pilot_program():
    path = os.environ.get("KES_PILOT", "")
    if not path:
        raise RuntimeError("KES_PILOT is not set: it names the native kes-pilot program")
    if not os.path.isfile(path):
        raise RuntimeError(f"{path} is missing: build it with `make native`")
    return path


def template_dir():
    default = os.path.join(tempfile.gettempdir(), f"kes-wine-template-{os.getuid()}")
    return os.environ.get("KES_WINE_TEMPLATE", default)


def wine_version():
    out = subprocess.run(["wine", "--version"], capture_output=True, text=True, timeout=30)
    return out.stdout.strip()


def wine_env(prefix, display=None):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("KES_PORT", None)
    if display is not None:
        env["DISPLAY"] = display
    else:
        env.pop("DISPLAY", None)
    return env


def stop_wineserver(prefix, timeout=30):
    """Ends every Wine process of the prefix and its wineserver."""
    env = wine_env(prefix)
    try:
        subprocess.run(["wineserver", "-k"], env=env, timeout=timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, timeout=timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        pass


def ensure_template():
    """Builds the template prefix unless an up-to-date one is there; safe to call in parallel."""
    path = template_dir()
    stamp_text = f"{wine_version()} {TEMPLATE_VERSION}\n"
    stamp = os.path.join(path, "kes-template.stamp")
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            with open(stamp) as f:
                if f.read() == stamp_text:
                    return path
        except OSError:
            pass
        started = time.monotonic()
        fresh = path + f".new-{os.getpid()}"
        shutil.rmtree(fresh, ignore_errors=True)
        env = wine_env(fresh)
        try:
            subprocess.run(["wineboot", "-i"], env=env, timeout=180, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for args in TEMPLATE_SETTINGS:
                subprocess.run(["wine"] + args, env=env, timeout=60, check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # The wineserver writes the registry when it ends.
            subprocess.run(["wineserver", "-w"], env=env, timeout=60)
        finally:
            stop_wineserver(fresh)
        if not os.path.isfile(os.path.join(fresh, "system.reg")):
            raise RuntimeError(f"wineboot made no prefix in {fresh}")
        with open(os.path.join(fresh, "kes-template.stamp"), "w") as f:
            f.write(stamp_text)
        shutil.rmtree(path, ignore_errors=True)
        os.rename(fresh, path)
        print(f"template prefix {path} made in {time.monotonic() - started:.1f} s", flush=True)
    return path


def copy_prefix(template, target):
    """A prefix of the test's own: big module files linked, everything else copied."""

    def link_or_copy(src, dst):
        if src.lower().endswith(LINKED_SUFFIXES):
            os.link(src, dst)
        else:
            shutil.copy2(src, dst)

    shutil.copytree(template, target, symlinks=True, copy_function=link_or_copy,
                    ignore=shutil.ignore_patterns("kes-template.stamp"))


def wait_for(probe, timeout, what, seen=None):
    """Polls probe() until it returns something true and returns that; fails after timeout,
    naming what it waited for and what it saw last (seen(), or probe's last result)."""
    end = time.monotonic() + timeout
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() >= end:
            shown = seen() if seen is not None else last
            raise AssertionError(f"timed out after {timeout} s waiting for {what}"
                                 f" (last seen: {shown!r})")
        time.sleep(POLL)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# ---- the UI driver --------------------------------------------------------------------------

Window = namedtuple("Window", "hwnd pid visible cls title")
Child = namedtuple("Child", "hwnd id visible cls text")
MessageBox = namedtuple("MessageBox", "hwnd pid icon caption text buttons")


class DriverError(Exception):
    pass


def unescape(field):
    out = bytearray()
    data = field.encode("latin-1")
    i = 0
    while i < len(data):
        c = data[i]
        if c == 0x5C and i + 1 < len(data):
            n = chr(data[i + 1])
            if n == "x" and i + 3 < len(data):
                out.append(int(data[i + 2:i + 4], 16))
                i += 4
                continue
            out.append({"t": 9, "n": 10, "r": 13}.get(n, data[i + 1]))
            i += 2
            continue
        out.append(c)
        i += 1
    return out.decode("latin-1")


def escape(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
            .replace("\r", "\\r"))


class UiDriver:
    """uidriver.exe under the test's prefix, one command line in, one answer line out."""

    def __init__(self, env, log):
        self.proc = subprocess.Popen(["wine", win_program("uidriver.exe")], env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log,
                                     start_new_session=True)
        self._buffer = b""
        self._selector = selectors.DefaultSelector()
        self._selector.register(self.proc.stdout, selectors.EVENT_READ)
        wait_for(lambda: self.call_raw("ping", timeout=30)[0] == "ok", 30, "uidriver")

    def _readline(self, timeout):
        end = time.monotonic() + timeout
        while b"\n" not in self._buffer:
            left = end - time.monotonic()
            if left <= 0 or not self._selector.select(left):
                raise DriverError(f"uidriver gave no answer within {timeout} s")
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise DriverError("uidriver ended")
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        return line.decode("latin-1")

    def call_raw(self, *args, timeout=10):
        line = "\t".join(escape(str(a)) for a in args) + "\n"
        self.proc.stdin.write(line.encode("latin-1"))
        self.proc.stdin.flush()
        return [unescape(f) for f in self._readline(timeout).split("\t")]

    def call(self, *args, timeout=10):
        """The answer's fields after "ok"; raises DriverError on "err"."""
        fields = self.call_raw(*args, timeout=timeout)
        if fields[0] != "ok":
            raise DriverError(f"{args}: {fields[1:] if len(fields) > 1 else fields}")
        return fields[1:]

    @staticmethod
    def _records(fields, size, kind):
        count = int(fields[0])
        rows = fields[1:]
        return [kind(*rows[i * size:(i + 1) * size]) for i in range(count)]

    def windows(self, pid=0):
        rows = self._records(self.call("windows", pid), 5, Window)
        return [w._replace(pid=int(w.pid), visible=w.visible == "1") for w in rows]

    def find(self, title, cls="*", pid=0):
        fields = self.call_raw("find", title, cls, pid)
        return fields[1] if fields[0] == "ok" else None

    def children(self, hwnd):
        rows = self._records(self.call("children", hwnd), 5, Child)
        return [c._replace(id=int(c.id), visible=c.visible == "1") for c in rows]

    def exists(self, hwnd):
        return self.call("exists", hwnd)[0] == "1"

    def text(self, hwnd, control=None):
        args = ("text", hwnd) if control is None else ("text", hwnd, control)
        return self.call(*args)[0]

    def set_text(self, hwnd, control, text):
        self.call("settext", hwnd, control, text)

    def items(self, hwnd, control):
        fields = self.call("items", hwnd, control)
        return fields[1:1 + int(fields[0])]

    def select(self, hwnd, control, row):
        self.call("select", hwnd, control, row)

    def click(self, hwnd, control):
        return self.call("click", hwnd, control)[0]

    def command(self, hwnd, command_id):
        self.call("command", hwnd, command_id)

    def msgbox(self, pid=0):
        fields = self.call_raw("msgbox", pid)
        if fields[0] != "ok":
            return None
        return MessageBox(fields[1], int(fields[2]), fields[3], fields[4], fields[5], fields[6:])

    def press(self, hwnd, button=None):
        args = ("press", hwnd) if button is None else ("press", hwnd, button)
        return self.call(*args)[0]

    def close(self, hwnd):
        self.call("close", hwnd)

    def rect(self, hwnd):
        return tuple(int(v) for v in self.call("rect", hwnd))

    def move(self, hwnd, x, y, width, height):
        self.call("move", hwnd, x, y, width, height)

    def quit(self):
        try:
            self.call_raw("quit", timeout=5)
        except (DriverError, OSError):
            pass


# ---- raw TCP client -------------------------------------------------------------------------


def init_user(callsign, buffer_size=65535, rate=1000, user_type=b"pilot", maker=b"Cessna",
              model=b"C172", engines=1, engine_type=b"piston"):
    """The 160-byte INITUSER message; texts are bytes or str, cut to their fields."""

    def field(value, size):
        if isinstance(value, str):
            value = value.encode("latin-1")
        return value[:size].ljust(size, b"\0")

    return (b"INITUSER" + struct.pack("<ii", buffer_size, rate) + field(callsign, 32) +
            field(user_type, 32) + field(maker, 32) + field(model, 36) +
            struct.pack("<i", engines) + field(engine_type, 8))


def resume(key, callsign):
    """The 86-byte RESUME message; key is the 8 bytes of the admission reply."""
    if isinstance(callsign, str):
        callsign = callsign.encode("latin-1")
    return b"RESUME" + key[:8] + b"\0" * 8 + callsign[:64].ljust(64, b"\0")


class Client:
    """One TCP connection to the server on loopback."""

    def __init__(self, port, timeout=15):
        end = time.monotonic() + timeout
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=2)
                self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                break
            except OSError:
                if time.monotonic() >= end:
                    raise
                time.sleep(POLL)

    def send(self, data):
        self.sock.sendall(data)

    def read(self, count, timeout=10):
        """Up to count bytes: fewer when the server closes first or the time runs out."""
        end = time.monotonic() + timeout
        data = b""
        while len(data) < count:
            left = end - time.monotonic()
            if left <= 0:
                break
            self.sock.settimeout(left)
            try:
                chunk = self.sock.recv(count - len(data))
            except socket.timeout:
                break
            except ConnectionResetError:
                break
            if not chunk:
                break
            data += chunk
        return data

    def greeting(self, timeout=10):
        return self.read(len(GREETING), timeout)

    def closed_within(self, timeout):
        """True when the server closes the connection within timeout (data before it ignored)."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return False
            self.sock.settimeout(left)
            try:
                if not self.sock.recv(4096):
                    return True
            except socket.timeout:
                return False
            except OSError as e:
                if e.errno in (errno.ECONNRESET, errno.EPIPE):
                    return True
                raise

    def close(self):
        self.sock.close()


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


class Responder:
    """The receiving side of a Client on a thread of its own: keeps every byte the server sends and
    the arrival time of each 4-byte request tag, and answers a tag with the bytes that
    answer(tag) returns (nothing for None). Meant for a user that gets only tags ("navi", "quit"
    ...), which is all the server sends once a user is admitted and no command is given."""

    def __init__(self, client, answer=None):
        self.client = client
        self.answer = answer
        self.closed = False  # the server closed the connection
        self._lock = threading.Lock()
        self._data = bytearray()
        self._tags = []  # (monotonic time, tag)
        self._stop = False
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        sock = self.client.sock
        pending = b""
        while not self._stop:
            sock.settimeout(0.05)
            try:
                chunk = sock.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                chunk = b""
            if not chunk:
                self.closed = True
                return
            now = time.monotonic()
            pending += chunk
            with self._lock:
                self._data += chunk
            while len(pending) >= 4:
                tag, pending = pending[:4], pending[4:]
                with self._lock:
                    self._tags.append((now, tag))
                reply = self.answer(tag) if self.answer is not None else None
                if reply:
                    try:
                        sock.sendall(reply)
                    except OSError:
                        pass

    def data(self):
        with self._lock:
            return bytes(self._data)

    def tags(self, since=0.0):
        """(time, tag) of every tag that arrived at or after since."""
        with self._lock:
            return [(t, tag) for t, tag in self._tags if t >= since]

    def count(self, tag, since=0.0):
        return sum(1 for _, t in self.tags(since) if t == tag)

    def stop(self):
        self._stop = True
        self._thread.join(5)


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


# ---- one test's world -----------------------------------------------------------------------


class Server:
    """One KES-Server.exe process of the test."""

    def __init__(self, rig, name, port):
        self.rig = rig
        self.name = name
        self.port = port
        self.run_dir = rig.run_dir
        self.winpid = None  # the Windows process id, once its main window is known
        self.main = None
        self.log = open(os.path.join(rig.dir, f"{name}.log"), "wb")
        env = dict(rig.env, KES_PORT=str(port))
        self.proc = subprocess.Popen(["wine", win_program("KES-Server.exe")], cwd=self.run_dir,
                                     env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)

    def running(self):
        return self.proc.poll() is None

    def exit_code(self, timeout=15):
        """The program's exit code as wine returns it (-1 shows as 255)."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.name} still runs after {timeout} s") from None

    def exe_pid(self):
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
        self.servers = []
        self.xvfb = None
        self.driver = None
        for program in ("KES-Server.exe", "uidriver.exe"):
            win_program(program)  # a missing program fails the test before anything starts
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
            copy_prefix(ensure_template(), self.prefix)
            self.display = self._start_xvfb()
            self.env = wine_env(self.prefix, self.display)
            self.driver = UiDriver(self.env, self._log("uidriver.log"))
        except BaseException:
            self.failed = True
            self.close()
            raise

    def _log(self, name):
        f = open(os.path.join(self.dir, name), "wb")
        self._logs.append(f)
        return f

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                stderr=self._log("xvfb.log"), start_new_session=True)
            os.close(write_end)
            write_end = -1
            with selectors.DefaultSelector() as sel:
                sel.register(read_end, selectors.EVENT_READ)
                text = b""
                end = time.monotonic() + 20
                while not text.endswith(b"\n"):
                    left = end - time.monotonic()
                    if left <= 0 or not sel.select(left):
                        raise RuntimeError("Xvfb gave no display number within 20 s")
                    chunk = os.read(read_end, 64)
                    if not chunk:
                        raise RuntimeError("Xvfb ended without a display")
                    text += chunk
            return ":" + text.decode().strip()
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)

    # servers and clients

    def write_vslot(self, text):
        path = os.path.join(self.run_dir, "Vslot.dat")
        if text is None:
            if os.path.exists(path):
                os.remove(path)
        else:
            with open(path, "w") as f:
                f.write(text)

    def start_server(self, vslot="4", port=None, name=None):
        """Starts KES-Server.exe in the run folder; vslot is Vslot.dat's text, None for no file
        and KEEP to leave the file as it is."""
        if vslot is not KEEP:
            self.write_vslot(vslot)
        server = Server(self, name or f"server{len(self.servers) + 1}", port or free_port())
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

    def start_ready_server(self, vslot="4"):
        server = self.start_server(vslot)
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

    def wait_rows(self, server, expected, timeout=15):
        """Waits until the users list shows exactly the rows expected."""
        expected = list(expected)
        rows = []

        def probe():
            rows[:] = self.rows(server)
            return rows == expected

        wait_for(probe, timeout, f"the users list {expected}", seen=lambda: rows)

    def open_user_manager(self, server, row=0):
        """Selects the users list's row, presses "User Manager" and returns the panel."""
        self.driver.select(server.main, "LISTBOX", row)
        self.driver.command(server.main, USER_MANAGER_BUTTON)
        return self.wait_window("User Manager", "#32770", server.winpid)

    def open_navigation(self, server, panel):
        """Presses the panel's "Navigation" and returns the view."""
        self.driver.command(panel, UM_NAVIGATION)
        return self.wait_window("Navigation", "#32770", server.winpid)

    def rows(self, server):
        return self.driver.items(server.main, "LISTBOX")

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
        path = os.path.join(self.dir, f"{name}.png")
        try:
            xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.display],
                                 capture_output=True, timeout=20)
            subprocess.run(["convert", "xwd:-", path], input=xwd.stdout, timeout=30,
                           capture_output=True)
        except (subprocess.TimeoutExpired, OSError, AttributeError):
            return None
        return path if os.path.exists(path) else None

    def close(self):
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
            stop_wineserver(self.prefix)
        if self.driver is not None:
            try:
                self.driver.proc.wait(10)
            except subprocess.TimeoutExpired:
                os.kill(self.driver.proc.pid, signal.SIGKILL)
                self.driver.proc.wait(10)
        if self.xvfb is not None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait(10)
        for f in self._logs:
            f.close()
        if self.failed or os.environ.get("KES_WINE_KEEP"):
            print(f"test folder kept: {self.dir}", flush=True)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)


class KesTestCase(unittest.TestCase):
    """A test with a rig of its own; on failure a screenshot is saved and its path printed."""

    def setUp(self):
        self.rig = Rig(self.id())
        self.ui = self.rig.driver
        self.addCleanup(self.rig.close)
        self._shots = 0

    def _evidence(self):
        self.rig.failed = True
        self._shots += 1
        shot = self.rig.screenshot("failure" if self._shots == 1 else f"failure{self._shots}")
        print(f"\nscreenshot: {shot}" if shot else "\nno screenshot could be taken", flush=True)

    def _callTestMethod(self, method):
        try:
            method()
        except unittest.SkipTest:
            raise
        except BaseException:
            self._evidence()
            raise

    @contextlib.contextmanager
    def subTest(self, msg=None, **params):
        # A failing sub-test does not end the test, so its screenshot is taken here.
        with super().subTest(**params) if msg is None else super().subTest(msg, **params):
            try:
                yield
            except unittest.SkipTest:
                raise
            except BaseException:
                self._evidence()
                raise


def main():
    unittest.main(verbosity=2)


if __name__ == "__main__":
    if sys.argv[1:] == ["--make-template"]:
        ensure_template()
    else:
        sys.exit("usage: kesrig.py --make-template")
