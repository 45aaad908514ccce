"""A PostgreSQL server of a test's own: initdb into a temporary folder, pg_ctl on a free port of
127.0.0.1 (and a socket in the folder), run as `nobody` when the test runs as root (PostgreSQL
refuses root), stopped by pg_ctl and, should that fail, by its postmaster's own pid."""
import os
import pwd
import shutil
import signal
import socket
import subprocess
import tempfile
import time

PG_BIN = os.environ.get("KES_PG_BIN", "/usr/lib/postgresql/15/bin")
ROLE = "kes"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Cluster:
    def __init__(self, settings=("fsync=off", "synchronous_commit=off")):
        self.dir = tempfile.mkdtemp(prefix="kes-archive-pg-")
        self.data = os.path.join(self.dir, "data")
        self.port = free_port()
        self.settings = settings
        self.user = None
        if os.geteuid() == 0:
            self.user = "nobody"
            entry = pwd.getpwnam(self.user)
            os.chown(self.dir, entry.pw_uid, entry.pw_gid)
        self.pg(["initdb", "-D", self.data, "-U", ROLE, "--auth=trust", "-E", "UTF8",
                 "--no-locale", "--no-sync"])
        self.start()

    def pg(self, args, check=True):
        return subprocess.run([os.path.join(PG_BIN, args[0]), *args[1:]], user=self.user,
                              capture_output=True, text=True, check=check, timeout=120,
                              cwd=self.dir)

    def start(self):
        options = f"-p {self.port} -k {self.dir} -c listen_addresses=127.0.0.1"
        for s in self.settings:
            options += f" -c {s}"
        self.pg(["pg_ctl", "-D", self.data, "-o", options, "-l",
                 os.path.join(self.dir, "server.log"), "-w", "-t", "60", "start"])

    def pid(self):
        try:
            with open(os.path.join(self.data, "postmaster.pid")) as f:
                return int(f.readline())
        except (OSError, ValueError):
            return None

    def stop(self, mode="fast"):
        pid = self.pid()
        if self.pg(["pg_ctl", "-D", self.data, "-m", mode, "-w", "-t", "60", "stop"],
                   check=False).returncode != 0 and pid is not None:
            try:
                os.kill(pid, signal.SIGQUIT)
            except ProcessLookupError:
                pass
            for _ in range(100):
                if self.pid() is None:
                    break
                time.sleep(0.1)

    def close(self):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def url(self, database="postgres"):
        return f"postgresql://{ROLE}@127.0.0.1:{self.port}/{database}"

    def psql(self, sql, database="postgres", check=True):
        """The rows of `sql` as lists of texts (psql's unaligned output, fields split at tabs)."""
        r = subprocess.run([os.path.join(PG_BIN, "psql"), "-X", "-q", "-A", "-t", "-F", "\t",
                            "-v", "ON_ERROR_STOP=1", "-d", self.url(database), "-c", sql],
                           capture_output=True, text=True, timeout=120, env=env())
        if check and r.returncode != 0:
            raise AssertionError(f"psql failed: {r.stderr}")
        return [line.split("\t") for line in r.stdout.splitlines()]

    def new_database(self, name):
        self.psql(f"DROP DATABASE IF EXISTS {name}")
        self.psql(f"CREATE DATABASE {name}")
        return self.url(name)


def env():
    """The environment of the programs the tests run: times in UTC."""
    e = dict(os.environ)
    e["PGTZ"] = "UTC"
    return e
