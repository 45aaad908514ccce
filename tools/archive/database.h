// A connection to the archive's PostgreSQL database through libpq: statements with parameters,
// their results, and COPY FROM STDIN in buffered pieces.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <vector>

// One statement's result; empty (failed) when the statement failed, with the reason in `error`.
class Result {
  public:
    Result() = default;
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    Result& operator=(Result&& o) noexcept {
        std::swap(r_, o.r_);
        return *this;
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rows() const { return r_ == nullptr ? 0 : PQntuples(r_); }
    int columns() const { return r_ == nullptr ? 0 : PQnfields(r_); }
    std::string text(int row, int column) const { return PQgetvalue(r_, row, column); }
    long long number(int row, int column) const;
    double real(int row, int column) const;
    const char* name(int column) const { return PQfname(r_, column); }
    // The rows an INSERT, UPDATE or DELETE touched.
    long long affected() const;

  private:
    PGresult* r_ = nullptr;
};

// A parameter of a statement: text, or bytes sent as binary (for bytea), or NULL.
struct Param {
    Param(std::nullptr_t) : null(true) {}
    Param(std::string v) : value(std::move(v)) {}
    Param(const char* v) : value(v) {}
    Param(long long v) : value(std::to_string(v)) {}
    Param(int v) : value(std::to_string(v)) {}
    static Param binary(std::string v) {
        Param p(std::move(v));
        p.isBinary = true;
        return p;
    }
    static Param real(double v);
    std::string value;
    bool null = false;
    bool isBinary = false;
};

class Database {
  public:
    Database() = default;
    ~Database() { PQfinish(conn_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Connects to `url` (a libpq connection URI or key=value string); false with the reason in
    // error().
    bool connect(const std::string& url);
    bool connected() const { return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK; }

    // Runs a statement; its rows come back as text. A failed statement gives false from ok()
    // and its reason in error().
    Result run(const std::string& sql, const std::vector<Param>& params = {});
    // Runs statements without parameters (several in one text); false on the first failure.
    bool exec(const std::string& sql);
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // The line of the COPY data that the last failure names (PostgreSQL's "COPY t, line N"); 0
    // when it names none.
    int copyLine() const { return copyLine_; }

    // COPY FROM STDIN: begin with the statement, then send the rows' text with put, then end.
    // Each returns false on a failure, with the reason in error().
    bool beginCopy(const std::string& sql);
    // COPY ... TO STDOUT: the whole output into `out`.
    bool copyOut(const std::string& sql, std::string& out);
    // `text` as an SQL literal, quoted for a statement that cannot take parameters.
    std::string literal(const std::string& text);
    bool put(const std::string& rows);
    bool endCopy();

  private:
    bool fail(const std::string& why);
    bool takeResult(PGresult* r);
    PGconn* conn_ = nullptr;
    bool ok_ = true;
    std::string error_;
    int copyLine_ = 0;
};
