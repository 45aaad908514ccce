// Each file's transaction: the recording the archive holds of it, what is new, the loader of its
// kind, the lines left out, and the recording's new extent; nothing of the file stays when any
// step fails.
#include "importer.h"

#include <cstdio>
#include <string>

#include "file_import.h"

namespace {

// Undoes PostgreSQL's encode(..., 'hex'), which writes two lower-case digits a byte: "4b" gives 4
// and 11, so 4 << 4 | 11 = 75, the letter K. Upper-case digits would get wrong values, and an odd
// last digit is dropped.
std::string bytesOfHex(const std::string& hex) {
    auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string out;
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
        out += static_cast<char>(value(hex[k]) << 4 | value(hex[k + 1]));
    return out;
}

// Counts line ends, which equals the number of lines only because readNewText cuts its text after
// the last line end.
int countLines(const std::string& text) {
    int n = 0;
    for (const char c : text) n += c == '\n';
    return n;
}

}  // namespace

// Adds the pilot if missing and gives the id in one statement. The second SELECT sees the table as
// it was before the INSERT, so a new pilot comes only from made and a known one only from the
// table. 0 stands for no id, and the caller then fails the file.
int ensurePilot(Database& db, int serverId, const std::string& callSign) {
    const Result r = db.run(
        "WITH made AS (INSERT INTO pilot (server_id, call_sign) VALUES ($1, $2) "
        "ON CONFLICT DO NOTHING RETURNING pilot_id) "
        "SELECT pilot_id FROM made UNION ALL "
        "SELECT pilot_id FROM pilot WHERE server_id = $1 AND call_sign = $2",
        {serverId, callSign});
    return db.ok() && r.rows() >= 1 ? static_cast<int>(r.number(0, 0)) : 0;
}

bool Importer::ensureServer() {
    // The id is kept after the first success, so later calls on this importer ask the database
    // nothing.
    if (serverId_ != 0) return true;
    const Result r = db_.run(
        "WITH made AS (INSERT INTO server (name) VALUES ($1) ON CONFLICT DO NOTHING "
        "RETURNING server_id) "
        "SELECT server_id FROM made UNION ALL SELECT server_id FROM server WHERE name = $1",
        {serverName_});
    if (!db_.ok() || r.rows() < 1) {
        std::fprintf(stderr, "kes-archive: the database: %s\n", db_.error().c_str());
        return false;
    }
    serverId_ = static_cast<int>(r.number(0, 0));
    return true;
}

bool Importer::importFolders(const std::vector<std::string>& folders, ImportSummary& summary) {
    // Every row found or made for a file hangs on the server's id, so without one no folder is
    // tried and the run counts as stopped, exit code 2.
    if (!ensureServer()) {
        summary.stopped = true;
        return false;
    }
    for (const std::string& folder : folders) {
        std::vector<UserDataFile> files;
        std::string error;
        if (!listUserData(folder, files, error)) {
            std::fprintf(stderr, "kes-archive: cannot read %s: %s\n", folder.c_str(),
                         error.c_str());
            // A folder that cannot be listed counts as one failed file, whatever it holds, and the
            // other folders are still imported.
            summary.filesFailed++;
            continue;
        }
        for (const UserDataFile& f : files) {
            // Looked at only between files, so a transaction under way is finished first. The
            // result is true and summary.stopped stays false: a stop that was asked for is no
            // failure.
            if (stop_ != nullptr && *stop_) return true;
            importFile(f, summary);
            // importFile returns nothing, so a lost connection is noticed here. A file that failed
            // for its own reasons leaves the connection up, and the loop goes on to the next.
            if (!db_.connected()) {
                std::fprintf(stderr,
                             "kes-archive: the database connection is lost; the files after %s "
                             "were not read\n",
                             f.path.c_str());
                summary.stopped = true;
                return false;
            }
        }
    }
    return true;
}

void Importer::importFile(const UserDataFile& file, ImportSummary& summary) {
    Database& db = db_;
    // The path inside the folder, not the full path, names the file here and in source_file, so a
    // UserData folder reached by another path still matches its recordings.
    const std::string lockKey = std::to_string(serverId_) + "/" + file.relative;
    std::string error;
    int errorLine = 0;
    // Every failure after BEGIN ends here. The ROLLBACK undoes the file's rows and gives back its
    // lock; with the connection gone the server does that itself. `error` must be set first, and
    // `errorLine` stays 0 when no one line is to blame.
    auto failed = [&] {
        if (db.connected()) db.exec("ROLLBACK");
        if (errorLine > 0)
            std::fprintf(stderr, "kes-archive: %s line %d: %s; nothing of the file was loaded\n",
                         file.path.c_str(), errorLine, error.c_str());
        else
            std::fprintf(stderr, "kes-archive: %s: %s; nothing of the file was loaded\n",
                         file.path.c_str(), error.c_str());
        summary.filesFailed++;
    };
    auto dbFailed = [&] {
        // The message is copied before failed() sends its ROLLBACK, so that the text printed is
        // that of the statement that failed.
        error = "the database: " + db.error();
        failed();
    };
    // The lock taken next lasts until its transaction ends, so BEGIN has to come first; outside a
    // transaction it would be given back at once.
    if (!db.exec("BEGIN")) return dbFailed();
    // Two imports of one server's file (an import beside a follow) take turns.
    db.run("SELECT pg_advisory_xact_lock(hashtext($1))", {lockKey});
    if (!db.ok()) return dbFailed();

    ImportJob job(db, file);
    job.serverId = serverId_;
    // Alerts belong to no single pilot, so no pilot is looked up or made for them.
    if (file.kind != FileKind::Alerts) {
        job.pilotId = ensurePilot(db, serverId_, file.callSign);
        if (job.pilotId == 0) return dbFailed();
    }
    // Read only once the lock is held, so that an import that waited sees the extent the other one
    // committed and does not load the same lines again. A path has a row for each recording; the
    // highest file_id is the latest, the only one that can be read on.
    const Result held = db.run(
        "SELECT file_id, encode(head, 'hex'), encode(tail, 'hex'), bytes_read, lines_read, "
        "columns_text IS NOT NULL, coalesce(columns_text, '') FROM source_file "
        "WHERE server_id = $1 AND path = $2 ORDER BY file_id DESC LIMIT 1",
        {serverId_, file.relative});
    if (!db.ok()) return dbFailed();
    if (held.rows() == 1) {
        job.state.fileId = held.number(0, 0);
        job.state.head = bytesOfHex(held.text(0, 1));
        job.state.tail = bytesOfHex(held.text(0, 2));
        job.state.bytesRead = held.number(0, 3);
        job.state.linesRead = static_cast<int>(held.number(0, 4));
        // A boolean comes back as the text "t" or "f". Keeping it apart from columns_text tells a
        // recording without a column file from one whose column file was empty.
        job.state.hasColumns = held.text(0, 5) == "t";
        job.state.columnsText = held.text(0, 6);
    }
    // A new column file is a new Register or Activate: a new recording under the same name.
    bool replaced = false;
    if (file.kind == FileKind::Flight || file.kind == FileKind::Transition) {
        bool exists = false;
        std::string why;
        job.hasColumns = readWholeFile(file.path + ".cols", job.columnsText, exists, why);
        // A missing column file is allowed. One that is there but unreadable fails the file, as
        // going on would look like a column file taken away and start a new recording.
        if (!job.hasColumns && exists) {
            error = "cannot read " + file.path + ".cols: " + why;
            return failed();
        }
        // A column file that appeared, went or changed its text counts as a replacement. With no
        // recording held there is nothing to replace, and readNewText reads afresh anyway.
        replaced = job.state.fileId != 0 && (job.hasColumns != job.state.hasColumns ||
                                             job.columnsText != job.state.columnsText);
    }
    if (!readNewText(file.path, job.state, replaced, job.text, error)) {
        error = "cannot read: " + error;
        return failed();
    }
    // No whole new line. The COMMIT gives back the lock and keeps a pilot just made. A new file
    // with no finished line gets no source_file row yet, so the next import meets it as new again.
    if (job.text.text.empty()) {
        db.exec("COMMIT");
        summary.filesUnchanged++;
        return;
    }
    // A new recording gets its own row, and the older one stays with all it loaded. The row's
    // extent is filled in by the UPDATE further down, once the loader is done.
    if (job.text.fresh) {
        const Result made = db.run(
            "INSERT INTO source_file (server_id, path, kind, head, tail, columns_text) "
            "VALUES ($1, $2, $3, $4, $5, $6) RETURNING file_id",
            {serverId_, file.relative, kindName(file.kind), Param::binary(job.text.head),
             Param::binary(job.text.tail),
             job.hasColumns ? Param(job.columnsText) : Param(nullptr)});
        if (!db.ok() || made.rows() != 1) return dbFailed();
        job.fileId = made.number(0, 0);
    } else {
        job.fileId = job.state.fileId;
    }
    bool loaded = false;
    // The loaders file their rows under job.fileId, so it has to be set by now, whether made or
    // carried on.
    switch (file.kind) {
        case FileKind::Flight:
            loaded = loadFlight(job);
            break;
        case FileKind::Transition:
            loaded = loadCrossings(job);
            break;
        case FileKind::Alerts:
            loaded = loadAlerts(job);
            break;
        case FileKind::Lesson:
            loaded = loadLesson(job);
            break;
    }
    if (!loaded) {
        error = job.error;
        errorLine = job.errorLine;
        return failed();
    }
    // The lines left out are stored in the same transaction, so a file that fails later leaves no
    // trace of them either.
    for (const BadLine& b : job.bad) {
        db.run("INSERT INTO bad_line (file_id, line, error) VALUES ($1, $2, $3)",
               {job.fileId, b.line, b.error});
        if (!db.ok()) return dbFailed();
    }
    // Moves the extent on together with the rows, so that no line is loaded twice or passed over.
    // With 1000 bytes and 120 lines read before and 400 new bytes in 30 lines, it stores 1400 and
    // 150. bad_lines is added to, since earlier imports of this recording may have counted some.
    db.run(
        "UPDATE source_file SET head = $2, tail = $3, bytes_read = $4, lines_read = $5, "
        "bad_lines = bad_lines + $6, modified = to_timestamp($7), last_imported = now() "
        "WHERE file_id = $1",
        {job.fileId, Param::binary(job.text.head), Param::binary(job.text.tail), job.text.end(),
         job.text.linesBefore + countLines(job.text.text), static_cast<int>(job.bad.size()),
         Param::real(job.text.modified)});
    if (!db.ok()) return dbFailed();
    if (!db.exec("COMMIT")) return dbFailed();
    // Said once the lines are in the database.
    for (const BadLine& b : job.bad)
        std::fprintf(stderr, "kes-archive: %s line %d: %s; line left out\n", file.path.c_str(),
                     b.line, b.error.c_str());
    // Counted only after the COMMIT, so the summary holds nothing that was rolled back.
    summary.filesChanged++;
    summary.rows += job.rows;
    summary.badLines += static_cast<int>(job.bad.size());
    if (job.text.fresh) summary.newRecordings++;
    // "a new recording" is said only when an older one was held; a file seen for the first time is
    // not remarked on.
    if (!quiet_)
        std::printf(
            "%s: %lld %s%s%s\n", file.path.c_str(), job.rows, job.rows == 1 ? "row" : "rows",
            job.text.fresh && job.state.fileId != 0 ? ", a new recording" : "",
            job.bad.empty() ? ""
                            : (", " + std::to_string(job.bad.size()) + " lines left out").c_str());
}
