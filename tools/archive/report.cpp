// The two reports through pilot_report_for and server_day_report_for, the functions behind the
// schema's pilot_report and server_day_report views.
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The arguments of the report functions, as literals: NULL for "all".
std::string argumentsOf(Database& db, const ReportOptions& o) {
    // Written into the query as quoted literals because COPY takes no bound parameters, and the
    // same query text serves both the CSV and the table.
    const std::string since = o.since.empty() ? "NULL" : db.literal(o.since) + "::date";
    const std::string pilot = o.pilot.empty() ? "NULL" : db.literal(o.pilot);
    return "(" + since + ", " + pilot + ")";
}

// Looks at the characters only, so a date of digits and dashes passes too. It decides nothing but
// the side a cell is aligned to.
bool numeric(const std::string& s) {
    if (s.empty()) return false;
    for (const char c : s)
        if ((c < '0' || c > '9') && c != '.' && c != '-') return false;
    return true;
}

// The rows under their column names, each column as wide as its widest text, numbers to the
// right.
void printTable(const Result& r) {
    // All rows are measured before the first is printed. `cell` relies on that: a text longer than
    // its width would make the unsigned subtraction wrap to a huge padding.
    const int columns = r.columns();
    std::vector<std::size_t> width(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        width[c] = std::string(r.name(c)).size();
        for (int row = 0; row < r.rows(); ++row)
            width[c] = std::max(width[c], r.text(row, c).size());
    }
    auto cell = [&](int c, const std::string& text, bool right) {
        const std::string pad(width[c] - text.size(), ' ');
        // Left-aligned text in the last column gets no padding, so lines do not end in spaces.
        std::printf("%s%s%s%s", c ? "  " : "", right ? pad.c_str() : "", text.c_str(),
                    right || c + 1 == columns ? "" : pad.c_str());
    };
    for (int c = 0; c < columns; ++c) cell(c, r.name(c), false);
    std::printf("\n");
    for (int row = 0; row < r.rows(); ++row) {
        for (int c = 0; c < columns; ++c) {
            const std::string text = r.text(row, c);
            cell(c, text, numeric(text));
        }
        std::printf("\n");
    }
}

bool part(Database& db, const ReportOptions& o, const char* title, const char* function,
          bool first) {
    // The function's name goes into the query unquoted, so it has to be a fixed name from the
    // code, as both callers pass.
    const std::string query = std::string("SELECT * FROM ") + function + argumentsOf(db, o);
    if (o.csv) {
        std::string csv;
        // The whole CSV is gathered before any is printed, so a query that fails leaves no half
        // report on the output.
        if (!db.copyOut("COPY (" + query + ") TO STDOUT WITH (FORMAT csv, HEADER)", csv))
            return false;
        std::printf("%s%s", first ? "" : "\n", csv.c_str());
        return true;
    }
    const Result r = db.run(query);
    if (!db.ok()) return false;
    std::printf("%s%s\n", first ? "" : "\n", title);
    printTable(r);
    return true;
}

}  // namespace

// The parts run in order, and a failure in the first skips the second. The second is told it is
// first when the pilot part is not wanted, which leaves out the blank line between them.
bool writeReport(Database& db, const ReportOptions& o) {
    const bool good = (!o.perPilot || part(db, o, "Per pilot", "pilot_report_for", true)) &&
                      (!o.perServerDay ||
                       part(db, o, "Per server and day", "server_day_report_for", !o.perPilot));
    if (!good) std::fprintf(stderr, "kes-archive: the database: %s\n", db.error().c_str());
    // The flush stands before `good`, so it is done after a failure too. A write error it meets,
    // such as a full disk, makes the report fail.
    return std::fflush(stdout) == 0 && good;
}
