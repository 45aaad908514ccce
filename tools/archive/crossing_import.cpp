// A transition log's new crossing records, decoded by the log reader kes-log uses (each by its
// zone's columns in the column file), sent with COPY.
#include <string>
#include <vector>

#include "copy_rows.h"
#include "file_import.h"
#include "recorder/log_export.h"
#include "recorder/log_reader.h"

namespace {

// The fields of a record's values: by its zone's columns when the column file lists the zone,
// else one a value (Oriented Position as three), as the values were split.
std::vector<LogField> fieldsOf(const TransitionLogContents& log,
                               const TransitionLogContents::Record& r) {
    for (const ColumnFile::Zone& z : log.zones)
        if (z.zone == r.zone) return logFields(z.columns, true);
    std::vector<LogField> fields;
    for (std::size_t k = 0; k < r.values.size(); ++k) {
        const int column = static_cast<int>(k);
        if (r.values[k].kind == LogValue::Kind::Position) {
            for (int p = 0; p < 3; ++p) fields.push_back({"", column, p});
        } else {
            fields.push_back({"", column, -1});
        }
    }
    return fields;
}

}  // namespace

bool loadCrossings(ImportJob& job) {
    Database& db = job.db;
    const TransitionLogContents log =
        readTransitionLog(job.text.text, job.hasColumns ? &job.columnsText : nullptr);
    const int before = job.text.linesBefore;
    for (const FlightLogContents::BadLine& b : log.bad)
        job.bad.push_back({before + b.line, b.error});
    if (!db.beginCopy("COPY crossing (file_id, pilot_id, line, zone, face, x, y, z, value, text) "
                      "FROM STDIN"))
        return job.failInDatabase(0);
    CopyRows copy(db);
    int line = 0;
    for (const TransitionLogContents::Record& r : log.records) {
        line = before + r.line;
        copy.number(job.fileId);
        copy.number(job.pilotId);
        copy.number(line);
        copy.number(r.zone);
        copy.number(r.face);
        for (const double v : r.xyz) copy.real(v);
        const std::vector<LogField> fields = fieldsOf(log, r);
        copyValues(copy, r.values, fields);
        job.rows++;
        if (!copy.endRow()) return job.failInDatabase(line);
    }
    if (!copy.flush() || !db.endCopy()) {
        // The line of the record the database names, or else the last one sent.
        const int row = db.copyLine();
        return job.failInDatabase(row >= 1 && row <= static_cast<int>(log.records.size())
                                      ? before + log.records[static_cast<std::size_t>(row - 1)].line
                                      : line);
    }
    return true;
}
