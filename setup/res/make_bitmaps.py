#!/usr/bin/env python3
"""Draws the installer's pictures (bitmaps 2001 to 2009) as 8-bit BMP files: skies, runways and
aircraft made of plain shapes. Usage: make_bitmaps.py OUTPUT_FOLDER"""

import math
import os
import struct
import sys


class Picture:
    """A picture of palette indices; colours are added to the palette as they are used."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.palette = []
        self.index = {}
        self.pixels = bytearray(width * height)

    def colour(self, rgb):
        rgb = tuple(max(0, min(255, int(round(c)))) for c in rgb)
        if rgb not in self.index:
            if len(self.palette) == 256:
                return min(self.index.items(),
                           key=lambda kv: sum((a - b) ** 2 for a, b in zip(kv[0], rgb)))[1]
            self.index[rgb] = len(self.palette)
            self.palette.append(rgb)
        return self.index[rgb]

    def fill_rows(self, top, bottom, rgb_of_row):
        """Horizontal bands from top to bottom, each row coloured by rgb_of_row(fraction)."""
        for y in range(max(0, top), min(self.height, bottom)):
            c = self.colour(rgb_of_row((y - top) / max(1, bottom - top - 1)))
            self.pixels[y * self.width:(y + 1) * self.width] = bytes([c]) * self.width

    def polygon(self, points, rgb):
        c = self.colour(rgb)
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.height, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
                if (y1 <= yc < y2) or (y2 <= yc < y1):
                    xs.append(x1 + (yc - y1) * (x2 - x1) / (y2 - y1))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(max(0, int(round(a))), min(self.width, int(round(b)))):
                    self.pixels[y * self.width + x] = c

    def circle(self, cx, cy, r, rgb):
        c = self.colour(rgb)
        for y in range(max(0, int(cy - r)), min(self.height, int(cy + r) + 1)):
            half = math.sqrt(max(0.0, r * r - (y + 0.5 - cy) ** 2))
            for x in range(max(0, int(cx - half)), min(self.width, int(cx + half) + 1)):
                self.pixels[y * self.width + x] = c

    def rect(self, x, y, w, h, rgb):
        self.polygon([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], rgb)

    def save(self, path):
        row = (self.width + 3) & ~3
        palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in self.palette)
        palette += b"\0" * (4 * (256 - len(self.palette)))
        data = bytearray()
        for y in range(self.height - 1, -1, -1):
            data += self.pixels[y * self.width:(y + 1) * self.width]
            data += b"\0" * (row - self.width)
        offset = 14 + 40 + len(palette)
        header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 8, 0, len(data),
                           2835, 2835, 256, 0)
        with open(path, "wb") as f:
            f.write(header + info + palette + data)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def banded(a, b, steps=48):
    return lambda t: mix(a, b, math.floor(t * steps) / steps)


def aircraft(p, x, y, scale, rgb, climb=0.0):
    """A side view of a light aircraft, nose to the right, climbing by `climb` radians."""
    shape = [(-60, -4), (-50, -8), (30, -8), (52, -3), (58, 2), (50, 6), (-40, 6), (-60, 2)]
    tail = [(-60, -4), (-68, -28), (-56, -28), (-44, -6)]
    wing = [(-8, -2), (18, -2), (12, 22), (2, 22)]
    tailplane = [(-66, 0), (-48, 0), (-50, 5), (-64, 5)]
    cos, sin = math.cos(-climb), math.sin(-climb)

    def place(points):
        return [(x + scale * (px * cos - py * sin), y + scale * (px * sin + py * cos))
                for px, py in points]

    for part in (wing, shape, tail, tailplane):
        p.polygon(place(part), rgb)
    p.polygon(place([(28, -7), (44, -4), (40, -1), (26, -2)]), (200, 230, 255))


def runway(p, horizon, rgb=(70, 70, 76)):
    w, h = p.width, p.height
    p.polygon([(w * 0.47, horizon), (w * 0.53, horizon), (w * 0.85, h), (w * 0.15, h)], rgb)
    for k in range(6):
        t0, t1 = (k / 6) ** 2, ((k + 0.5) / 6) ** 2
        y0, y1 = horizon + (h - horizon) * t0, horizon + (h - horizon) * t1
        p.polygon([(w * 0.5 - 1 - 6 * t0, y0), (w * 0.5 + 1 + 6 * t0, y0),
                   (w * 0.5 + 1 + 6 * t1, y1), (w * 0.5 - 1 - 6 * t1, y1)], (240, 240, 240))


def scene(width, height, sky_top, sky_bottom, ground, sun=None, plane=None, climb=0.2):
    p = Picture(width, height)
    horizon = int(height * 0.68)
    p.fill_rows(0, horizon, banded(sky_top, sky_bottom))
    p.fill_rows(horizon, height, banded(ground, mix(ground, (0, 0, 0), 0.35), 16))
    if sun:
        p.circle(sun[0], sun[1], sun[2], sun[3])
    runway(p, horizon)
    if plane:
        aircraft(p, plane[0], plane[1], plane[2], (40, 48, 70), climb)
    return p


def banner(width, height, accent):
    p = Picture(width, height)
    p.fill_rows(0, height, banded((255, 255, 255), (224, 232, 244), 24))
    for k in range(5):
        x = width - 190 + k * 34
        p.polygon([(x, height), (x + 26, 0), (x + 40, 0), (x + 14, height)],
                  mix(accent, (255, 255, 255), 0.25 + 0.12 * k))
    aircraft(p, width - 70, height / 2, 0.55, (40, 48, 70), 0.15)
    p.rect(0, height - 3, width, 3, accent)
    return p


def folder_symbol(width, height):
    p = Picture(width, height)
    p.colour((0, 0, 0))  # index 0: the background that takes the page colour
    p.polygon([(4, 10), (18, 10), (22, 15), (44, 15), (44, 40), (4, 40)], (200, 150, 30))
    p.polygon([(4, 19), (46, 19), (42, 42), (2, 42)], (250, 205, 70))
    p.rect(8, 23, 30, 2, (255, 235, 150))
    return p


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    pictures = {
        2001: scene(465, 281, (40, 90, 170), (170, 210, 240), (70, 120, 60),
                    sun=(380, 60, 28, (255, 236, 150)), plane=(200, 110, 1.4)),
        2002: scene(499, 313, (120, 170, 230), (235, 245, 255), (90, 140, 80),
                    plane=(360, 190, 0.9)),
        2003: banner(499, 58, (40, 90, 170)),
        2004: banner(499, 58, (60, 140, 90)),
        2005: banner(499, 58, (200, 150, 30)),
        2006: folder_symbol(49, 47),
        2007: banner(499, 58, (170, 60, 60)),
        2008: banner(499, 58, (90, 90, 160)),
        2009: scene(499, 312, (250, 190, 120), (255, 240, 210), (100, 120, 70),
                    sun=(90, 200, 34, (255, 250, 200)), plane=(330, 190, 1.0), climb=0.35),
    }
    for number, picture in pictures.items():
        picture.save(os.path.join(out, f"{number}.bmp"))


if __name__ == "__main__":
    main()
