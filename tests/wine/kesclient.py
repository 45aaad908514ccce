"""A raw client of the server's TCP protocol for the Wine tests: the admission messages built byte
by byte, one loopback connection, and a receiving side that answers request tags on a thread."""

import errno
import socket
import struct
import threading
import time

from waits import POLL

GREETING = b"KESTRELSKYDECK SERVER v1.00 betaTest"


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
