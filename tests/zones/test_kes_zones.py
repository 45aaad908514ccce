"""kes-zones run on a table of KML and GeoJSON drawings: the zone file each makes, byte for byte,
or its refusal, word for word; --simplify on a ring of 10,000 vertices; make -> export -> make
gives the same file; show and export refuse what the server would.

    python3 test_kes_zones.py KES-ZONES EXAMPLES-FOLDER
"""
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

KES_ZONES = EXAMPLES = None

SQUARE = [(45.0, 8.0), (45.0, 8.01), (45.01, 8.01), (45.01, 8.0)]  # (lat, lon)


def zone_bytes(zones):
    """The zone file of [(floor_ft, ceiling_ft, [(lat, lon), ...]), ...]."""
    out = struct.pack("<i", len(zones))
    for floor, ceiling, vertices in zones:
        out += struct.pack("<idd", len(vertices), floor, ceiling)
        for lat, lon in vertices:
            out += struct.pack("<dd", lat, lon)
    return out


def ring_text(vertices, close=True):
    ring = list(vertices) + ([vertices[0]] if close else [])
    return " ".join(f"{lon!r},{lat!r}" for lat, lon in ring)


def kml(*placemarks):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<kml xmlns="http://www.opengis.net/kml/2.2"><Document>\n'
            + "".join(placemarks) + "</Document></kml>\n")


def placemark(name, vertices, floor=None, ceiling=None, close=True, holes=()):
    data = "".join(f'<Data name="{k}"><value>{v}</value></Data>'
                   for k, v in (("floor", floor), ("ceiling", ceiling)) if v is not None)
    inner = "".join("<innerBoundaryIs><LinearRing><coordinates>" + ring_text(h)
                    + "</coordinates></LinearRing></innerBoundaryIs>" for h in holes)
    return (f"<Placemark><name>{name}</name><ExtendedData>{data}</ExtendedData>\n"
            "<Polygon><outerBoundaryIs><LinearRing><coordinates>"
            + ring_text(vertices, close) + "</coordinates></LinearRing></outerBoundaryIs>"
            + inner + "</Polygon></Placemark>\n")


def feature(name, geometry, **properties):
    return {"type": "Feature", "properties": {"name": name, **properties}, "geometry": geometry}


def polygon(vertices, holes=()):
    def ring(v):
        return [[lon, lat] for lat, lon in list(v) + [v[0]]]
    return {"type": "Polygon", "coordinates": [ring(vertices)] + [ring(h) for h in holes]}


def geojson(*features):
    return json.dumps({"type": "FeatureCollection", "features": list(features)}, indent=1)


def circle(n, radius_m=2000.0, lat0=45.0, lon0=8.0):
    k = radius_m / 6371008.8 * 180 / math.pi
    return [(lat0 + k * math.sin(2 * math.pi * i / n),
             lon0 + k * math.cos(2 * math.pi * i / n) / math.cos(math.radians(lat0)))
            for i in range(n)]


HOLE = [(45.004, 8.004), (45.004, 8.006), (45.006, 8.006)]
FT_300M = 300 / 0.3048

# (name, file name, contents, extra arguments, expected zone file or None, stderr, exit code)
CASES = [
    ("kml square", "a.kml", kml(placemark("North", SQUARE, "1000 ft", "2500 ft")), [],
     zone_bytes([(1000, 2500, SQUARE)]), "", 0),
    ("kml heights in metres, SimpleData", "a.kml", kml(
        '<Placemark><name>M</name><ExtendedData><SchemaData>'
        '<SimpleData name="floor">0 m</SimpleData><SimpleData name="ceiling">300 m</SimpleData>'
        '</SchemaData></ExtendedData><Polygon><outerBoundaryIs><LinearRing><coordinates>\n  '
        + ring_text(SQUARE) + "\n</coordinates></LinearRing></outerBoundaryIs></Polygon>"
        "</Placemark>"), [], zone_bytes([(0, FT_300M, SQUARE)]), "", 0),
    ("kml hole ignored and said", "a.kml",
     kml(placemark("Lake", SQUARE, "0 ft", "3000 ft", holes=[HOLE])), [],
     zone_bytes([(0, 3000, SQUARE)]),
     'kes-zones: a.kml line 4: zone 1 "Lake": 1 hole ignored (a zone is its outer ring)\n', 0),
    ("kml ring not closed", "a.kml", kml(placemark("Open", SQUARE, "0 ft", "1 ft", close=False)),
     [], None, 'kes-zones: a.kml line 4: zone 1 "Open": its outer ring is not closed '
     "(the last position must repeat the first)\n", 2),
    ("kml two vertices", "a.kml", kml(placemark("Thin", SQUARE[:2], "0 ft", "1 ft")), [], None,
     'kes-zones: a.kml line 4: zone 1 "Thin" has 2 vertices: a zone has 3 to 64\n', 2),
    ("kml 65 vertices", "a.kml", kml(placemark("Round", circle(65), "0 ft", "1 ft")), [], None,
     'kes-zones: a.kml line 4: zone 1 "Round" has 65 vertices: a zone has 3 to 64 '
     "(--simplify METRES thins it)\n", 2),
    ("kml 64 vertices", "a.kml", kml(placemark("Round", circle(64), "0 ft", "1 ft")), [],
     zone_bytes([(0, 1, circle(64))]), "", 0),
    ("kml bad coordinates", "a.kml", kml(placemark("X", SQUARE, "0 ft", "1 ft")).replace(
        "8.01,45.0 ", "8.01;45.0 "), [], None,
     'kes-zones: a.kml line 4: coordinates "8.01;45.0" are not longitude,latitude[,altitude]\n',
     2),
    ("kml malformed", "a.kml", kml(placemark("X", SQUARE)).replace("</Placemark>", "", 1), [],
     None, "kes-zones: a.kml line 5: Opening and ending tag mismatch: Placemark line 3 and "
     "Document\n", 2),
    ("kml no polygon", "a.kml", kml("<Placemark><name>P</name><Point><coordinates>8,45"
                                    "</coordinates></Point></Placemark>\n"), [], None,
     'kes-zones: a.kml line 3: placemark "P" holds no polygon and is left out\n'
     "kes-zones: a.kml holds no polygon\n", 2),
    ("geojson without floor", "a.geojson", geojson(feature("F", polygon(SQUARE),
                                                           ceiling="2000 ft")), [], None,
     'kes-zones: a.geojson feature 1: zone 1 "F" has no floor: give it a floor (1000 ft, 300 m) '
     "or --floor\n", 2),
    ("geojson without floor, --floor given", "a.geojson",
     geojson(feature("F", polygon(SQUARE), ceiling="2000 ft")), ["--floor", "500ft"],
     zone_bytes([(500, 2000, SQUARE)]), "", 0),
    ("geojson own heights before the options", "a.geojson",
     geojson(feature("F", polygon(SQUARE), floor="300 m", ceiling="2000 ft")),
     ["--floor", "0ft", "--ceiling", "9000ft"], zone_bytes([(FT_300M, 2000, SQUARE)]), "", 0),
    ("geojson height without unit", "a.geojson",
     geojson(feature("F", polygon(SQUARE), floor=1000, ceiling="2000 ft")), [], None,
     'kes-zones: a.geojson feature 1: zone 1 "F": floor "1000" is not a height in feet or '
     "metres (write it as 1000 ft or 300 m)\n", 2),
    ("geojson floor not below ceiling", "a.geojson",
     geojson(feature("F", polygon(SQUARE), floor="2000 ft", ceiling="2000 ft")), [], None,
     'kes-zones: a.geojson feature 1: zone 1 "F": its floor (2000 ft) is not below its ceiling '
     "(2000 ft)\n", 2),
    ("geojson multipolygon, hole and point", "a.geojson", geojson(
        feature("Pt", {"type": "Point", "coordinates": [8, 45]}),
        feature("Two", {"type": "MultiPolygon", "coordinates": [
            polygon(SQUARE, [HOLE])["coordinates"], polygon(HOLE)["coordinates"]]},
            floor="0 ft", ceiling="100 ft")), [],
     zone_bytes([(0, 100, SQUARE), (0, 100, HOLE)]),
     'kes-zones: a.geojson feature 1: "Pt" is a Point, not a polygon, and is left out\n'
     'kes-zones: a.geojson feature 2: zone 1 "Two 1": 1 hole ignored (a zone is its outer '
     "ring)\n", 0),
    ("geojson ring not closed", "a.geojson", json.dumps(
        {"type": "Feature", "properties": {"floor": "0 ft", "ceiling": "1 ft"},
         "geometry": {"type": "Polygon", "coordinates": [[[lon, lat] for lat, lon in SQUARE]]}}),
     [], None, 'kes-zones: a.geojson feature 1: zone 1 "zone 1": its outer ring is not closed '
     "(the last position must repeat the first)\n", 2),
    ("geojson latitude out of range", "a.geojson", geojson(
        feature("F", polygon([(95.0, 8.0), (45.0, 8.01), (45.01, 8.01)]), floor="0 ft",
                ceiling="1 ft")), [], None,
     'kes-zones: a.geojson feature 1: zone 1 "F": position 8,95 is not a longitude and '
     "latitude in degrees\n", 2),
    ("geojson malformed", "a.geojson", '{"type": "FeatureCollection",\n "features": [\n  {,}]}',
     [], None, "kes-zones: a.geojson line 3, column 4: string or '}' expected near ','\n", 2),
    ("geojson 10,000 vertices", "a.geojson", geojson(
        feature("Coast", polygon(circle(10000)), floor="0 ft", ceiling="1 ft")), [], None,
     'kes-zones: a.geojson feature 1: zone 1 "Coast" has 10000 vertices: a zone has 3 to 64 '
     "(--simplify METRES thins it)\n", 2),
    ("geojson 10,000 vertices, too little --simplify", "a.geojson", geojson(
        feature("Coast", polygon(circle(10000)), floor="0 ft", ceiling="1 ft")),
     ["--simplify", "0.01"], None,
     'kes-zones: a.geojson feature 1: zone 1 "Coast": simplified from 10000 to 1024 vertices\n'
     'kes-zones: a.geojson feature 1: zone 1 "Coast" has 1024 vertices after --simplify (drawn '
     "with 10000): a zone has 3 to 64 (a larger --simplify thins more)\n", 2),
    ("not a drawing", "a.txt", "x", [], None,
     "kes-zones: a.txt is not a drawing kes-zones reads (its name ends in .kml or .geojson)\n", 2),
]


def run(*args, cwd=None):
    return subprocess.run([KES_ZONES, *args], capture_output=True, text=True, timeout=30,
                          cwd=cwd)


class KesZones(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kes-zones-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_table_of_drawings(self):
        for name, file, text, extra, expected, stderr, code in CASES:
            with self.subTest(name):
                self.write(file, text)
                # An older file of the name stays as it was when make refuses.
                self.write("z.bin", "old")
                r = run("make", file, "-o", "z.bin", *extra, cwd=self.dir)
                self.assertEqual((r.returncode, r.stderr), (code, stderr))
                self.assertEqual(self.read("z.bin"), expected if expected else b"old")
                self.assertFalse(os.path.exists(os.path.join(self.dir, "z.bin.part")))

    def test_simplify_keeps_drawn_vertices_within_the_tolerance(self):
        ring = circle(10000)
        self.write("c.geojson", geojson(feature("Coast", polygon(ring), floor="0 ft",
                                                ceiling="1 ft")))
        r = run("make", "c.geojson", "-o", "z.bin", "--simplify", "50", cwd=self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        data = self.read("z.bin")
        count, v = struct.unpack_from("<ii", data)
        self.assertEqual(count, 1)
        self.assertEqual(r.stderr, 'kes-zones: c.geojson feature 1: zone 1 "Coast": simplified '
                         f"from 10000 to {v} vertices\n")
        self.assertTrue(3 <= v <= 64)
        kept = [struct.unpack_from("<dd", data, 24 + 16 * k) for k in range(v)]
        # Every kept vertex is a drawn one, in the drawn order, the first among them.
        index = [ring.index(p) for p in kept]
        self.assertEqual(index[0], 0)
        self.assertEqual(index, sorted(index))

        # Every drawn vertex lies within 50 m of the side that replaced it.
        def metres(p):
            return ((p[1] - 8.0) * math.cos(math.radians(45.0)) * 111195.08,
                    (p[0] - 45.0) * 111195.08)

        for k in range(v):
            a, b = metres(kept[k]), metres(kept[(k + 1) % v])
            end = index[k + 1] if k + 1 < v else len(ring)
            for i in range(index[k] + 1, end):
                p = metres(ring[i])
                dx, dy = b[0] - a[0], b[1] - a[1]
                t = max(0, min(1, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy)))
                self.assertLess(math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy), 50.001)

    def test_make_export_make_is_the_same_file(self):
        self.write("in.kml", kml(placemark("A", SQUARE, "1000 ft", "2500 ft"),
                                 placemark("B", circle(64), "0 m", "123.4 m")))
        self.assertEqual(run("make", "in.kml", "-o", "z.bin", cwd=self.dir).returncode, 0)
        sources = [os.path.join(self.dir, "z.bin")] + [
            os.path.join(EXAMPLES, n) for n in sorted(os.listdir(EXAMPLES)) if n.endswith(".zones")]
        for source in sources:
            with open(source, "rb") as f:
                original = f.read()
            for kind in ("kml", "geojson"):
                with self.subTest(source=os.path.basename(source), kind=kind):
                    r = run("export", source, "-o", "back." + kind, cwd=self.dir)
                    self.assertEqual((r.returncode, r.stderr), (0, ""))
                    r = run("make", "back." + kind, "-o", "again.bin", cwd=self.dir)
                    self.assertEqual((r.returncode, r.stderr), (0, ""))
                    self.assertEqual(self.read("again.bin"), original)

    def test_show_lists_the_zones(self):
        r = run("show", os.path.join(EXAMPLES, "east-sector.zones"))
        self.assertEqual(r.returncode, 0)
        lines = r.stdout.splitlines()
        self.assertTrue(lines[0].endswith("east-sector.zones: 1 zone"))
        self.assertEqual(lines[1], "zone 1: 3 vertices, floor 1000 ft, ceiling 2500 ft")
        self.assertEqual(lines[2], "  45.63, 8.723")
        self.assertEqual(len(lines), 5)

    def test_show_and_export_refuse_what_the_server_refuses(self):
        cut = zone_bytes([(0, 1, SQUARE)])[:-8]
        with open(os.path.join(self.dir, "cut.bin"), "wb") as f:
            f.write(cut)
        message = ("kes-zones: cut.bin: The transition zone file is cut short: zone 1 of its 1 "
                   "is not whole\n")
        for args in (("show", "cut.bin"), ("export", "cut.bin", "-o", "x.kml")):
            with self.subTest(args[0]):
                r = run(*args, cwd=self.dir)
                self.assertEqual((r.returncode, r.stderr), (2, message))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "x.kml")))


if __name__ == "__main__":
    KES_ZONES, EXAMPLES = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
