"""The Wine tests' client of uidriver.exe (tools/uidriver): one command line in, one answer line
out, over the pipes of a driver process running in the test's prefix and display."""

import os
import selectors
import signal
import subprocess
import time
from collections import namedtuple

from waits import wait_for

Window = namedtuple("Window", "hwnd pid visible cls title")
Child = namedtuple("Child", "hwnd id visible cls text")
WindowInfo = namedtuple("WindowInfo", "pid visible enabled owner parent cls title")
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
    """uidriver.exe (program) started with wine under env; its errors go to log."""

    def __init__(self, program, env, log):
        self.proc = subprocess.Popen(["wine", program], env=env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=log, start_new_session=True)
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

    def info(self, hwnd):
        i = WindowInfo(*self.call("info", hwnd))
        return i._replace(pid=int(i.pid), visible=i.visible == "1", enabled=i.enabled == "1")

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

    def pick(self, hwnd, control, row):
        """Selects the row as a click does: the list's parent hears of the change."""
        self.call("pick", hwnd, control, row)

    def tick(self, hwnd, control, row, on=True):
        """Ticks (or unticks) a row of a list box that selects several, as a click does."""
        self.call("tick", hwnd, control, row, 1 if on else 0)

    def ticks(self, hwnd, control):
        """Whether each row of a list box that selects several is ticked."""
        fields = self.call("ticks", hwnd, control)
        return [f == "1" for f in fields[1:1 + int(fields[0])]]

    def hover(self, hwnd, x, y):
        self.call("hover", hwnd, x, y)

    def drag_at(self, hwnd, x1, y, x2):
        self.call("dragat", hwnd, x1, y, x2)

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

    def client(self, hwnd):
        """(x, y, width, height): the client area's top-left corner on screen and its size."""
        return tuple(int(v) for v in self.call("client", hwnd))

    def click_at(self, hwnd, x, y):
        """A left click at client point (x, y), posted."""
        self.call("clickat", hwnd, x, y)

    def cells(self, hwnd, control):
        """The texts of a report list view's cells, a list of rows, each a list of its columns."""
        fields = self.call("cells", hwnd, control)
        rows, columns = int(fields[0]), int(fields[1])
        texts = fields[2:]
        return [texts[r * columns:(r + 1) * columns] for r in range(rows)]

    def click_heading(self, hwnd, control, column):
        """A left click on a list view's column heading, posted."""
        self.call("heading", hwnd, control, column)

    def double_click_row(self, hwnd, control, row):
        """A double click on a list view's row, posted."""
        self.call("dblclick", hwnd, control, row)

    def click_row(self, hwnd, control, row):
        """A left click on a list view's row, posted."""
        self.call("clickrow", hwnd, control, row)

    def columns(self, hwnd, control):
        """A list view's rows in view and its column widths: (rows, [widths])."""
        fields = self.call("columns", hwnd, control)
        return int(fields[0]), [int(w) for w in fields[1:]]

    def selected_row(self, hwnd, control):
        """A list view's selected row and its row with the focus, each -1 for none."""
        selected, focused = self.call("selectedrow", hwnd, control)
        return int(selected), int(focused)

    def quit(self):
        """Asks the driver to end; wait_ended() reaps it."""
        try:
            self.call_raw("quit", timeout=5)
        except (DriverError, OSError):
            pass

    def wait_ended(self, timeout=10):
        """Waits for the driver's process to end, killing it by its pid when it does not."""
        try:
            self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            os.kill(self.proc.pid, signal.SIGKILL)
            self.proc.wait(timeout)
