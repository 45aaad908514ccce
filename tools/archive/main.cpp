// kes-archive: a school's archive in PostgreSQL. init makes or migrates the schema; import reads
// classroom servers' UserData folders into it; follow imports again and again as the logs grow;
// report shows the report views.
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "database.h"
#include "importer.h"
#include "report.h"
#include "schema.h"

namespace {

const char* const kUsage =
    "usage: kes-archive init --db URL\n"
    "       kes-archive import --db URL --server NAME FOLDER...\n"
    "       kes-archive follow --db URL --server NAME FOLDER... [--every 2s]\n"
    "       kes-archive report --db URL [--pilot CALL] [--since YYYY-MM-DD] [--csv]\n"
    "                          [--view pilot|server-day]\n"
    "FOLDER is a classroom server's UserData folder; URL a PostgreSQL connection URI, such as\n"
    "postgresql://archive@dbhost/school\n";

// Exit codes: 0 all well, 1 done but some lines left out, 2 not done (or a file not loaded).
constexpr int kFailed = 2;

// Gives back the exit code, so that main can say why and end in one statement.
int usage(const std::string& why) {
    std::fprintf(stderr, "kes-archive: %s\n%s", why.c_str(), kUsage);
    return kFailed;
}

// The defaults hold for options not given. An empty text means "not given", which the checks after
// the loop and the report rely on.
struct Options {
    std::string command, db, server, pilot, since, view;
    bool csv = false;
    double everySeconds = 2;
    std::vector<std::string> folders;
};

// "2s", "500ms", "1m" or a number of seconds.
bool readPeriod(const std::string& text, double& seconds) {
    // strtod leaves `end` at the unit: "500ms" gives 500 and "ms", so 0.5 seconds.
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    const std::string unit = end;
    // `end` has not moved when there is no number. !(v > 0) also turns away NaN, which v <= 0
    // would let by.
    if (end == text.c_str() || !(v > 0)) return false;
    if (unit.empty() || unit == "s")
        seconds = v;
    else if (unit == "ms")
        seconds = v / 1000;
    else if (unit == "m")
        seconds = v * 60;
    else
        return false;
    // The range is checked after the unit is applied: "50ms" is 0.05 and refused, "1440m" is 86400
    // and just allowed.
    return seconds >= 0.1 && seconds <= 86400;
}

// Reads the command line; "" when it is sound, else what is wrong.
std::string readOptions(int argc, char** argv, Options& o) {
    if (argc < 2) return "no command";
    o.command = argv[1];
    if (o.command != "init" && o.command != "import" && o.command != "follow" &&
        o.command != "report")
        return "no command \"" + o.command + "\"";
    for (int k = 2; k < argc; ++k) {
        const std::string a = argv[k];
        // Takes the next argument and steps k past it, so the loop does not read it again as an
        // option or folder. It is taken as it stands, even when it starts with "--".
        auto value = [&](std::string& into) {
            if (k + 1 >= argc) return false;
            into = argv[++k];
            return true;
        };
        std::string every;
        // Each option is tied to its commands in its own condition. Given to another command it
        // matches none of them and ends at the refusal below.
        if (a == "--db") {
            if (!value(o.db)) return "--db needs a URL";
        } else if (a == "--server" && (o.command == "import" || o.command == "follow")) {
            if (!value(o.server) || o.server.empty()) return "--server needs a name";
        } else if (a == "--every" && o.command == "follow") {
            if (!value(every) || !readPeriod(every, o.everySeconds))
                return "--every needs a period from 100ms to 24 hours, such as 2s";
        } else if (a == "--pilot" && o.command == "report") {
            if (!value(o.pilot)) return "--pilot needs a call-sign";
        } else if (a == "--since" && o.command == "report") {
            if (!value(o.since)) return "--since needs a date";
        } else if (a == "--view" && o.command == "report") {
            if (!value(o.view) || (o.view != "pilot" && o.view != "server-day"))
                return "--view is pilot or server-day";
        } else if (a == "--csv" && o.command == "report") {
            o.csv = true;
        } else if (a.rfind("--", 0) == 0 || o.command == "init" || o.command == "report") {
            // init and report take no folders, so for them a bare word is refused too; for import
            // and follow it is a folder.
            return "\"" + a + "\" is not an option of " + o.command;
        } else {
            o.folders.push_back(a);
        }
    }
    // Checked after the loop, since options and folders may come in any order.
    if (o.db.empty()) return "--db is needed";
    if ((o.command == "import" || o.command == "follow") && o.server.empty())
        return "--server is needed";
    if ((o.command == "import" || o.command == "follow") && o.folders.empty())
        return "no UserData folder";
    return "";
}

// Null when there is no connection. follow passes `say` as false for its retries, so that a
// database that stays away does not print a line every period.
std::unique_ptr<Database> connectTo(const std::string& url, bool say) {
    auto db = std::make_unique<Database>();
    if (db->connect(url)) return db;
    if (say) std::fprintf(stderr, "kes-archive: cannot connect: %s\n", db->error().c_str());
    return nullptr;
}

// The handler does nothing but set this flag, as little else is allowed inside a signal handler.
// The loops here and the importer, through its pointer, look at it when they can end cleanly.
volatile sig_atomic_t gStop = 0;

void onStop(int) {
    gStop = 1;
}

// Sleeps `seconds`, waking early when told to stop.
void pause(double seconds) {
    // Short steps bound the wait when the signal lands just between the test and the sleep: the
    // flag is then seen within about 50 ms. The step must stay under a second, as it goes into
    // tv_nsec alone. Zero or negative `seconds` does not sleep at all.
    const double step = 0.05;
    for (double slept = 0; slept < seconds && !gStop; slept += step) {
        const struct timespec t = {0, static_cast<long>(step * 1e9)};
        nanosleep(&t, nullptr);
    }
}

// Imports the folders every period until SIGINT or SIGTERM; a database that goes away is tried
// again at every period.
int follow(const Options& o) {
    // The zeroed flags leave SA_RESTART off, so a signal also cuts a running nanosleep short.
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // The first connection must succeed, so a wrong URL ends the command at once. Only a database
    // lost later is waited for.
    std::unique_ptr<Database> db = connectTo(o.db, true);
    if (db == nullptr) return kFailed;
    if (!checkSchema(*db)) return kFailed;
    std::printf("following %zu folder%s every %g s (Ctrl-C ends)\n", o.folders.size(),
                o.folders.size() == 1 ? "" : "s", o.everySeconds);
    // Output to a pipe or file is buffered, and without this the line could stay unseen for as
    // long as follow runs.
    std::fflush(stdout);
    bool lost = false;
    struct timespec start {};
    while (!gStop) {
        // The monotonic clock keeps the period right when the system's time is set while follow
        // runs.
        clock_gettime(CLOCK_MONOTONIC, &start);
        if (db == nullptr || !db->connected()) {
            db = connectTo(o.db, false);
            // `lost` keeps it to one message when the database goes and one when it is back,
            // however many rounds lie between.
            if (db != nullptr && lost) {
                std::fprintf(stderr, "kes-archive: connected again\n");
                lost = false;
            }
        }
        if (db != nullptr) {
            // A new importer each round, as it refers to one Database and keeps a server id, and
            // both may be out of date after a reconnection. The summary is not used: failures are
            // already on the standard error, and a failed file is tried again next round.
            Importer importer(*db, o.server, true, &gStop);
            ImportSummary summary;
            importer.importFolders(o.folders, summary);
            // The importer still refers to this database, so it must not be called after the
            // reset.
            if (!db->connected()) db.reset();
        }
        if (db == nullptr && !lost) {
            std::fprintf(stderr,
                         "kes-archive: the database is not there; trying again every %g s\n",
                         o.everySeconds);
            lost = true;
        }
        struct timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double spent =
            static_cast<double>(now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9;
        // The round's own time comes off the period: 2 s less 0.5 s spent leaves 1.5 s. A round
        // longer than the period is followed by the next at once.
        pause(o.everySeconds - spent);
    }
    return 0;
}

}  // namespace

// The order matters: follow makes its own connection, init must come before checkSchema because it
// makes the schema, and report and import need that schema in place.
int main(int argc, char** argv) {
    Options o;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s", kUsage);
        return 0;
    }
    const std::string wrong = readOptions(argc, argv, o);
    if (!wrong.empty()) return usage(wrong);
    if (o.command == "follow") return follow(o);
    std::unique_ptr<Database> db = connectTo(o.db, true);
    if (db == nullptr) return kFailed;
    if (o.command == "init") return initSchema(*db) ? 0 : kFailed;
    if (!checkSchema(*db)) return kFailed;
    if (o.command == "report") {
        ReportOptions r;
        r.pilot = o.pilot;
        r.since = o.since;
        r.csv = o.csv;
        // With no --view both tests hold and both reports are written; "pilot" or "server-day"
        // turns the other off.
        r.perPilot = o.view != "server-day";
        r.perServerDay = o.view != "pilot";
        return writeReport(*db, r) ? 0 : kFailed;
    }
    Importer importer(*db, o.server, false);
    ImportSummary summary;
    // The result can be passed over, since a run cut short sets summary.stopped, which makes the
    // exit code 2.
    importer.importFolders(o.folders, summary);
    std::printf("%d file%s read, %d unchanged, %d not loaded; %lld rows added, %d lines left out\n",
                summary.filesChanged, summary.filesChanged == 1 ? "" : "s", summary.filesUnchanged,
                summary.filesFailed, summary.rows, summary.badLines);
    return summary.exitCode();
}
