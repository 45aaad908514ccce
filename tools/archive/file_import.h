// One file's import inside its transaction: what the importer hands each kind of file, and the
// loaders of the four kinds. Each adds the rows of the new lines in `job.text` to its tables (and,
// for a fresh recording, the record it belongs to), and returns false with `error` (and the line
// it names) when the file cannot be loaded; the importer then rolls the whole file back.
#pragma once

#include <string>
#include <vector>

#include "database.h"
#include "new_text.h"
#include "user_data.h"

struct BadLine {
    int line = 0;
    std::string error;
};

struct ImportJob {
    ImportJob(Database& d, const UserDataFile& f) : db(d), file(f) {}
    Database& db;
    const UserDataFile& file;
    int serverId = 0;
    int pilotId = 0;       // the user folder's pilot; 0 for alerts.log
    long long fileId = 0;  // the recording's source_file
    FileState state;       // what was held before (fileId 0 when nothing)
    NewText text;
    bool hasColumns = false;  // the column file beside a flight or transition log
    std::string columnsText;

    // Filled by the loader.
    long long rows = 0;
    std::vector<BadLine> bad;
    std::string error;
    int errorLine = 0;  // 0 when the failure names no line

    bool fail(std::string why, int line = 0) {
        error = std::move(why);
        errorLine = line;
        return false;
    }
    // A failure of the database while sending the rows of `line`.
    bool failInDatabase(int line) { return fail("the database: " + db.error(), line); }
};

bool loadFlight(ImportJob& job);
bool loadCrossings(ImportJob& job);
bool loadAlerts(ImportJob& job);
bool loadLesson(ImportJob& job);

// The lines of a text that ends in a line end, each without its CR LF or LF; `each(line)`.
template <class Each>
void forEachLine(const std::string& text, Each&& each) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        each(std::string_view(text).substr(start, stop - start));
        start = end + 1;
    }
}

// The pilot of a call-sign on a server, made when it is new; 0 when the database failed.
int ensurePilot(Database& db, int serverId, const std::string& callSign);
