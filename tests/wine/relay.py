"""A TCP relay between kes-pilots and the server, for tests that must see or change what passes:
each pilot's bytes go to the server section by section (its INITUSER first, whole), the server's
request tags come back with their arrival times. Subclasses decide what a section becomes."""

import socket
import threading
import time

from kesclient import GREETING, init_user
from kesids import kElecBodySize, kGpsBodySize, kNavBodySize, kRadioBodySize

# Body lengths of the sections a pilot sends unasked or in answer to a request.
BODY_SIZES = {b"navi": kNavBodySize, b"radi": kRadioBodySize, b"elec": kElecBodySize,
              b"gpsd": kGpsBodySize, b"cont": 4}
INITUSER_SIZE = len(init_user(""))
GREETING_AND_KEY = len(GREETING) + 8


class Link:
    """One pilot's connection through the relay."""

    def __init__(self):
        self.callsign = None  # once its INITUSER has passed
        self.tags = []  # (time, tag) of the server's requests to it


class Relay:
    """Relays `pilots` connections to the server at server_port; pilots connect to `port`.
    body_sizes gives the body length of each section tag it lets through."""

    def __init__(self, server_port, pilots=1, body_sizes=BODY_SIZES):
        self.server_port = server_port
        self.body_sizes = body_sizes
        self.unknown = b""  # bytes that did not start a known section; that link stops there
        self._lock = threading.Lock()
        self.links = []
        self._listener = socket.create_server(("127.0.0.1", 0))
        self.port = self._listener.getsockname()[1]
        self._sockets = []
        self._threads = [threading.Thread(target=self._accept, args=(pilots,), daemon=True)]
        self._threads[0].start()

    # what a subclass decides, under the relay's lock

    def forward(self, link, tag, body):
        """The body to send on for a section of the pilot's, or None to drop it."""
        return body

    def _accept(self, pilots):
        self._listener.settimeout(30)
        for _ in range(pilots):
            try:
                pilot, _ = self._listener.accept()
            except OSError:
                return
            server = socket.create_connection(("127.0.0.1", self.server_port))
            for s in (pilot, server):
                s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            link = Link()
            with self._lock:
                self.links.append(link)
            self._sockets += [pilot, server]
            for target in (lambda: self._upstream(link, pilot, server),
                           lambda: self._downstream(link, server, pilot)):
                thread = threading.Thread(target=target, daemon=True)
                thread.start()
                self._threads.append(thread)

    @staticmethod
    def _shut(*sockets):
        for s in sockets:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def _upstream(self, link, pilot, server):
        pending = b""
        try:
            while True:
                chunk = pilot.recv(65536)
                if not chunk:
                    break
                pending += chunk
                if link.callsign is None:
                    if len(pending) < INITUSER_SIZE:
                        continue
                    head, pending = pending[:INITUSER_SIZE], pending[INITUSER_SIZE:]
                    server.sendall(head)
                    with self._lock:
                        link.callsign = head[16:48].split(b"\0")[0].decode("latin-1")
                while len(pending) >= 4:
                    tag = pending[:4]
                    if tag not in self.body_sizes:
                        self.unknown = pending
                        raise ConnectionError(f"unknown section {tag!r}")
                    size = self.body_sizes[tag]
                    if len(pending) < 4 + size:
                        break
                    body, pending = pending[4:4 + size], pending[4 + size:]
                    with self._lock:
                        body = self.forward(link, tag, body)
                        if body is not None:
                            server.sendall(tag + body)
        except OSError:
            pass
        self._shut(pilot, server)

    def _downstream(self, link, server, pilot):
        pending, raw = b"", GREETING_AND_KEY
        try:
            while True:
                chunk = server.recv(65536)
                if not chunk:
                    break
                now = time.monotonic()
                pilot.sendall(chunk)
                pending += chunk
                if raw:
                    skipped = min(raw, len(pending))
                    pending, raw = pending[skipped:], raw - skipped
                with self._lock:
                    while len(pending) >= 4:
                        link.tags.append((now, pending[:4]))
                        pending = pending[4:]
        except OSError:
            pass
        self._shut(pilot, server)

    def close(self):
        self._listener.close()
        self._shut(*self._sockets)
        for thread in self._threads:
            thread.join(5)
        for s in self._sockets:
            s.close()
