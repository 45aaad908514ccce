// A flight log's new lines as samples: decoded by the log reader kes-log uses, timed by System
// Time (or the delay), placed by the same position columns as the exports, and sent with COPY.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "copy_rows.h"
#include "file_import.h"
#include "recorder/log_export.h"
#include "recorder/log_reader.h"
#include "wire/value_types.h"

namespace {

// The half day decides whether a clock that went backwards has passed midnight.
constexpr long long kDayMs = 86400000, kHalfDayMs = 43200000;

// Where a flight stands before the new lines.
struct FlightState {
    // Samples stored so far; empty and bad lines are not counted. It gives the next sample's time
    // when the delay is used, and ends up as line_count.
    long long samples = 0;
    long long lastAtMs = 0;  // after the first sample
    bool haveClock = false;
    long long lastClockMs = 0;  // since midnight
    // Whether flight_field already has this flight's rows, which are written once and not again by
    // later imports.
    bool haveFields = false;
};

// Raw, like a value outside the enumeration, reaches the return after the switch.
const char* readingName(LogColumn::Reading r) {
    switch (r) {
        case LogColumn::Reading::Simple:
            return "simple";
        case LogColumn::Reading::Bcd:
            return "bcd";
        case LogColumn::Reading::Raw:
            break;
    }
    return "raw";
}

// "h:mm:ss.mmm" of a System Time, false when it is no time of day.
bool clockOf(const LogValue& v, std::string& out) {
    // Hours, minutes, seconds and milliseconds in that order: 7, 5, 9, 42 gives "07:05:09.042". On
    // false `out` keeps its former text, so the caller must not use it.
    if (v.time[0] > 23 || v.time[1] > 59 || v.time[2] > 59 || v.time[3] > 999) return false;
    char text[24];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", v.time[0], v.time[1], v.time[2],
                  v.time[3]);
    out = text;
    return true;
}

// The first matching column wins; -1 sends loadFlight to the delay for its times.
int timeColumnOf(const std::vector<LogColumn>& columns) {
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (columns[k].type == 'S' && columns[k].identifier == kSystemTimeId)
            return static_cast<int>(k);
    return -1;
}

bool insertFields(ImportJob& job, const std::vector<LogColumn>& columns,
                  const std::vector<LogField>& fields) {
    // Field numbers start at 1 and follow the order in which copyValues writes its arrays, so
    // field n describes element n of a sample's value and text, PostgreSQL arrays counting from 1
    // as well.
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const LogColumn& c = columns[static_cast<std::size_t>(fields[k].column)];
        job.db.run(
            "INSERT INTO flight_field (flight_id, field, name, column_position, identifier, "
            "value_type, notation, precision, reading) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
            {job.fileId, static_cast<int>(k) + 1, fields[k].name, c.position, c.identifier,
             std::string(1, c.type), c.scientific ? "scientific" : "fixed", c.precision,
             readingName(c.reading)});
        if (!job.db.ok()) return job.failInDatabase(0);
    }
    return true;
}

}  // namespace

bool loadFlight(ImportJob& job) {
    Database& db = job.db;
    const bool fresh = job.text.fresh;
    FlightLogReader reader(job.hasColumns ? &job.columnsText : nullptr);
    FlightState st;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string name = job.file.relative.substr(job.file.relative.rfind('/') + 1);
    if (fresh) {
        db.run(
            "INSERT INTO flight (flight_id, pilot_id, log_name, column_problem, delay_ms) "
            "VALUES ($1, $2, $3, $4, $5)",
            {job.fileId, job.pilotId, name,
             reader.columnProblem().empty() ? Param(nullptr) : Param(reader.columnProblem()),
             reader.typed() ? Param(reader.delayMs()) : Param(nullptr)});
        if (!db.ok()) return job.failInDatabase(0);
    } else {
        const Result r = db.run(
            "SELECT line_count, duration_s, end_clock IS NOT NULL, "
            "coalesce(extract(epoch FROM end_clock), 0), "
            "EXISTS (SELECT 1 FROM flight_field WHERE flight_id = $1) FROM flight "
            "WHERE flight_id = $1",
            {job.fileId});
        if (!db.ok() || r.rows() != 1) return job.failInDatabase(0);
        st.samples = r.number(0, 0);
        // Rounded, not truncated: a stored decimal times 1000 can land just below the whole
        // millisecond and would lose one at each import.
        st.lastAtMs = std::llround(r.real(0, 1) * 1000);
        st.haveClock = r.text(0, 2) == "t";
        st.lastClockMs = std::llround(r.real(0, 3) * 1000);
        st.haveFields = r.text(0, 4) == "t";
        if (!reader.typed()) {
            // Without a column file the first line numbers the columns.
            std::string first, why;
            std::vector<LogValue> values;
            // Read from the file itself, because job.text starts after the lines already imported.
            // Only the columns the reader learns from it matter; the values are overwritten by no
            // one and simply dropped.
            if (!readFirstLine(job.file.path, first, why)) return job.fail("cannot read: " + why);
            reader.read(first, values, why);
        }
    }
    const long long delayMs = reader.typed() ? reader.delayMs() : 0;

    std::vector<LogField> fields;
    TrackSource track;
    bool hasTrack = false;
    int timeColumn = -1;
    // Known from the column file, or from the first line without one.
    auto learnColumns = [&] {
        fields = logFields(reader.columns(), reader.typed());
        hasTrack = trackSourceOf(reader.columns(), reader.typed(), track);
        timeColumn = timeColumnOf(reader.columns());
    };
    // Without a column file a fresh log has no columns yet; the first line that reads well then
    // supplies them inside the loop.
    if (!reader.columns().empty()) learnColumns();

    if (!db.beginCopy("COPY sample (flight_id, line, at_s, clock, latitude, longitude, altitude_m, "
                      "value, text) FROM STDIN"))
        return job.failInDatabase(0);
    CopyRows copy(db);
    std::vector<LogValue> values;
    std::string error, clock;
    bool startClockKnown = false;
    std::string startClock, endClock;
    int line = job.text.linesBefore;
    std::vector<int> rowLines;  // the log line of each row sent
    bool sent = true;
    forEachLine(job.text.text, [&](std::string_view text) {
        ++line;
        // forEachLine cannot be stopped early, so after a failed send the remaining lines are
        // passed over here.
        if (!sent) return;
        switch (reader.read(text, values, error)) {
            case FlightLogReader::Line::Empty:
                return;
            case FlightLogReader::Line::Bad:
                job.bad.push_back({line, error});
                error.clear();
                return;
            case FlightLogReader::Line::Read:
                break;
        }
        // Must follow a successful read, which is when a reader without a column file knows its
        // columns.
        if (fields.empty()) learnColumns();
        rowLines.push_back(line);
        copy.number(job.fileId);
        copy.number(line);
        // Seconds after the first sample: by System Time, a time more than half a day before the
        // last one being on the next day; else by the delay.
        bool timed = false;
        if (timeColumn >= 0 &&
            values[static_cast<std::size_t>(timeColumn)].kind == LogValue::Kind::Time) {
            const LogValue& t = values[static_cast<std::size_t>(timeColumn)];
            const long long clockMs =
                t.time[0] * 3600000LL + t.time[1] * 60000LL + t.time[2] * 1000LL + t.time[3];
            // The first clock seen only sets the reference and leaves lastAtMs unchanged. A
            // continued flight has its reference from end_clock, so the step also spans the gap
            // between two imports.
            if (st.haveClock) {
                // From 23:59:59.500 to 00:00:00.500 the step is 500 - 86399500 = -86399000, below
                // minus half a day, so a day is added and 1000 ms remain. A smaller step back,
                // such as -2000, stays negative and the sample's time goes back with it.
                long long step = clockMs - st.lastClockMs;
                if (step < -kHalfDayMs) step += kDayMs;
                st.lastAtMs += step;
            }
            st.haveClock = true;
            st.lastClockMs = clockMs;
            copy.real(static_cast<double>(st.lastAtMs) / 1000);
            // A time outside the ranges of a day still has its at_s written above; only its clock
            // column becomes NULL.
            timed = clockOf(t, clock);
            if (timed) {
                copy.text(clock);
                // Only the very first sample of a flight can give the start clock. A later import
                // leaves startClock empty, and the UPDATE below then keeps what is stored.
                if (!startClockKnown && fresh && st.samples == 0) startClock = clock;
                startClockKnown = true;
                endClock = clock;
            } else {
                copy.null();
            }
        } else if (delayMs > 0) {
            // The sample is not counted yet, so the first one gets 0; with a delay of 500 ms the
            // fourth gets 3 * 500 = 1500, written as 1.5.
            st.lastAtMs = st.samples * delayMs;
            copy.real(static_cast<double>(st.lastAtMs) / 1000);
            copy.null();
        } else {
            // With neither a clock nor a delay, at_s and clock are both NULL and lastAtMs does not
            // move.
            copy.null();
            copy.null();
        }
        TrackPoint point;
        FlightLogContents::BadLine outside;
        // A sample without a usable position is still stored, with NULL in all three position
        // columns. What trackPointOf puts in `outside` is not added to job.bad.
        if (hasTrack && trackPointOf(track, line, values, point, outside)) {
            copy.real(point.latitude);
            copy.real(point.longitude);
            if (point.hasElevation)
                copy.real(point.elevation);
            else
                copy.null();
        } else {
            copy.null();
            copy.null();
            copy.null();
        }
        // Writes the last two columns, value and text, which completes the nine that the COPY
        // names.
        copyValues(copy, values, fields);
        ++st.samples;
        job.rows++;
        sent = copy.endRow();
    });
    // The order matters: flush sends the rows still in the buffer before endCopy closes the
    // stream, and neither runs once a send has failed.
    if (!sent || !copy.flush() || !db.endCopy()) {
        // The line of the row the database names, or else the line the import had reached.
        const int row = db.copyLine();
        return job.failInDatabase(row >= 1 && row <= static_cast<int>(rowLines.size())
                                      ? rowLines[static_cast<std::size_t>(row - 1)]
                                      : line);
    }
    // Waits until the COPY has ended, since the connection cannot run the INSERTs during it. A log
    // with no readable line yet has no fields, and a later import writes them.
    if (!st.haveFields && !fields.empty() && !insertFields(job, reader.columns(), fields))
        return false;
    // The totals cover the whole flight, not just the new lines. The end clock moves on with each
    // import that has one, while the start values are kept once set. A file modified at second
    // 5000 with a duration of 60 gives started_at 4940.
    db.run(
        "UPDATE flight SET line_count = $2, duration_s = $3, "
        "start_clock = coalesce(start_clock, $4::time), end_clock = coalesce($5::time, end_clock), "
        "ended_at = to_timestamp($6), started_at = coalesce(started_at, to_timestamp($6 - $3)) "
        "WHERE flight_id = $1",
        {job.fileId, st.samples, Param::real(static_cast<double>(st.lastAtMs) / 1000),
         startClock.empty() ? Param(nullptr) : Param(startClock),
         endClock.empty() ? Param(nullptr) : Param(endClock), Param::real(job.text.modified)});
    if (!db.ok()) return job.failInDatabase(0);
    return true;
}
