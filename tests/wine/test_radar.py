"""Wine test of the Radar with `kes-pilot --pilots 5`: a tap between the pilots and the server keeps
each pilot's "navi" bodies, the Radar's five symbols must stand where those bodies put them (north
up, one scale), a click on a symbol selects that pilot's row, the Radar asks every pilot about once
a second while it is open and nothing more once it is closed. The picture of the Radar is saved
in the test's folder, and to KES_RADAR_SHOT when that names a file (docs/radar.png)."""

import math
import os
import shutil
import struct
import time

import kesrig
import winehost
from relay import Relay
from waits import wait_for

PILOTS = 5
# The symbol colours of the Radar's picture (radar/radar_picture.h): recent, stale, selected.
SYMBOL, STALE, SELECTED = (0x30, 0xFF, 0x30), (0x9A, 0x9A, 0x9A), (0xFF, 0xE0, 0x20)
SYMBOL_PIXELS = 49  # a 7 x 7 square


class PilotsTap(Relay):
    """A relay for many pilots: keeps each pilot's last "navi" body (per call-sign) and the
    arrival times of the server's request tags to it. While held, the pilots' "navi" sections are
    dropped, so that the Radar keeps showing the last ones forwarded."""

    def __init__(self, server_port, count):
        self.held = False
        self.navi = {}  # call-sign -> last body forwarded
        super().__init__(server_port, count)

    def forward(self, link, tag, body):
        if tag == b"navi":
            if self.held:
                return None
            self.navi[link.callsign] = body
        return body

    def hold(self, held):
        with self._lock:
            self.held = held

    def positions(self):
        """call-sign -> (latitude, longitude) of the last body forwarded, as the views convert."""
        with self._lock:
            bodies = dict(self.navi)
        return {c: (struct.unpack_from("<d", b, 8)[0] * 360 / 40007000,
                    struct.unpack_from("<d", b, 16)[0] * 360 / 2.0 ** 48)
                for c, b in bodies.items()}

    def count(self, callsign, tag, since=0.0):
        with self._lock:
            return sum(1 for link in self.links if link.callsign == callsign
                       for t, g in link.tags if t >= since and g == tag)


def grab(display, x, y, width, height):
    """The screen's pixels in the rectangle, as RGB bytes row by row."""
    rgb = winehost.grab_screen(display, "rgb:-", (x, y, width, height), ["-depth", "8"])
    if len(rgb) != width * height * 3:
        raise AssertionError(f"{len(rgb)} bytes of pixels for {width} x {height}")
    return width, height, rgb


def symbols(width, height, pixels, colours=(SYMBOL, STALE, SELECTED)):
    """Centres (x, y, colour) of the squares drawn in the symbol colours."""
    wanted = {bytes(c): c for c in colours}
    colour_at = {}
    for i in range(width * height):
        c = wanted.get(pixels[3 * i:3 * i + 3])
        if c is not None:
            colour_at[(i % width, i // width)] = c
    found, seen = [], set()
    for start, colour in colour_at.items():
        if start in seen:
            continue
        seen.add(start)
        part, queue = [], [start]
        while queue:
            px, py = queue.pop()
            part.append((px, py))
            for n in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                if n not in seen and colour_at.get(n) == colour:
                    seen.add(n)
                    queue.append(n)
        # Squares only: a label's anti-aliased text or a ring never fills 30 pixels of one colour.
        if len(part) >= SYMBOL_PIXELS * 0.6:
            found.append((sum(p[0] for p in part) / len(part),
                          sum(p[1] for p in part) / len(part), colour))
    return found


def plan(centre, p):
    """Nautical miles east and north of centre, as the Radar projects."""
    east = (p[1] - centre[1]) * 60 * math.cos(math.radians(centre[0]))
    return east, (p[0] - centre[0]) * 60


def fit_north_up(expected, seen):
    """Least-squares scale and offset with x = cx + s * east, y = cy - s * north: (s, residuals)."""
    n = len(expected)
    me = (sum(e for e, _ in expected) / n, sum(v for _, v in expected) / n)
    ms = (sum(x for x, _ in seen) / n, sum(y for _, y in seen) / n)
    num = sum((x - ms[0]) * (e - me[0]) - (y - ms[1]) * (v - me[1])
              for (e, v), (x, y) in zip(expected, seen))
    den = sum((e - me[0]) ** 2 + (v - me[1]) ** 2 for e, v in expected)
    s = num / den
    residuals = [math.hypot(ms[0] + s * (e - me[0]) - x, ms[1] - s * (v - me[1]) - y)
                 for (e, v), (x, y) in zip(expected, seen)]
    return s, residuals


class RadarTest(kesrig.KesTestCase):
    def look(self, radar):
        """(client origin, symbols) of the Radar as it is on screen."""
        x, y, w, h = self.ui.client(radar)
        return (x, y), symbols(*grab(self.rig.display, x, y, w, h))

    def save_picture(self, radar):
        x, y, w, h = self.ui.rect(radar)
        path = os.path.join(self.rig.dir, "radar.png")
        winehost.grab_screen(self.rig.display, path, (x, y, w, h))
        if os.environ.get("KES_RADAR_SHOT"):
            shutil.copyfile(path, os.environ["KES_RADAR_SHOT"])

    def test_five_pilots_on_the_radar(self):
        server = self.rig.start_ready_server("8")
        tap = PilotsTap(server.port, PILOTS)
        self.addCleanup(tap.close)
        self.rig.start_pilot(server, "KES", "--pilots", PILOTS, "--port", tap.port)
        calls = [f"KES{k}" for k in range(1, PILOTS + 1)]
        self.rig.wait_rows(server, [f"{c}    (CONNECT)" for c in calls])
        self.assertEqual(tap.count("KES1", b"navi"), 0, "navi asked with the Radar closed")

        self.ui.command(server.main, kesrig.RADAR_BUTTON)
        radar = self.rig.wait_window("Radar", "#32770", server.winpid)
        self.ui.command(server.main, kesrig.RADAR_BUTTON)  # a second press opens no second Radar
        _, _, outer_w, outer_h = self.ui.rect(radar)
        width, height = self.ui.client(radar)[2:]
        self.ui.move(radar, 10, 10, outer_w + 80, outer_h + 60)  # resizable
        wait_for(lambda: self.ui.client(radar)[2:] == (width + 80, height + 60), 5,
                 "the Radar resized")
        wait_for(lambda: len(tap.positions()) == PILOTS, 10, "a navi from every pilot")
        opened = time.monotonic()
        self.assertEqual([w for w in self.ui.windows(server.winpid) if w.title == "Radar"],
                         [w for w in self.ui.windows(server.winpid) if w.hwnd == radar])

        # Freeze what the pilots report, then compare the picture with it.
        time.sleep(1.2)
        tap.hold(True)
        time.sleep(1.2)  # two refreshes of the picture
        where = tap.positions()
        _, seen = self.look(radar)
        self.assertEqual(len(seen), PILOTS, f"symbols on the Radar: {seen}")
        lats = [p[0] for p in where.values()]
        lons = [p[1] for p in where.values()]
        centre = ((min(lats) + max(lats)) / 2, (min(lons) + max(lons)) / 2)
        expected = {c: plan(centre, p) for c, p in where.items()}
        # Match each pilot to the symbol its place predicts, through the fitted scale.
        order = sorted(calls, key=lambda c: expected[c][0])
        by_x = sorted(seen, key=lambda s: s[0])
        scale, residuals = fit_north_up([expected[c] for c in order],
                                        [(s[0], s[1]) for s in by_x])
        self.assertGreater(scale, 0)
        self.assertLess(max(residuals), 3.0, f"pixels off the pilots' places: {residuals}")

        # A click on each symbol selects that pilot's row.
        for callsign, (sx, sy, _) in zip(order, by_x):
            self.ui.click_at(radar, round(sx), round(sy))
            row = calls.index(callsign)
            wait_for(lambda: self.ui.call("selected", server.main, "LISTBOX") == [str(row)], 5,
                     f"row {row} selected by a click on {callsign}")
        tap.hold(False)
        # A hold longer than 5 s gives the pilots the no-data alert (drawn red) until their next
        # answers are judged, within two seconds.
        wait_for(lambda: sum(1 for s in self.look(radar)[1] if s[2] == SELECTED) == 1, 4,
                 "one symbol highlighted")

        # About one "navi" a second to each pilot while the Radar is open.
        time.sleep(max(0.0, opened + 6 - time.monotonic()))
        for c in calls:
            asked = tap.count(c, b"navi", since=opened)
            self.assertGreaterEqual(asked, 4, f"navi asked of {c} in 6 s")
            self.assertLessEqual(asked, 9, f"navi asked of {c} in 6 s")
        self.save_picture(radar)

        self.ui.close(radar)
        self.rig.wait_gone(radar)
        closed = time.monotonic()
        time.sleep(2.5)
        for c in calls:
            self.assertEqual(tap.count(c, b"navi", since=closed + 0.3), 0,
                             f"navi asked of {c} after the Radar closed")
        # Once closed it opens again.
        self.ui.command(server.main, kesrig.RADAR_BUTTON)
        self.rig.wait_window("Radar", "#32770", server.winpid)


if __name__ == "__main__":
    kesrig.main()
