"""kes-archive against a PostgreSQL server of the test's own (pg_cluster.py): the known UserData
tree of two classroom servers (data/) imported to exact rows, again without a change, grown,
cut back and replaced, damaged, cut off by the database stopping, reported, and followed.

    python3 test_archive.py KES-ARCHIVE
"""
import calendar
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import pg_cluster

KES_ARCHIVE = None
HERE = os.path.dirname(os.path.abspath(__file__))
SERVERS = ("classroom-a", "classroom-b")

# The flight logs' times of change: a flight starts its duration before it.
MODIFIED = {
    "classroom-a/UserData/ALPHA/Regflt": "2027-01-04 15:00:00",
    "classroom-a/UserData/BRAVO/Regflt": "2027-01-04 10:45:00",
    "classroom-b/UserData/ALPHA/Regflt": "2027-01-05 00:20:00",
    "classroom-b/UserData/CHARLIE1/Regflt1": "2027-01-05 00:11:00",
}

REPORT = """\
Per pilot
call_sign  servers                   flights  hours  stall  overspeed  bank  g  sink  disconnected  no_data  engine  other_alerts  lessons_passed  lessons_failed
ALPHA      classroom-a, classroom-b        2   0.50      1          0     1  1     0             0        0       0             0               1               1
BRAVO      classroom-a                     1   0.75      0          0     0  0     0             1        0       1             0               0               0
CHARLIE1   classroom-b                     1   0.00      0          0     0  0     0             0        1       0             0               0               0

Per server and day
server       day         pilots  flights  hours  stall  overspeed  bank  g  sink  disconnected  no_data  engine  other_alerts  lessons_passed  lessons_failed
classroom-a  2027-01-04       2        2   0.75      1          0     1  0     0             1        0       1             0               0               1
classroom-b  2027-01-04       1        1   0.50      0          0     0  1     0             0        0       0             0               1               0
classroom-b  2027-01-05       1        1   0.00      0          0     0  0     0             0        1       0             0               0               0
"""


def epoch(text):
    return calendar.timegm(time.strptime(text, "%Y-%m-%d %H:%M:%S"))


def run(*args, timeout=120):
    return subprocess.run([KES_ARCHIVE, *args], capture_output=True, text=True, timeout=timeout,
                          env=pg_cluster.env())


def append(path, lines, end="\r\n"):
    with open(path, "a", newline="") as f:
        f.write("".join(line + end for line in lines))


class Archive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pg = pg_cluster.Cluster()
        cls.count = 0

    @classmethod
    def tearDownClass(cls):
        cls.pg.close()

    def setUp(self):
        Archive.count += 1
        self.name = f"archive{Archive.count}"
        self.db = self.pg.new_database(self.name)
        self.dir = tempfile.mkdtemp(prefix="kes-archive-test-")
        for server in SERVERS:
            shutil.copytree(os.path.join(HERE, "data", server), os.path.join(self.dir, server))
        for path, when in MODIFIED.items():
            os.utime(os.path.join(self.dir, path), (epoch(when), epoch(when)))
        r = run("init", "--db", self.db)
        self.assertEqual(r.returncode, 0, r.stderr)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def user_data(self, server):
        return os.path.join(self.dir, server, "UserData")

    def file(self, server, path):
        return os.path.join(self.user_data(server), path)

    def sql(self, query):
        return self.pg.psql(query, self.name)

    def import_server(self, server, code=0):
        r = run("import", "--db", self.db, "--server", server, self.user_data(server))
        self.assertEqual(r.returncode, code, r.stdout + r.stderr)
        return r

    def import_all(self):
        for server in SERVERS:
            self.import_server(server)

    # Every row of the archive's tables, but the times of the imports themselves.
    def dump(self):
        tables = {
            "source_file": "file_id, server_id, path, kind, head, tail, bytes_read, lines_read, "
                           "columns_text, bad_lines, modified",
            "flight": "*", "flight_field": "*", "sample": "*", "crossing": "*", "alert": "*",
            "lesson": "*", "lesson_row": "*", "bad_line": "*", "pilot": "*", "server": "*",
        }
        return {t: self.sql(f"SELECT {c} FROM {t} ORDER BY 1, 2") for t, c in tables.items()}

    def test_the_known_tree_imports_to_exact_rows_and_again_to_none(self):
        self.import_all()
        flights = self.sql(
            "SELECT s.name, p.call_sign, f.log_name, f.delay_ms, f.started_at, f.start_clock, "
            "f.end_clock, f.duration_s, f.line_count FROM flight f JOIN pilot p USING (pilot_id) "
            "JOIN server s USING (server_id) ORDER BY 1, 2")
        self.assertEqual(flights, [
            ["classroom-a", "ALPHA", "Regflt", "250", "2027-01-04 14:59:57.5+00", "14:59:58",
             "15:00:00.5", "2.5", "5"],
            ["classroom-a", "BRAVO", "Regflt", "1000", "2027-01-04 10:00:00+00", "10:00:00",
             "10:45:00", "2700", "3"],
            # No column file: the columns are numbered; System Time runs over midnight.
            ["classroom-b", "ALPHA", "Regflt", "", "2027-01-04 23:50:00+00", "23:50:00",
             "00:20:00", "1800", "3"],
            # No System Time: timed by the delay.
            ["classroom-b", "CHARLIE1", "Regflt1", "500", "2027-01-05 00:10:59+00", "", "", "1",
             "3"],
        ])
        alpha = "(SELECT flight_id FROM flight f JOIN pilot p USING (pilot_id) WHERE " \
                "p.call_sign = 'ALPHA' AND p.server_id = 1)"
        self.assertEqual(self.sql(f"SELECT field, name FROM flight_field WHERE flight_id = {alpha} "
                                  "ORDER BY field"),
                         [[str(k + 1), n] for k, n in enumerate(
                             ["PLANE_LATITUDE", "PLANE_LONGITUDE", "PLANE_ALTITUDE", "System Time",
                              "TICK18", "ADF_IDENTITY", "COM_FREQUENCY", "CLOCK_MINUTE",
                              "AIRSPEED", "PosX", "PosY", "PosZ"])])
        self.assertEqual(self.sql(f"SELECT line, at_s, clock, latitude, longitude, altitude_m, "
                                  f"value, text[6] FROM sample WHERE flight_id = {alpha} "
                                  "ORDER BY line"), [
            ["1", "0", "14:59:58", "45.5", "7.125", "304.8",
             "{45.5,7.125,1000,53998,1000,NULL,122.5,40,0.00125,0,0,0}", ""],
            ["2", "0.4", "14:59:58.4", "45.501", "7.1270000000000095", "307.848",
             "{45.501,7.127,1010,53998.4,1001,NULL,122.5,41,0.0025,174.265324,-79.575294,3}",
             'A,B "x"'],
            ["3", "1.037", "14:59:59.037", "45.502", "7.128999999999991", "310.896",
             "{45.502,7.129,1020,53999.037,1002,NULL,122.5,42,0.00375,348.527877,-159.145787,6}",
             "TWO  WORDS"],
            ["4", "1.995", "14:59:59.995", "45.503", "7.131", "313.944",
             "{45.503,7.131,1030,53999.995,1003,NULL,122.5,43,0.005,522.787658,-238.711479,9}",
             ""],
            # A text holding a backslash, a brace and a quote.
            ["5", "2.5", "15:00:00.5", "45.504", "7.13300000000001", "316.992",
             "{45.504,7.133,1040,54000.5,1004,NULL,122.5,44,0.00625,696,-318,12}", 'a\\b{"}'],
        ])
        self.assertEqual(self.sql("SELECT s.name, f.line, f.at_s, f.clock, f.value FROM sample f "
                                  "JOIN flight USING (flight_id) JOIN pilot p USING (pilot_id) "
                                  "JOIN server s USING (server_id) WHERE p.call_sign <> 'ALPHA' "
                                  "OR s.name = 'classroom-b' ORDER BY 1, flight_id, 2"), [
            ["classroom-a", "1", "0", "10:00:00", "{36000,1500,95}"],
            ["classroom-a", "2", "1350", "10:22:30", "{37350,2500,100.5}"],
            ["classroom-a", "3", "2700", "10:45:00", "{38700,1400,88}"],
            ["classroom-b", "1", "0", "23:50:00", "{85800,45.63,8.723}"],
            ["classroom-b", "2", "900", "00:05:00", "{300,45.64,8.73}"],
            ["classroom-b", "3", "1800", "00:20:00", "{1200,45.65,8.74}"],
            ["classroom-b", "1", "0", "", "{-120.5}"],
            ["classroom-b", "2", "0.5", "", "{-80}"],
            ["classroom-b", "3", "1", "", "{0}"],
        ])
        self.assertEqual(self.sql("SELECT p.call_sign, line, zone, face, x, y, z, value "
                                  "FROM crossing JOIN pilot p USING (pilot_id) ORDER BY line"), [
            ["ALPHA", "1", "0", "2", "12.5", "-3.25", "250", "{1010}"],
            ["ALPHA", "2", "1", "0", "100", "4", "300", "{}"],
        ])
        self.assertEqual(self.sql(
            "SELECT s.name, p.call_sign, kind, started_at, ended_at, "
            "extract(epoch FROM ended_at - started_at), start_value, end_value, unit, first_line, "
            "end_line FROM alert JOIN pilot p USING (pilot_id) JOIN server s USING (server_id) "
            "ORDER BY 1, first_line"), [
            ["classroom-a", "ALPHA", "stall", "2027-01-04 09:05:04+00", "2027-01-04 09:05:06+00",
             "2.000000", "45", "60.25", "kt", "1", "2"],
            ["classroom-a", "ALPHA", "bank", "2027-01-04 09:05:06+00", "2027-01-04 09:05:09+00",
             "3.000000", "-61.5", "-40", "deg", "3", "4"],
            ["classroom-a", "BRAVO", "engine 1", "2027-01-04 09:07:12+00", "", "", "", "", "",
             "5", ""],
            ["classroom-a", "BRAVO", "disconnected", "2027-01-04 09:08:40+00",
             "2027-01-04 09:09:10+00", "30.000000", "", "", "", "6", "7"],
            # The UTC form of the line.
            ["classroom-b", "ALPHA", "g", "2027-01-04 23:55:01.25+00", "2027-01-04 23:55:03.75+00",
             "2.500000", "4.1", "3.2", "g", "1", "2"],
            ["classroom-b", "CHARLIE1", "no data", "2027-01-05 00:10:00+00", "", "", "", "", "",
             "3", ""],
        ])
        self.assertEqual(self.sql(
            "SELECT l.lesson, l.started_at, r.row_number, r.step, r.parameter, "
            "r.largest_deviation, r.result FROM lesson l JOIN lesson_row r USING (lesson_id) "
            "ORDER BY l.started_at, r.row_number"), [
            ["Steep turns", "2027-01-04 09:10:00+00", "1", "1", "altitude", "+40 ft", "pass"],
            ["Steep turns", "2027-01-04 09:10:00+00", "2", "2", "bank", "-9 deg, left", "fail"],
            ["Steep turns", "2027-01-04 09:10:00+00", "3", "3", "altitude", "+60 ft", "pass"],
            ["Circuit", "2027-01-04 23:50:00+00", "1", "1", "altitude", "+20 ft", "pass"],
            ["Circuit", "2027-01-04 23:50:00+00", "2", "1", "speed", "-4 kt", "pass"],
        ])
        before = self.dump()
        r = self.import_server("classroom-a")
        self.import_server("classroom-b")
        self.assertIn("0 files read, 5 unchanged, 0 not loaded; 0 rows added", r.stdout)
        self.assertEqual(self.dump(), before)

    def test_the_report_of_the_known_tree(self):
        self.import_all()
        r = run("report", "--db", self.db)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertEqual(r.stdout, REPORT)
        r = run("report", "--db", self.db, "--pilot", "ALPHA", "--since", "2027-01-04", "--csv")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        head = "flights,hours,stall,overspeed,bank,g,sink,disconnected,no_data,engine," \
               "other_alerts,lessons_passed,lessons_failed"
        self.assertEqual(r.stdout.splitlines(), [
            "call_sign,servers," + head,
            'ALPHA,"classroom-a, classroom-b",2,0.50,1,0,1,1,0,0,0,0,0,1,1',
            "",
            "server,day,pilots," + head,
            "classroom-a,2027-01-04,1,1,0.00,1,0,1,0,0,0,0,0,0,0,1",
            "classroom-b,2027-01-04,1,1,0.50,0,0,0,1,0,0,0,0,0,1,0",
        ])
        # Any client sees the same through the views.
        self.assertEqual(self.sql("SELECT call_sign, flights, hours, lessons_failed "
                                  "FROM pilot_report"),
                         [["ALPHA", "2", "0.50", "1"], ["BRAVO", "1", "0.75", "0"],
                          ["CHARLIE1", "1", "0.00", "0"]])
        r = run("report", "--db", self.db, "--since", "2027-01-05", "--view", "server-day")
        self.assertEqual(r.stdout.splitlines()[2:], [REPORT.splitlines()[-1]])

    def test_a_grown_file_adds_only_its_new_lines(self):
        self.import_all()
        ids = self.sql("SELECT file_id, path FROM source_file WHERE server_id = 1 ORDER BY 1")
        bravo = self.file("classroom-a", "BRAVO/Regflt")
        append(bravo, ["10:45:1.500   1390.00   87.5   ", "10:45:3.0   1380.00   87.0   "])
        # A line still being written is left for the next import.
        with open(bravo, "a", newline="") as f:
            f.write("10:45:4.0   13")
        append(self.file("classroom-a", "alerts.log"),
               ["2027-01-04 09:20:00   BRAVO   engine 1   end",
                "2027-01-04 09:21:00   ALPHA   sink   start   1650.00 ft/min"])
        append(self.file("classroom-a", "ALPHA/Lesson-Steep turns-20270104-0910.csv"),
               ["4,hold,speed,10 kt,0.0,+3 kt,09:15:00,0.0,pass"])
        r = self.import_server("classroom-a")
        self.assertIn("3 files read, 2 unchanged", r.stdout)
        self.assertEqual(self.sql("SELECT file_id, path FROM source_file WHERE server_id = 1 "
                                  "ORDER BY 1"), ids)
        self.assertEqual(self.sql("SELECT line, at_s, value FROM sample WHERE flight_id = 4 "
                                  "AND line > 3 ORDER BY line"),
                         [["4", "2701.5", "{38701.5,1390,87.5}"],
                          ["5", "2703", "{38703,1380,87}"]])
        self.assertEqual(self.sql("SELECT line_count, duration_s, end_clock FROM flight "
                                  "WHERE flight_id = 4"), [["5", "2703", "10:45:03"]])
        # The end joins the start an earlier import read.
        self.assertEqual(self.sql("SELECT kind, ended_at, end_line FROM alert WHERE file_id = 5 "
                                  "AND first_line >= 5 ORDER BY first_line"),
                         [["engine 1", "2027-01-04 09:20:00+00", "8"],
                          ["disconnected", "2027-01-04 09:09:10+00", "7"],
                          ["sink", "", ""]])
        self.assertEqual(self.sql("SELECT row_number, parameter FROM lesson_row "
                                  "WHERE lesson_id = 1 AND row_number > 3"), [["4", "speed"]])
        with open(bravo, "a", newline="") as f:
            f.write("80.00   86.5   \r\n")
        self.import_server("classroom-a")
        self.assertEqual(self.sql("SELECT line, value FROM sample WHERE flight_id = 4 AND line > 5"),
                         [["6", "{38704,1380,86.5}"]])
        # Without a column file the columns are numbered from the first line, in every import.
        append(self.file("classroom-b", "ALPHA/Regflt"), ["0:21:0.0   45.660000   8.750000   "])
        self.import_server("classroom-b")
        self.assertEqual(self.sql("SELECT line, at_s, value FROM sample WHERE flight_id = 7 "
                                  "AND line > 3"), [["4", "1860", "{1260,45.66,8.75}"]])

    def test_a_file_cut_back_or_replaced_is_a_new_recording(self):
        self.import_all()
        bravo = self.file("classroom-a", "BRAVO/Regflt")
        with open(bravo, "rb") as f:
            original = f.read()
        cols = bravo + ".cols"
        with open(cols, "rb") as f:
            columns = f.read()
        cases = [
            ("cut back", original.split(b"\r\n")[0] + b"\r\n", columns),
            ("replaced, as long", original.replace(b"1500.00", b"1600.00"), columns),
            ("a new column file", original, columns.replace(b"delay\t1000", b"delay\t500")),
        ]
        for n, (what, text, new_columns) in enumerate(cases):
            with self.subTest(what):
                with open(bravo, "wb") as f:
                    f.write(text)
                with open(cols, "wb") as f:
                    f.write(new_columns)
                r = self.import_server("classroom-a")
                self.assertIn("a new recording", r.stdout)
                rows = self.sql("SELECT flight_id, line_count FROM flight f JOIN pilot p "
                                "USING (pilot_id) WHERE call_sign = 'BRAVO' ORDER BY 1")
                self.assertEqual(len(rows), n + 2)
                self.assertEqual(rows[0], ["4", "3"])  # the first recording stays as it was
                self.assertEqual(rows[-1][1], str(text.count(b"\r\n")))

    def test_a_damaged_log_loads_its_sound_lines_and_names_the_bad_one(self):
        alpha = self.file("classroom-a", "BRAVO/Regflt")
        with open(alpha, "w", newline="") as f:
            f.write("10:0:0.0   1500.00   95.0   \r\n10:0:1.0   fast   95.0   \r\n"
                    "10:0:2.0   1502.00   96.0   \r\n")
        r = self.import_server("classroom-a", code=1)
        self.assertIn(alpha + " line 2: value 2 (PLANE_ALTITUDE): not a number: \"fast\"; "
                      "line left out", r.stderr)
        self.assertEqual(self.sql("SELECT line FROM sample JOIN flight USING (flight_id) "
                                  "JOIN pilot USING (pilot_id) WHERE call_sign = 'BRAVO' "
                                  "ORDER BY 1"),
                         [["1"], ["3"]])
        self.assertEqual(self.sql("SELECT line, error FROM bad_line"),
                         [["2", 'value 2 (PLANE_ALTITUDE): not a number: "fast"']])
        # A sheet that does not read is not loaded at all; the other files are.
        sheet = self.file("classroom-b", "ALPHA/Lesson-Circuit-20270104-2350.csv")
        with open(sheet, newline="") as f:
            good = f.read()
        append(self.file("classroom-b", "CHARLIE1/Regflt1"), ["-1.0   ", "oops"])
        cases = [
            ("2,hold,heading,10 deg,0.0,+2 deg,23:53:00,0.0,passed",
             'line 4: result "passed" is not pass, fail or ungraded'),
            ("2,hold,heading,10 deg,0.0,+2 deg,23:53:00,0.0,pass,late",
             "line 4: extra data after last expected column"),
            ('2,hold,"heading', "line 4: unterminated CSV quoted field"),
        ]
        first = None
        for tail, error in cases:
            with self.subTest(error):
                with open(sheet, "w", newline="") as f:
                    f.write(good + tail + "\r\n")
                r = self.import_server("classroom-b", code=2)
                first = first or r
                self.assertIn(sheet + " " + error, r.stderr)
                self.assertIn("; nothing of the file was loaded", r.stderr)
                self.assertEqual(self.sql("SELECT count(*) FROM lesson WHERE lesson = 'Circuit'"),
                                 [["0"]])
        with self.subTest("a header of its own"):
            with open(sheet, "w", newline="") as f:
                f.write(good.replace("seconds outside", "time outside"))
            r = self.import_server("classroom-b", code=2)
            self.assertIn(sheet + " line 1: column name mismatch in header line field 5: got "
                          '"time outside", expected "seconds outside"', r.stderr)
        self.assertIn("Regflt1 line 5:", first.stderr)
        self.assertEqual(self.sql("SELECT count(*) FROM sample JOIN flight USING (flight_id) "
                                  "WHERE log_name = 'Regflt1'"), [["4"]])

    def test_the_database_stopping_in_an_import_leaves_no_part_of_the_file(self):
        big = self.file("classroom-a", "BRAVO/Regflt")
        with open(big, "w", newline="") as f:
            for k in range(400000):
                f.write(f"{k // 3600000}:{k // 60000 % 60}:{k // 1000 % 60}.{k % 1000}   "
                        f"{1500 + k % 100}.00   95.0   \r\n")
        p = subprocess.Popen([KES_ARCHIVE, "import", "--db", self.db, "--server", "classroom-a",
                              self.user_data("classroom-a")], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, env=pg_cluster.env())
        try:
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                copying = self.sql("SELECT count(*) FROM pg_stat_progress_copy "
                                   "WHERE tuples_processed > 0")
                if copying != [["0"]] or p.poll() is not None:
                    break
            self.pg.stop("immediate")
            out, err = p.communicate(timeout=60)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
        self.pg.start()
        self.assertEqual(p.returncode, 2, out + err)
        self.assertRegex(err, r"BRAVO/Regflt line \d+: the database: .*; nothing of the file "
                              r"was loaded")
        self.assertEqual(self.sql("SELECT count(*) FROM source_file WHERE path = 'BRAVO/Regflt'"),
                         [["0"]])
        self.assertEqual(self.sql("SELECT count(*) FROM sample s JOIN flight USING (flight_id) "
                                  "JOIN pilot p USING (pilot_id) WHERE call_sign = 'BRAVO'"),
                         [["0"]])
        self.import_server("classroom-a")
        self.assertEqual(self.sql("SELECT line_count FROM flight JOIN pilot USING (pilot_id) "
                                  "WHERE call_sign = 'BRAVO'"), [["400000"]])

    def test_follow_has_a_new_sample_in_the_database_within_5_s(self):
        p = subprocess.Popen([KES_ARCHIVE, "follow", "--db", self.db, "--server", "classroom-a",
                              self.user_data("classroom-a"), "--every", "2s"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             env=pg_cluster.env())
        try:
            bravo = self.file("classroom-a", "BRAVO/Regflt")
            count = "SELECT count(*) FROM sample WHERE flight_id = (SELECT flight_id FROM " \
                    "flight JOIN pilot USING (pilot_id) WHERE call_sign = 'BRAVO')"
            for round_ in range(3):
                lines = [f"11:0{round_}:0.0   1{round_}00.00   90.0   "]
                append(bravo, lines)
                written = time.monotonic()
                while self.sql(count) != [[str(4 + round_)]]:
                    self.assertLess(time.monotonic() - written, 5, "not in the database in 5 s")
                    time.sleep(0.05)
        finally:
            p.terminate()
            out, err = p.communicate(timeout=30)
        self.assertEqual((p.returncode, err), (0, ""))

    def test_init_migrates_an_older_archive_and_refuses_a_newer_one(self):
        with open(os.path.join(HERE, "..", "..", "tools", "archive", "schema.sql")) as f:
            schema = f.read()
        first = schema[:schema.index("-- version 2")]
        old = self.pg.new_database(self.name + "old")
        self.pg.psql(first + "UPDATE archive_version SET version = 1;", self.name + "old")
        r = run("import", "--db", old, "--server", "x", self.user_data("classroom-a"))
        self.assertEqual(r.returncode, 2)
        self.assertIn("at version 1, this kes-archive's is 2; run kes-archive init", r.stderr)
        r = run("init", "--db", old)
        self.assertEqual((r.returncode, r.stdout), (0, "the archive is migrated from version 1 "
                                                       "to 2\n"))
        r = run("import", "--db", old, "--server", "x", self.user_data("classroom-a"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.sql("UPDATE archive_version SET version = 3")
        r = run("init", "--db", self.db)
        self.assertEqual(r.returncode, 2)
        self.assertIn("at version 3, newer than this kes-archive's 2; nothing changed", r.stderr)


if __name__ == "__main__":
    KES_ARCHIVE = sys.argv.pop(1)
    unittest.main()
