// init: the "-- version N" blocks of the schema above the database's version, then the views
// block, in one transaction that holds an advisory lock, so that two inits take turns.
#include "schema.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Cuts the built-in schema text into numbered blocks and runs those a database has not had yet.
// initSchema and checkSchema both set versionOf, read from the archive_version table, against
// schemaVersion, the highest number in the text; only initSchema writes. The blocks run in the
// order of the text, so a block may rely on the ones above it.
struct Block {
    int version = 0;  // 0 for the views
    std::string sql;
};

// The schema cut at its "-- version N" and "-- views" lines; what comes before the first is
// the file's heading.
std::vector<Block> blocksOf(const std::string& text) {
    std::vector<Block> blocks;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        // 11 is the length of "-- version ", so "-- version 3" gives 3. The number must be above
        // 0, which marks the views.
        if (line.rfind("-- version ", 0) == 0)
            blocks.push_back({std::atoi(line.c_str() + 11), ""});
        else if (line == "-- views")
            blocks.push_back({0, ""});
        else if (!blocks.empty())
            blocks.back().sql += line + "\n";
        // Past the line end; after a last line without one this is size + 1, which ends the loop
        // too.
        at = end + 1;
    }
    return blocks;
}

// The database's version: 0 when it holds no archive; -1 when it cannot be read.
int versionOf(Database& db) {
    // to_regclass gives NULL for a missing table where a plain SELECT would fail, and a failed
    // statement would spoil the transaction initSchema has open.
    const Result exists = db.run("SELECT to_regclass('archive_version') IS NOT NULL");
    if (!db.ok()) return -1;
    if (exists.text(0, 0) != "t") return 0;
    const Result v = db.run("SELECT max(version) FROM archive_version");
    if (!db.ok() || v.rows() != 1) return -1;
    return static_cast<int>(v.number(0, 0));
}

}  // namespace

int schemaVersion() {
    int last = 0;
    for (const Block& b : blocksOf(kSchemaText))
        if (b.version > last) last = b.version;
    return last;
}

bool initSchema(Database& db) {
    const int latest = schemaVersion();
    // The message is printed before the ROLLBACK, while it is still the failed statement's.
    auto fail = [&] {
        std::fprintf(stderr, "kes-archive: the database: %s\n", db.error().c_str());
        if (db.connected()) db.exec("ROLLBACK");
        return false;
    };
    if (!db.exec("BEGIN")) return fail();
    // Taken before the version is read: otherwise two inits could both read 0 and both make the
    // tables. PostgreSQL lets go of it at COMMIT or ROLLBACK.
    db.run("SELECT pg_advisory_xact_lock(hashtext('kes-archive schema'))");
    if (!db.ok()) return fail();
    const int current = versionOf(db);
    if (current < 0) return fail();
    // Going on would put this program's older views in place and set the version back to `latest`.
    if (current > latest) {
        db.exec("ROLLBACK");
        std::fprintf(stderr,
                     "kes-archive: the archive is at version %d, newer than this kes-archive's "
                     "%d; nothing changed\n",
                     current, latest);
        return false;
    }
    for (const Block& b : blocksOf(kSchemaText)) {
        // From version 2, with blocks 1, 2, 3 and the views, this runs 3 and the views.
        if (b.version != 0 && b.version <= current) continue;
        if (!db.exec(b.sql)) return fail();
    }
    // UPDATE adds no row, so the row has to be there from the blocks.
    db.run("UPDATE archive_version SET version = $1", {latest});
    if (!db.ok() || !db.exec("COMMIT")) return fail();
    if (current == latest)
        std::printf("the archive is at version %d; its views were made again\n", latest);
    else if (current == 0)
        std::printf("the archive is made, at version %d\n", latest);
    else
        std::printf("the archive is migrated from version %d to %d\n", current, latest);
    return true;
}

bool checkSchema(Database& db) {
    const int current = versionOf(db);
    const int latest = schemaVersion();
    if (current == latest) return true;
    if (current < 0)
        std::fprintf(stderr, "kes-archive: the database: %s\n", db.error().c_str());
    else if (current == 0)
        std::fprintf(stderr, "kes-archive: the database holds no archive; run kes-archive init\n");
    else if (current < latest)
        std::fprintf(stderr,
                     "kes-archive: the archive is at version %d, this kes-archive's is %d; run "
                     "kes-archive init to migrate it\n",
                     current, latest);
    else
        std::fprintf(stderr,
                     "kes-archive: the archive is at version %d, newer than this kes-archive's "
                     "%d\n",
                     current, latest);
    return false;
}
