"""The programs a Wine test starts beside its rig: KES-Server.exe under Wine (`Server`) and the
native kes-pilot (`Pilot`), the TCP ports the servers listen on (`free_port`), and what the tests
read of a running process (`descendants`, `cpu_seconds`, `cpu_share`, `cpu_shares`) and the
wineserver of a prefix (`wineserver_pid`). Each process is ended by its own pid (`kill_process`)."""

import fcntl
import json
import os
import random
import signal
import socket
import subprocess
import tempfile
import time

import winehost


# Server ports come from KES_PORT_RANGE ("FIRST-LAST"; by default 20000-31999, below the system's
# ephemeral range, so that no outgoing connection of a test running beside this one takes a port
# between its pick and the server's bind). A lock file per port, held until this process ends,
# keeps parallel tests from picking the same one; two runs on one machine give each its own range.
SERVER_PORTS = winehost.number_range("KES_PORT_RANGE", range(20000, 32000))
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
    raise RuntimeError(f"no free port in KES_PORT_RANGE"
                       f" ({SERVER_PORTS.start}-{SERVER_PORTS.stop - 1})")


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
    return cpu_shares([pid], seconds)[0]


def cpu_shares(pids, seconds):
    """Share of one core used by each of pids over the same seconds."""
    start_cpu, start = [cpu_seconds(p) for p in pids], time.monotonic()
    time.sleep(seconds)
    end_cpu, elapsed = [cpu_seconds(p) for p in pids], time.monotonic() - start
    return [(e - s) / elapsed for s, e in zip(start_cpu, end_cpu)]


def wineserver_pid(prefix):
    """The pid of the wineserver of this prefix alone, or None while it has none. A wineserver
    works in a folder named server-DEV-INODE, DEV and INODE (in hex) those of its prefix folder
    (under /tmp/.wine-UID, or a /tmp/wine-XXXXXX of its own in Debian's Wine), so the wineserver
    process whose working folder has that name is this prefix's."""
    st = os.stat(prefix)
    name = f"server-{st.st_dev:x}-{st.st_ino:x}"
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.path.basename(os.readlink(f"/proc/{entry}/cwd")) != name:
                continue
            with open(f"/proc/{entry}/comm") as f:
                if f.read().startswith("wineserver"):  # wineserver, wineserver32, wineserver64
                    return int(entry)
        except OSError:
            continue
    return None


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

    def wineserver_pid(self):
        """The Linux pid of the wineserver of the test's own prefix."""
        return wineserver_pid(self.rig.prefix)

    def stop(self):
        kill_process(self.proc)
        self.log.close()
