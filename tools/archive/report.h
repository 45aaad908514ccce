// kes-archive report: the schema's report views, per pilot across servers and per server and
// day, as aligned text or as CSV written by PostgreSQL.
#pragma once

#include <string>

#include "database.h"

struct ReportOptions {
    std::string pilot;  // "" for every call-sign
    std::string since;  // YYYY-MM-DD, "" for all days
    bool csv = false;
    bool perPilot = true, perServerDay = true;
};

// Writes the report to stdout; false, said on stderr, when the database failed.
bool writeReport(Database& db, const ReportOptions& options);
