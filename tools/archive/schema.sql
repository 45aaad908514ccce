-- The archive's schema: the classroom servers' UserData folders as tables, and the report views.
--
-- kes-archive init runs each "-- version N" block above the database's version, in order, in one
-- transaction, then the "-- views" block, which drops and makes the views and report functions
-- afresh. A change to a table is a new version block at the end; never edit an old one.

-- version 1
CREATE TABLE archive_version (version integer NOT NULL);
INSERT INTO archive_version VALUES (0);

-- A classroom server, by the name given to kes-archive import --server.
CREATE TABLE server (
    server_id serial PRIMARY KEY,
    name text NOT NULL UNIQUE
);

-- A call-sign of one server: its folder's name in UserData, or the call-sign of an alerts.log line.
CREATE TABLE pilot (
    pilot_id serial PRIMARY KEY,
    server_id integer NOT NULL REFERENCES server,
    call_sign text NOT NULL,
    UNIQUE (server_id, call_sign)
);

-- One recording of one file, as far as it has been read. A file that grew is read on from
-- bytes_read; a file that is shorter than that, or no longer starts with head or no longer has
-- tail before bytes_read, is a new recording and gets a new row.
CREATE TABLE source_file (
    file_id bigserial PRIMARY KEY,
    server_id integer NOT NULL REFERENCES server,
    path text NOT NULL,  -- within UserData, '/' between folders: 'ALPHA/Regflt', 'alerts.log'
    kind text NOT NULL CHECK (kind IN ('flight', 'transition', 'alerts', 'lesson')),
    head bytea NOT NULL,  -- the file's first bytes (up to 4096)
    tail bytea NOT NULL,  -- the bytes before bytes_read (up to 256)
    bytes_read bigint NOT NULL DEFAULT 0,  -- up to the end of the last whole line read
    lines_read integer NOT NULL DEFAULT 0,  -- whole lines read, empty and bad ones included
    columns_text text,  -- the column file beside it as read (flight and transition logs)
    bad_lines integer NOT NULL DEFAULT 0,
    modified timestamptz,  -- the file's time of change at the last import
    first_imported timestamptz NOT NULL DEFAULT now(),
    last_imported timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX source_file_by_path ON source_file (server_id, path, file_id);

-- A line that did not decode, left out of its table.
CREATE TABLE bad_line (
    file_id bigint NOT NULL REFERENCES source_file ON DELETE CASCADE,
    line integer NOT NULL,
    error text NOT NULL,
    PRIMARY KEY (file_id, line)
);

-- A flight log (Regflt, Regflt1 to Regflt9) with its column file.
CREATE TABLE flight (
    flight_id bigint PRIMARY KEY REFERENCES source_file ON DELETE CASCADE,
    pilot_id integer NOT NULL REFERENCES pilot,
    log_name text NOT NULL,
    column_problem text,  -- why the column file was set aside (the columns are then numbered)
    delay_ms integer,  -- from the column file
    started_at timestamptz,  -- the log's time of change less its duration, at its first import
    ended_at timestamptz,  -- the log's time of change at its last import
    start_clock time,  -- System Time of the first sample
    end_clock time,  -- and of the last
    duration_s double precision NOT NULL DEFAULT 0,
    line_count integer NOT NULL DEFAULT 0  -- samples
);
CREATE INDEX flight_by_pilot ON flight (pilot_id);

-- The fields of a flight's samples, as kes-log export --csv names them: one a column, Oriented
-- Position as three (PosX, PosY, PosZ). sample.value[field] is the field's value.
CREATE TABLE flight_field (
    flight_id bigint NOT NULL REFERENCES flight ON DELETE CASCADE,
    field integer NOT NULL,  -- 1 up
    name text NOT NULL,
    column_position integer NOT NULL,  -- the column of the log line, 1 up
    identifier integer NOT NULL,  -- the catalogue's (-1 System Time, -2 Oriented Position, 0 none)
    value_type text NOT NULL,  -- N B E F D C, S special; without a column file, as it looks
    notation text NOT NULL,
    precision integer NOT NULL,
    reading text NOT NULL,
    PRIMARY KEY (flight_id, field)
);

-- One line of a flight log.
CREATE TABLE sample (
    flight_id bigint NOT NULL REFERENCES flight ON DELETE CASCADE,
    line integer NOT NULL,  -- of the log, 1 up
    at_s double precision,  -- seconds after the first sample (System Time, or the delay)
    clock time,  -- System Time
    latitude double precision,  -- degrees, when the columns hold a position
    longitude double precision,
    altitude_m double precision,
    value double precision[] NOT NULL,  -- by field; NULL for a text
    text text[],  -- by field, the texts (NULL for a number); NULL when the line has none
    PRIMARY KEY (flight_id, line)
);

-- One crossing record of a transition log.
CREATE TABLE crossing (
    file_id bigint NOT NULL REFERENCES source_file ON DELETE CASCADE,
    pilot_id integer NOT NULL REFERENCES pilot,
    line integer NOT NULL,
    zone integer NOT NULL,
    face integer NOT NULL,
    x double precision NOT NULL,
    y double precision NOT NULL,
    z double precision NOT NULL,
    value double precision[] NOT NULL,  -- the zone's values, Oriented Position as three
    text text[],
    PRIMARY KEY (file_id, line)
);

-- An alert of alerts.log: its start line joined with its end line. An alert still on (or one
-- whose end was never written) has no end; an end without its start has no start.
CREATE TABLE alert (
    file_id bigint NOT NULL REFERENCES source_file ON DELETE CASCADE,
    first_line integer NOT NULL,
    pilot_id integer NOT NULL REFERENCES pilot,
    kind text NOT NULL,
    started_at timestamptz,
    ended_at timestamptz,
    start_value double precision,
    end_value double precision,
    unit text,
    end_line integer,
    PRIMARY KEY (file_id, first_line)
);
CREATE INDEX alert_by_pilot ON alert (pilot_id);
CREATE INDEX alert_open ON alert (file_id) WHERE ended_at IS NULL;

-- version 2
-- A lesson's score sheet, UserData/<call-sign>/Lesson-<lesson>-<yyyymmdd-hhmm>.csv.
CREATE TABLE lesson (
    lesson_id bigint PRIMARY KEY REFERENCES source_file ON DELETE CASCADE,
    pilot_id integer NOT NULL REFERENCES pilot,
    lesson text NOT NULL,
    started_at timestamptz NOT NULL  -- from the sheet's name
);
CREATE INDEX lesson_by_pilot ON lesson (pilot_id);

-- One row of a score sheet: a step and parameter.
CREATE TABLE lesson_row (
    lesson_id bigint NOT NULL REFERENCES lesson ON DELETE CASCADE,
    row_number integer NOT NULL,  -- 1 up, after the header
    step text NOT NULL,
    manoeuvre text NOT NULL,
    parameter text NOT NULL,
    tolerance text NOT NULL,
    seconds_outside text NOT NULL,
    largest_deviation text NOT NULL,
    at text NOT NULL,
    longest_excursion text NOT NULL,
    result text NOT NULL CHECK (result IN ('pass', 'fail', 'ungraded')),
    PRIMARY KEY (lesson_id, row_number)
);

-- views
DROP VIEW IF EXISTS pilot_report, server_day_report CASCADE;
DROP FUNCTION IF EXISTS pilot_report_for(date, text), server_day_report_for(date, text) CASCADE;
DROP VIEW IF EXISTS pilot_day_report, lesson_result CASCADE;

-- Each lesson's result: passed when every row passed, failed when a row failed, neither while
-- rows are ungraded or there are none.
CREATE VIEW lesson_result AS
SELECT l.lesson_id, l.pilot_id, l.lesson, l.started_at,
       count(r.row_number) > 0 AND bool_and(r.result = 'pass') IS TRUE AS passed,
       bool_or(r.result = 'fail') IS TRUE AS failed
FROM lesson l LEFT JOIN lesson_row r USING (lesson_id)
GROUP BY l.lesson_id;

-- One row a pilot, server and day (in the session's time zone): flights (by the day they
-- started), hours flown, alerts by kind (by the day they started, or ended when no start is
-- known), lessons passed and failed (by the day of their sheet).
CREATE VIEW pilot_day_report AS
WITH f AS (
    SELECT pilot_id, started_at::date AS day, count(*) AS flights, sum(duration_s) AS seconds
    FROM flight GROUP BY 1, 2
), a AS (
    SELECT pilot_id, coalesce(started_at, ended_at)::date AS day,
           count(*) FILTER (WHERE kind = 'stall') AS stall,
           count(*) FILTER (WHERE kind = 'overspeed') AS overspeed,
           count(*) FILTER (WHERE kind = 'bank') AS bank,
           count(*) FILTER (WHERE kind = 'g') AS g,
           count(*) FILTER (WHERE kind = 'sink') AS sink,
           count(*) FILTER (WHERE kind = 'disconnected') AS disconnected,
           count(*) FILTER (WHERE kind = 'no data') AS no_data,
           count(*) FILTER (WHERE kind LIKE 'engine %') AS engine,
           count(*) FILTER (WHERE kind NOT IN ('stall', 'overspeed', 'bank', 'g', 'sink',
                                               'disconnected', 'no data')
                            AND kind NOT LIKE 'engine %') AS other
    FROM alert GROUP BY 1, 2
), l AS (
    SELECT pilot_id, started_at::date AS day, count(*) FILTER (WHERE passed) AS passed,
           count(*) FILTER (WHERE failed) AS failed
    FROM lesson_result GROUP BY 1, 2
), d AS (
    SELECT pilot_id, day FROM f UNION SELECT pilot_id, day FROM a UNION SELECT pilot_id, day FROM l
)
SELECT p.call_sign, s.name AS server, d.day,
       coalesce(f.flights, 0) AS flights, coalesce(f.seconds, 0) / 3600 AS hours,
       coalesce(a.stall, 0) AS stall, coalesce(a.overspeed, 0) AS overspeed,
       coalesce(a.bank, 0) AS bank, coalesce(a.g, 0) AS g, coalesce(a.sink, 0) AS sink,
       coalesce(a.disconnected, 0) AS disconnected, coalesce(a.no_data, 0) AS no_data,
       coalesce(a.engine, 0) AS engine, coalesce(a.other, 0) AS other_alerts,
       coalesce(l.passed, 0) AS lessons_passed, coalesce(l.failed, 0) AS lessons_failed
FROM d JOIN pilot p USING (pilot_id) JOIN server s USING (server_id)
LEFT JOIN f USING (pilot_id, day) LEFT JOIN a USING (pilot_id, day) LEFT JOIN l USING (pilot_id, day);

-- Per call-sign across servers, from `since` on (NULL: all), of one call-sign (NULL: every one).
CREATE FUNCTION pilot_report_for(since date, pilot text)
RETURNS TABLE (call_sign text, servers text, flights bigint, hours numeric, stall bigint,
               overspeed bigint, bank bigint, g bigint, sink bigint, disconnected bigint,
               no_data bigint, engine bigint, other_alerts bigint, lessons_passed bigint,
               lessons_failed bigint)
LANGUAGE sql STABLE AS $$
    SELECT call_sign, string_agg(DISTINCT server, ', ' ORDER BY server), sum(flights)::bigint,
           round(sum(hours)::numeric, 2), sum(stall)::bigint, sum(overspeed)::bigint,
           sum(bank)::bigint, sum(g)::bigint, sum(sink)::bigint, sum(disconnected)::bigint,
           sum(no_data)::bigint, sum(engine)::bigint, sum(other_alerts)::bigint,
           sum(lessons_passed)::bigint, sum(lessons_failed)::bigint
    FROM pilot_day_report
    WHERE (since IS NULL OR day >= since) AND (pilot IS NULL OR call_sign = pilot)
    GROUP BY call_sign ORDER BY call_sign
$$;

-- The same per server and day.
CREATE FUNCTION server_day_report_for(since date, pilot text)
RETURNS TABLE (server text, day date, pilots bigint, flights bigint, hours numeric, stall bigint,
               overspeed bigint, bank bigint, g bigint, sink bigint, disconnected bigint,
               no_data bigint, engine bigint, other_alerts bigint, lessons_passed bigint,
               lessons_failed bigint)
LANGUAGE sql STABLE AS $$
    SELECT server, day, count(DISTINCT call_sign), sum(flights)::bigint,
           round(sum(hours)::numeric, 2), sum(stall)::bigint, sum(overspeed)::bigint,
           sum(bank)::bigint, sum(g)::bigint, sum(sink)::bigint, sum(disconnected)::bigint,
           sum(no_data)::bigint, sum(engine)::bigint, sum(other_alerts)::bigint,
           sum(lessons_passed)::bigint, sum(lessons_failed)::bigint
    FROM pilot_day_report
    WHERE (since IS NULL OR day >= since) AND (pilot IS NULL OR call_sign = pilot)
    GROUP BY server, day ORDER BY server, day
$$;

CREATE VIEW pilot_report AS SELECT * FROM pilot_report_for(NULL, NULL);
CREATE VIEW server_day_report AS SELECT * FROM server_day_report_for(NULL, NULL);
