// The libpq connection: statements, their results and COPY FROM STDIN.
#include "database.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

// libpq's message on one line: its line ends and the tabs after them as one space each.
std::string trimmed(const char* message) {
    std::string s;
    for (const char* c = message != nullptr ? message : ""; *c != 0; ++c) {
        // A line end followed by a tab gives one space, since the second finds a space already
        // there; at the start of the message neither adds anything.
        if (*c == '\n' || *c == '\t') {
            if (!s.empty() && s.back() != ' ') s += ' ';
        } else {
            s += *c;
        }
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

// The row and column must exist in the result. A NULL arrives from libpq as an empty string and so
// reads as 0; a caller that must tell them apart has to ask in the SQL.
long long Result::number(int row, int column) const {
    return std::strtoll(PQgetvalue(r_, row, column), nullptr, 10);
}

double Result::real(int row, int column) const {
    return std::strtod(PQgetvalue(r_, row, column), nullptr);
}

// PQcmdTuples gives an empty string for statements without a row count, which becomes 0.
long long Result::affected() const {
    return r_ == nullptr ? 0 : std::strtoll(PQcmdTuples(r_), nullptr, 10);
}

Param Param::real(double v) {
    // Enough for any double: the shortest exact form takes at most 24 characters. It reads back as
    // the same value, where std::to_string would cut it to six decimals.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return Param(std::string(text, end));
}

bool Database::connect(const std::string& url) {
    conn_ = PQconnectdb(url.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) return fail(trimmed(PQerrorMessage(conn_)));
    // Notices (a DROP ... IF EXISTS of nothing) are not for the operator.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    return true;
}

// Returns false so that callers can report and leave in one statement. copyLine_ is left as it
// was.
bool Database::fail(const std::string& why) {
    ok_ = false;
    error_ = why;
    return false;
}

// Takes a finished statement's result: ok, or failed with its message and the COPY line it names.
bool Database::takeResult(PGresult* r) {
    // Only reads the result; the caller still owns it and must clear it. Success also wipes the
    // error and COPY line of an earlier failure. PGRES_COPY_OUT is not among the accepted states,
    // so copyOut checks for it itself.
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN) {
        ok_ = true;
        error_.clear();
        copyLine_ = 0;
        return true;
    }
    // The message alone, without its severity and context (the context's COPY line is taken
    // apart below).
    const char* primary = r != nullptr ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string why = trimmed(primary != nullptr ? primary
                              : r != nullptr     ? PQresultErrorMessage(r)
                                                 : PQerrorMessage(conn_));
    if (why.empty()) why = trimmed(PQerrorMessage(conn_));
    if (why.empty()) why = "the database did not answer";
    copyLine_ = 0;
    if (r != nullptr) {
        // "COPY sample, line 12, column ..." in the error's context.
        if (const char* context = PQresultErrorField(r, PG_DIAG_CONTEXT)) {
            // The 7 skips ", line ", and atoi stops at the first non-digit: "12, column" gives 12.
            if (const char* at = std::strstr(context, ", line ")) copyLine_ = std::atoi(at + 7);
        }
    }
    return fail(why);
}

Result Database::run(const std::string& sql, const std::vector<Param>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Param& p : params) {
        // These pointers refer to the strings inside params, which outlive the call. libpq uses
        // the lengths only for binary values, whose bytes may include zeros.
        values.push_back(p.null ? nullptr : p.value.c_str());
        lengths.push_back(static_cast<int>(p.value.size()));
        formats.push_back(p.isBinary ? 1 : 0);
    }
    PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr,
                               values.data(), lengths.data(), formats.data(), 0);
    // takeResult records the outcome and Result then takes ownership, so there is no PQclear here.
    // A failed statement also gives a Result, so callers check ok() before reading rows.
    takeResult(r);
    return Result(r);
}

bool Database::exec(const std::string& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
    const bool good = takeResult(r);
    PQclear(r);
    return good;
}

bool Database::beginCopy(const std::string& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
    // takeResult also accepts ordinary statements, so the status is checked again to make sure
    // that the connection now expects rows.
    const bool good = takeResult(r) && PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    return good;
}

bool Database::put(const std::string& rows) {
    if (PQputCopyData(conn_, rows.data(), static_cast<int>(rows.size())) != 1)
        return fail(trimmed(PQerrorMessage(conn_)));
    return true;
}

bool Database::endCopy() {
    if (PQputCopyEnd(conn_, nullptr) != 1) return fail(trimmed(PQerrorMessage(conn_)));
    bool good = true;
    // The COPY's real outcome, such as a rejected row, arrives only here. Reading until null is
    // also what frees the connection for the next statement.
    while (PGresult* r = PQgetResult(conn_)) {
        if (!takeResult(r)) good = false;
        PQclear(r);
    }
    // A lost connection can end the loop without a failed result.
    if (good && !connected()) return fail(trimmed(PQerrorMessage(conn_)));
    return good;
}

bool Database::copyOut(const std::string& sql, std::string& out) {
    out.clear();
    PGresult* r = PQexec(conn_, sql.c_str());
    const bool started = PQresultStatus(r) == PGRES_COPY_OUT;
    if (!started) takeResult(r);
    PQclear(r);
    if (!started) return false;
    char* piece = nullptr;
    int n = 0;
    // Each call waits for a row and allocates it, so each piece is freed. The loop ends with -1
    // when the data is complete and -2 on an error, which is reported after the remaining results
    // are read.
    while ((n = PQgetCopyData(conn_, &piece, 0)) > 0) {
        out.append(piece, static_cast<std::size_t>(n));
        PQfreemem(piece);
    }
    bool good = true;
    while (PGresult* done = PQgetResult(conn_)) {
        if (!takeResult(done)) good = false;
        PQclear(done);
    }
    if (n == -2) return fail(trimmed(PQerrorMessage(conn_)));
    return good;
}

std::string Database::literal(const std::string& text) {
    // The returned text already includes its quotes and belongs to libpq until freed.
    char* quoted = PQescapeLiteral(conn_, text.data(), text.size());
    if (quoted == nullptr) return "NULL";
    std::string out = quoted;
    PQfreemem(quoted);
    return out;
}
