"""Where the Windows programs of the Wine tests run: the cross-built programs, the Wine prefix (one
template, copied for each test), the environment of Wine's processes, its wineserver, and an Xvfb
display of the test's own with its screenshots.

Run as `winehost.py --make-template` to build the template prefix (the CTest fixture does that).
"""

import fcntl
import os
import random
import selectors
import shutil
import subprocess
import sys
import tempfile
import time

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


def screen_size():
    """The test displays' screen, "1024x768x24" unless KES_XVFB_SCREEN gives another."""
    return os.environ.get("KES_XVFB_SCREEN", "1024x768x24")


def grab_screen(display, output, crop=None, options=(), check=True):
    """Writes the screen of display to output (a path, or "rgb:-" and the like, whose bytes are
    returned), cut to crop = (x, y, width, height) when given. ImageMagick's import reads the root
    window in one GetImage: what the screen shows. xwd -root is not used: when windows have
    colormaps of their own, as every Wine process's windows do, it builds the picture window by
    window and leaves a window that lies wholly inside another black (tests/wine/README.md)."""
    args = ["import", "-display", display, "-silent", "-window", "root"]
    if crop is not None:
        x, y, width, height = crop
        args += ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
    out = subprocess.run(args + list(options) + [output], capture_output=True, timeout=30,
                         check=check)
    return out.stdout


class XvfbEnded(RuntimeError):
    """Xvfb ended before it reported its display (on a given number: that display is taken)."""


def number_range(variable, default):
    """The numbers of an environment variable "FIRST-LAST" (inclusive), or default when unset."""
    text = os.environ.get(variable, "").strip()
    if not text:
        return default
    try:
        first, last = (int(part) for part in text.split("-"))
    except ValueError:
        raise RuntimeError(f"{variable}={text!r}: expected FIRST-LAST, e.g. 100-199") from None
    if first < 0 or last < first:
        raise RuntimeError(f"{variable}={text!r}: expected FIRST-LAST with FIRST <= LAST")
    return range(first, last + 1)


def wait_seconds():
    """How long the rig waits for a free display of KES_XVFB_DISPLAYS (KES_XVFB_WAIT_SECONDS)."""
    text = os.environ.get("KES_XVFB_WAIT_SECONDS", "").strip()
    try:
        return float(text) if text else 180.0
    except ValueError:
        raise RuntimeError(f"KES_XVFB_WAIT_SECONDS={text!r}: expected a number of seconds") \
            from None


def display_numbers():
    """The display numbers the rig's Xvfb may take (KES_XVFB_DISPLAYS); None lets Xvfb pick."""
    return number_range("KES_XVFB_DISPLAYS", None)


class Xvfb:
    """An Xvfb server of the test's own, on a display it reports itself. With KES_XVFB_DISPLAYS
    set it tries the numbers of that range, from a random one on; a number whose display is
    already up (Xvfb refuses it and ends) is passed over, so the rig never shares a display it
    did not start, and when all are up it tries again until one comes free. Without it, Xvfb
    picks a free display number."""

    def __init__(self, log):
        numbers = display_numbers()
        if numbers is None:
            self._start(log, None)
            return
        # Every number taken (more tests at once than the range has numbers): wait for one to
        # come free, up to KES_XVFB_WAIT_SECONDS.
        wait = wait_seconds()
        end = time.monotonic() + wait
        said = False
        while True:
            first = random.randrange(len(numbers))
            for k in range(len(numbers)):
                number = numbers[(first + k) % len(numbers)]
                try:
                    self._start(log, number)
                    return
                except XvfbEnded:
                    continue
            if time.monotonic() >= end:
                break
            if not said:
                print(f"waiting for a free display of KES_XVFB_DISPLAYS ({numbers.start}-"
                      f"{numbers.stop - 1}): all {len(numbers)} are taken", file=sys.stderr,
                      flush=True)
                said = True
            time.sleep(min(0.5 + random.random(), max(0.0, end - time.monotonic())))
        raise RuntimeError(f"no free display in KES_XVFB_DISPLAYS ({numbers.start}-"
                           f"{numbers.stop - 1}): Xvfb refused every one for {wait:g} s")

    def _start(self, log, number):
        read_end, write_end = os.pipe()
        try:
            display = [] if number is None else [f":{number}"]
            self.proc = subprocess.Popen(
                ["Xvfb", *display, "-displayfd", str(write_end), "-screen", "0", screen_size(),
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log,
                start_new_session=True)
            os.close(write_end)
            write_end = -1
            try:
                self.display = ":" + self._read_display(read_end)
            except BaseException:
                self.stop()
                raise
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        if number is not None and self.display != f":{number}":
            self.stop()
            raise RuntimeError(f"Xvfb asked for :{number} reports {self.display}")

    @staticmethod
    def _read_display(read_end):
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
                    raise XvfbEnded("Xvfb ended without a display")
                text += chunk
        return text.decode().strip()

    def screenshot(self, path):
        """Saves the whole screen as a PNG at path; returns path, or None when none was made."""
        try:
            grab_screen(self.display, path, check=False)
        except (subprocess.TimeoutExpired, OSError):
            return None
        return path if os.path.exists(path) else None

    def stop(self):
        """Ends the server by its pid (SIGTERM, then SIGKILL) and reaps it."""
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(10)


if __name__ == "__main__":
    if sys.argv[1:] == ["--make-template"]:
        ensure_template()
    else:
        sys.exit("usage: winehost.py --make-template")
