// The alerts log's new lines joined into events: a start opens its user's alert of that kind, the
// next end of it closes it, whether the start came in this import or an earlier one.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "alert_line.h"
#include "copy_rows.h"
#include "file_import.h"

namespace {

using Key = std::pair<std::string, std::string>;  // call-sign, alert

// A row to insert. firstLine is the line that made it: the start's line, or the end's own line
// when no start is known. hasStart and hasEnd tell which of start and end hold a parsed line; the
// columns of the other are written as NULL.
struct Event {
    int firstLine = 0;
    std::string callSign, kind, unit;
    bool hasStart = false, hasEnd = false;
    AlertLine start, end;
    int endLine = 0;
};

// An end of an alert opened by an earlier import.
struct LateEnd {
    // The line of the start, which together with the file id finds the row to update; endLine is
    // where the end itself stands.
    int firstLine = 0;
    AlertLine end;
    int endLine = 0;
};

// Writes exactly one column on either path, so the columns after it keep their places in the row.
void realOrNull(CopyRows& copy, const AlertLine& a, bool present) {
    if (present && a.hasValue)
        copy.real(a.value);
    else
        copy.null();
}

}  // namespace

bool loadAlerts(ImportJob& job) {
    Database& db = job.db;
    std::map<Key, int> openBefore;  // first line of each alert still on after the last import
    // For a fresh text openBefore stays empty, so an end whose start is not in this text becomes a
    // row of its own.
    if (!job.text.fresh) {
        const Result r = db.run(
            "SELECT a.first_line, p.call_sign, a.kind FROM alert a JOIN pilot p USING (pilot_id) "
            "WHERE a.file_id = $1 AND a.ended_at IS NULL AND a.started_at IS NOT NULL "
            "ORDER BY a.first_line",
            {job.fileId});
        if (!db.ok()) return job.failInDatabase(0);
        for (int k = 0; k < r.rows(); ++k)
            openBefore[{r.text(k, 1), r.text(k, 2)}] = static_cast<int>(r.number(k, 0));
    }
    std::vector<Event> events;
    std::vector<LateEnd> lateEnds;
    // Indexes stay valid while events grows; pointers or references to its elements would not
    // survive a reallocation.
    std::map<Key, std::size_t> open;  // index in events
    // Numbers run through the whole log: with linesBefore 200 the first new line is 201. Blank,
    // bad and scenario lines count too, since the lambda increments before it looks at the text.
    int line = job.text.linesBefore;
    std::string error;
    forEachLine(job.text.text, [&](std::string_view text) {
        ++line;
        if (text.empty()) return;
        AlertLine a;
        if (!parseAlertLine(text, a, error)) {
            job.bad.push_back({line, error});
            return;
        }
        if (a.scenario) return;
        const Key key{a.callSign, a.kind};
        if (a.start) {
            // An alert still on when its server stopped never ends; the new start is another.
            openBefore.erase(key);
            // Taken before the push_back below, so it is the index the event is about to get. A
            // second start of the same key replaces it, and the earlier event stays in events
            // without an end.
            open[key] = events.size();
            Event e;
            e.firstLine = line;
            e.callSign = a.callSign;
            e.kind = a.kind;
            e.unit = a.unit;
            e.hasStart = true;
            e.start = std::move(a);
            events.push_back(std::move(e));
            return;
        }
        if (const auto o = open.find(key); o != open.end()) {
            Event& e = events[o->second];
            // The start's unit is kept and the end's only fills a gap. This has to come before `a`
            // is moved from.
            if (e.unit.empty()) e.unit = a.unit;
            e.hasEnd = true;
            e.end = std::move(a);
            e.endLine = line;
            // Once closed, the event cannot be overwritten by a second end, which becomes a row of
            // its own unless a new start comes between.
            open.erase(o);
        } else if (const auto b = openBefore.find(key); b != openBefore.end()) {
            // The row is already in the table, so it is updated after the COPY instead of being
            // sent again.
            lateEnds.push_back({b->second, std::move(a), line});
            openBefore.erase(b);
        } else {
            Event e;
            e.firstLine = line;
            e.callSign = a.callSign;
            e.kind = a.kind;
            e.unit = a.unit;
            e.hasEnd = true;
            e.end = std::move(a);
            e.endLine = line;
            events.push_back(std::move(e));
        }
    });

    std::map<std::string, int> pilots;
    // Pilots are resolved before beginCopy, because the connection takes no other statement while
    // a COPY runs. Late ends need no pilot: their rows already have one.
    for (const Event& e : events) pilots[e.callSign] = 0;
    for (auto& [callSign, id] : pilots) {
        id = ensurePilot(db, job.serverId, callSign);
        if (id == 0) return job.failInDatabase(0);
    }
    if (!db.beginCopy("COPY alert (file_id, first_line, pilot_id, kind, started_at, ended_at, "
                      "start_value, end_value, unit, end_line) FROM STDIN"))
        return job.failInDatabase(0);
    CopyRows copy(db);
    for (const Event& e : events) {
        copy.number(job.fileId);
        copy.number(e.firstLine);
        copy.number(pilots[e.callSign]);
        copy.text(e.kind);
        if (e.hasStart)
            copy.text(e.start.time);
        else
            copy.null();
        if (e.hasEnd)
            copy.text(e.end.time);
        else
            copy.null();
        realOrNull(copy, e.start, e.hasStart);
        realOrNull(copy, e.end, e.hasEnd);
        if (e.unit.empty())
            copy.null();
        else
            copy.text(e.unit);
        if (e.hasEnd)
            copy.number(e.endLine);
        else
            copy.null();
        job.rows++;
        if (!copy.endRow()) return job.failInDatabase(e.firstLine);
    }
    if (!copy.flush() || !db.endCopy()) {
        // Each event is one line of COPY data, so row 3 is events[2]. When the database names no
        // row, the last line read is reported.
        const int row = db.copyLine();
        return job.failInDatabase(row >= 1 && row <= static_cast<int>(events.size())
                                      ? events[static_cast<std::size_t>(row - 1)].firstLine
                                      : line);
    }
    // Runs after endCopy, when the connection accepts statements again. The coalesce keeps a unit
    // the start already stored.
    for (const LateEnd& l : lateEnds) {
        db.run(
            "UPDATE alert SET ended_at = $3::timestamptz, end_value = $4, end_line = $5, "
            "unit = coalesce(unit, $6) WHERE file_id = $1 AND first_line = $2",
            {job.fileId, l.firstLine, l.end.time,
             l.end.hasValue ? Param::real(l.end.value) : Param(nullptr), l.endLine,
             l.end.unit.empty() ? Param(nullptr) : Param(l.end.unit)});
        if (!db.ok()) return job.failInDatabase(l.endLine);
        job.rows++;
    }
    return true;
}
