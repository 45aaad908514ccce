// The rows of a COPY FROM STDIN in PostgreSQL's text format, sent in pieces of about a megabyte:
// fields between tabs, \N for NULL, arrays as {a,b}, the format's backslash escapes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "database.h"
#include "recorder/log_export.h"

class CopyRows {
  public:
    explicit CopyRows(Database& db) : db_(db) {}

    void number(long long v);
    void real(double v);
    void text(std::string_view v);
    void null();
    // An array, its elements added between begin and end.
    void beginArray();
    void arrayReal(double v);
    void arrayText(std::string_view v);
    void arrayNull();
    void endArray();

    // Ends the row; false when a piece sent to the database failed (the reason in the
    // database's error()).
    bool endRow();
    // Sends what is left; false on a failure.
    bool flush();

  private:
    void separate();
    void separateElement();
    void escaped(std::string_view v);
    Database& db_;
    std::string buffer_;
    bool rowStarted_ = false;
    bool firstElement_ = true;
};

// A log line's values as two columns: the numbers (NULL where a value is text), then the texts
// where there are any (NULL where a value is a number), or NULL when every value is a number.
void copyValues(CopyRows& copy, const std::vector<LogValue>& values,
                const std::vector<LogField>& fields);
