"""kes-log run on the known log (tests/log/data, written by the server's own writers): its CSV
read back through Python's csv module, its GPX validated by xmllint, its KML parsed, its plot
written, and its errors: a missing file, an unknown column, a bad line, a missing or damaged
column file; a lesson graded on the log, with the zones' crossings of a transition log, and
the lesson's or the log's faults named.

    python3 test_kes_log.py KES-LOG DATA-FOLDER XMLLINT
"""
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

KES_LOG = DATA = XMLLINT = None
HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = ["PLANE_LATITUDE", "PLANE_LONGITUDE", "PLANE_ALTITUDE", "System Time", "TICK18",
          "ADF_IDENTITY", "COM_FREQUENCY", "CLOCK_MINUTE", "AIRSPEED", "PosX", "PosY", "PosZ"]
ROWS = [
    ["45.500000", "7.125000", "1000.00", "14:59:58.00", "1000", "", "122.50", "40",
     "1.250e-03", "0.000000e+00", "0.000000e+00", "0.000000e+00"],
    ["45.501000", "7.127000", "1010.00", "14:59:58.40", "1001", 'A,B "x"', "122.50", "41",
     "2.500e-03", "174.265324", "-79.575294", "3.000000"],
    ["45.502000", "7.129000", "1020.00", "14:59:59.04", "1002", "TWO  WORDS", "122.50", "42",
     "3.750e-03", "348.527877", "-159.145787", "6.000000"],
    ["45.503000", "7.131000", "1030.00", "15:00:00.00", "1003", "", "122.50", "43",
     "5.000e-03", "522.787658", "-238.711479", "9.000000"],
]


def run(*args):
    return subprocess.run([KES_LOG, *args], capture_output=True, text=True, timeout=30)


TIMES = ["2026-12-24T14:59:58.000", "2026-12-24T14:59:58.400", "2026-12-24T14:59:59.037",
         "2026-12-24T14:59:59.995"]


class KesLog(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kes-log-")
        self.log = os.path.join(self.dir, "Regflt")
        for name in ("Regflt", "Regflt.cols"):
            shutil.copy(os.path.join(DATA, name), self.dir)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def export(self, kind, *more):
        out = os.path.join(self.dir, "out." + kind)
        r = run("export", "--" + kind, self.log, "-o", out, *more)
        return r, out

    def test_csv_reads_back_through_the_csv_module(self):
        r, out = self.export("csv")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        with open(out, "rb") as f:
            raw = f.read()
        self.assertTrue(raw.endswith(b"\r\n"))
        self.assertNotIn(b"\n", raw.replace(b"\r\n", b""))  # RFC 4180 line ends only
        rows = list(csv.reader(io.StringIO(raw.decode("ascii"), newline="")))
        self.assertEqual(rows, [HEADER] + ROWS)

    def test_gpx_is_valid_against_the_schema(self):
        r, out = self.export("gpx", "--date", "2026-12-24")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        check = subprocess.run([XMLLINT, "--noout", "--schema",
                                os.path.join(HERE, "gpx-1.1-subset.xsd"), out],
                               capture_output=True, text=True, timeout=30)
        self.assertEqual(check.returncode, 0, check.stderr)
        ns = {"g": "http://www.topografix.com/GPX/1/1"}
        points = ET.parse(out).getroot().findall("g:trk/g:trkseg/g:trkpt", ns)
        self.assertEqual(len(points), 4)
        self.assertEqual(points[1].get("lat"), "45.501000000")
        self.assertEqual(points[1].find("g:ele", ns).text, "307.848")  # 1010 feet in metres
        self.assertEqual([p.find("g:time", ns).text for p in points], TIMES)
        # Named after the user's call-sign, from the column file.
        self.assertEqual(ET.parse(out).getroot().find("g:trk/g:name", ns).text, "ALPHA")

    def test_schema_refuses_what_gpx_refuses(self):
        # The subset schema is a real check: a latitude beyond 90 and a misplaced ele fail it.
        bad = os.path.join(self.dir, "bad.gpx")
        for body in ('<trkpt lat="91" lon="0"/>',
                     '<trkpt lat="1" lon="0"><time>2026-12-24T00:00:00</time><ele>1</ele></trkpt>'):
            with open(bad, "w") as f:
                f.write('<gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1" '
                        'creator="t"><trk><trkseg>' + body + '</trkseg></trk></gpx>')
            check = subprocess.run([XMLLINT, "--noout", "--schema",
                                    os.path.join(HERE, "gpx-1.1-subset.xsd"), bad],
                                   capture_output=True, text=True, timeout=30)
            self.assertNotEqual(check.returncode, 0, body)

    def test_kml_is_a_track_with_a_time_for_every_point(self):
        r, out = self.export("kml", "--date", "2026-12-24")
        self.assertEqual(r.returncode, 0, r.stderr)
        check = subprocess.run([XMLLINT, "--noout", out], capture_output=True, text=True,
                               timeout=30)
        self.assertEqual(check.returncode, 0, check.stderr)
        ns = {"k": "http://www.opengis.net/kml/2.2", "gx": "http://www.google.com/kml/ext/2.2"}
        placemark = ET.parse(out).getroot().find("k:Document/k:Placemark", ns)
        self.assertEqual(placemark.find("k:name", ns).text, "ALPHA")
        track = placemark.find("gx:Track", ns)
        self.assertEqual(track.find("k:altitudeMode", ns).text, "absolute")
        self.assertEqual([w.text for w in track.findall("k:when", ns)], TIMES)
        coords = [c.text for c in track.findall("gx:coord", ns)]
        self.assertEqual(coords[0], "7.125000000 45.500000000 304.800")
        self.assertEqual(len(coords), 4)

    def test_kml_without_times_is_one_line_string(self):
        # The System Time left out of the column file: a numbered column, no time.
        with open(self.log + ".cols", "rb") as f:
            cols = f.read().replace(b"\tSystem Time\tS\t", b"\tSystem Time\tC\t")
        with open(self.log + ".cols", "wb") as f:
            f.write(cols)
        r, out = self.export("kml")
        ns = {"k": "http://www.opengis.net/kml/2.2"}
        line = ET.parse(out).getroot().find("k:Document/k:Placemark/k:LineString", ns)
        self.assertIsNotNone(line, r.stderr)
        coords = line.find("k:coordinates", ns).text.split()
        self.assertEqual(coords[0], "7.125000000,45.500000000,304.800")

    def test_info_names_the_columns_and_the_duration(self):
        r = run("info", self.log)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("  10  Oriented Position  id -2  type S", r.stdout)
        self.assertIn("lines: 4 read\n", r.stdout)
        self.assertIn("duration: 2.00 s (System Time)", r.stdout)

    def test_plot_writes_a_png(self):
        out = os.path.join(self.dir, "p.png")
        r = run("plot", self.log, "--columns", "PLANE_ALTITUDE,posz", "-o", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(out, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_errors(self):
        missing = run("info", os.path.join(self.dir, "nothing"))
        self.assertEqual(missing.returncode, 2)
        self.assertIn("cannot read " + os.path.join(self.dir, "nothing") +
                      ": No such file or directory", missing.stderr)
        unknown = run("plot", self.log, "--columns", "PLANE_ALTITUDE,FLAPS")
        self.assertEqual(unknown.returncode, 2)
        self.assertIn('no column "FLAPS" in ' + self.log, unknown.stderr)
        self.assertFalse(os.path.exists(self.log + ".png"))
        with open(self.log, "rb") as f:
            log = f.read()
        for command, target in ((["export", "--csv", self.log], self.log),
                                (["export", "--gpx", self.log], self.log),
                                (["plot", self.log, "--columns", "TICK18"], self.log + ".cols")):
            itself = run(*command, "-o", target)
            self.assertEqual(itself.returncode, 2)
            self.assertIn("is the log or its column file", itself.stderr)
        with open(self.log, "rb") as f:
            self.assertEqual(f.read(), log)
        usage = run("export", self.log)
        self.assertEqual(usage.returncode, 2)
        self.assertIn("export needs --csv, --gpx or --kml", usage.stderr)

    def test_a_bad_line_is_named_and_the_rest_exported(self):
        with open(self.log, "rb") as f:
            lines = f.read().split(b"\r\n")
        lines[1] = lines[1].replace(b"1001", b"10x1")
        with open(self.log, "wb") as f:
            f.write(b"\r\n".join(lines))
        r, out = self.export("csv")
        self.assertEqual(r.returncode, 1)
        self.assertIn("Regflt line 2: value 5 (TICK18): not a whole number: \"10x1\"; line left out",
                      r.stderr)
        with open(out, newline="") as f:
            self.assertEqual(list(csv.reader(f)), [HEADER, ROWS[0], ROWS[2], ROWS[3]])

    def test_hostile_lines_are_quoted_short_and_escaped(self):
        # A 3 MB line, and 3 MiB of NULs and escapes with no line end at all.
        with open(self.log, "ab") as f:
            f.write(b"45.5   " + b"9" * 3000000 + b"\r\n")
            f.write(b"\0\x1b[2J" * (3 << 18))
        r = subprocess.run([KES_LOG, "info", self.log], capture_output=True, timeout=30)
        self.assertEqual(r.returncode, 1)
        self.assertIn(b"lines: 4 read, 2 not read\n", r.stdout)
        errors = r.stderr.decode("ascii").splitlines()
        self.assertEqual(len(errors), 2, errors)
        self.assertIn("Regflt line 5: longer than 1048576 bytes; line left out", errors[0])
        self.assertIn("Regflt line 6: longer than 1048576 bytes; line left out", errors[1])
        with open(self.log, "wb") as f:
            f.write(b"\0" * 200 + b"\r\n")
        r = subprocess.run([KES_LOG, "info", self.log], capture_output=True, timeout=30)
        self.assertEqual(r.returncode, 1)
        self.assertNotIn(b"\0", r.stderr)
        self.assertIn(b'"' + b"\\x00" * 80 + b'"... (200 bytes); line left out', r.stderr)
        self.assertLess(len(r.stderr), 600)
        # A column file far larger than any is not read.
        with open(self.log + ".cols", "ab") as f:
            f.write(b"#" * (2 << 20))
        r = run("info", self.log)
        self.assertIn("Regflt.cols not used (larger than 1048576 bytes); the columns are "
                      "numbered", r.stderr)

    def test_help_prints_the_usage(self):
        for args in (["--help"], ["export", "-h"]):
            r = run(*args)
            self.assertEqual((r.returncode, r.stderr), (0, ""))
            self.assertTrue(r.stdout.startswith("usage: kes-log info LOG\n"))

    def test_without_a_usable_column_file_the_columns_are_numbered(self):
        for damage in (None, "KES columns\t1\n"):
            cols = self.log + ".cols"
            if damage is None:
                os.remove(cols)
            else:
                with open(cols, "w") as f:
                    f.write(damage)
            r, out = self.export("csv")
            self.assertEqual(r.returncode, 0, r.stderr)
            if damage is not None:
                self.assertIn("Regflt.cols not used (damaged, line 1: not a column file); "
                              "the columns are numbered", r.stderr)
            with open(out, newline="") as f:
                rows = list(csv.reader(f))
            self.assertEqual(rows[0], ["1", "2", "3", "4", "5", "6", "7", "8", "9",
                                       "10 PosX", "10 PosY", "10 PosZ"])
            self.assertEqual(rows[2][5], 'A,B "x"')
            self.assertEqual(rows[4][3], "15:00:00.00")
            self.assertEqual(len(rows), 5)
            gpx = run("export", "--gpx", self.log)
            self.assertEqual(gpx.returncode, 2)
            self.assertIn("holds no position", gpx.stderr)

    def test_a_transition_log_is_read_by_its_zones(self):
        log = os.path.join(self.dir, "transition.dat")
        with open(log, "wb") as f:
            f.write(b"Transition Num: 0  Num face: 3  X: 12.50000000000  Y: -3.25000000000  "
                    b"Z: 250.00000000000    Data  1523.40   \r\n")
        with open(log + ".cols", "wb") as f:
            f.write(b"KES columns\t1\ttransition\r\nzone\t0\t1\r\n"
                    b"column\t1\t73\tPLANE_ALTITUDE\tN\tfixed\t2\tsimple\r\n")
        info = run("info", log)
        self.assertEqual(info.returncode, 0, info.stderr)
        self.assertIn("zone 0: 1 crossings; values: 1 PLANE_ALTITUDE;", info.stdout)
        out = os.path.join(self.dir, "t.csv")
        r = run("export", "--csv", log, "-o", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(out, newline="") as f:
            self.assertEqual(list(csv.reader(f)),
                             [["zone", "face", "X", "Y", "Z", "PLANE_ALTITUDE"],
                              ["0", "3", "12.50000000000", "-3.25000000000", "250.00000000000",
                               "1523.40"]])
        gpx = run("export", "--gpx", log)
        self.assertEqual(gpx.returncode, 2)
        self.assertIn("is a transition log: info and export --csv", gpx.stderr)

    def lesson(self, text):
        path = os.path.join(self.dir, "check.txt")
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_a_lesson_graded_writes_its_sheets(self):
        # The known log climbs from 1000 to 1030 ft in two seconds: the climb reaches 1020 ft and
        # the log ends before its ten seconds of level-off, the last sample 10 ft above.
        lesson = self.lesson("lesson Climb\nstep climb to 1020 at 0.003\n")
        base = os.path.join(self.dir, "sheet")
        r = run("grade", self.log, "--lesson", lesson, "--pilot", "KES9", "-o", base)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, base + ".txt, " + base + ".csv: ungraded 1/1 "
                         "(0 passed, 0 failed, 1 ungraded)\n")
        with open(base + ".csv", newline="") as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows, [
            ["step", "manoeuvre", "parameter", "tolerance", "seconds outside",
             "largest deviation", "at", "longest excursion", "result"],
            ["1", "climb", "speed", "+/-10 kt", "0.0", "0.0", "0.0", "0.0", "ungraded"],
            ["1", "climb", "level-off", "+/-100 ft", "0.0", "+10.0", "2.0", "0.0", "ungraded"]])
        with open(base + ".txt") as f:
            self.assertTrue(f.readline().startswith('Lesson "Climb" (check.txt), pilot KES9, '))

    def test_zones_are_graded_from_the_transition_log(self):
        log = os.path.join(self.dir, "transition.dat")
        with open(log, "wb") as f:
            for zone, second in ((0, "58.50"), (2, "59.0"), (1, "59.50")):
                f.write(b"Transition Num: %d  Num face: 1  X: 1.00000000000  Y: 1.00000000000  "
                        b"Z: 1.00000000000    Data  14:59:%s   \r\n" % (zone, second.encode()))
        with open(log + ".cols", "wb") as f:
            f.write(b"KES columns\t1\ttransition\r\n")
            for zone in range(3):
                f.write(b"zone\t%d\t1\r\ncolumn\t1\t-1\tSystem Time\tS\tfixed\t6\traw\r\n" % zone)
        # Zone 2 is not on the list; zone 1, crossed after the third sample, ends the step then.
        lesson = self.lesson("step zones 1 2\n")
        base = os.path.join(self.dir, "zones")
        missing = run("grade", self.log, "--lesson", lesson, "-o", base)
        self.assertEqual(missing.returncode, 2)
        self.assertIn("the lesson's zones step needs the transition log (--transitions)",
                      missing.stderr)
        r = run("grade", self.log, "--lesson", lesson, "--transitions", log, "-o", base)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("passed 1/1", r.stdout)
        with open(base + ".csv", newline="") as f:
            self.assertEqual(list(csv.reader(f))[1],
                             ["1", "zones", "zones", "in order", "0.0", "0", "1.0", "0.0", "pass"])

    def test_grading_names_what_stands_in_the_way(self):
        cases = [
            ("step hold altitude 1000 heading 90 speed 1 time 1\n",
             "cannot grade " + self.log + ": the log has no PLANE_HEADING_DEGREES_MAGNETIC column"),
            ("step climb to 1020 at 0.003\nstep hold altitude 1000\n",
             "check.txt line 2: hold needs heading"),
            ("step landing\n", "the log has no PLANE_BANK_DEGREES column"),
        ]
        for text, error in cases:
            r = run("grade", self.log, "--lesson", self.lesson(text), "-o",
                    os.path.join(self.dir, "x"))
            self.assertEqual(r.returncode, 2, text)
            self.assertIn(error, r.stderr, text)
            self.assertFalse(os.path.exists(os.path.join(self.dir, "x.csv")), text)


if __name__ == "__main__":
    KES_LOG, DATA, XMLLINT = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
