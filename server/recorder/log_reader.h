// Reading the logs back: their column files, and each line decoded into values by the columns
// (or, without a column file, split at the separators and numbered). Portable: kes-log and the
// server's Graph window read through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/slots/reference_position.h"

// One value of a log line, as its column file describes it.
struct LogColumn {
    enum class Reading { Raw, Simple, Bcd };
    int position = 0;    // 1 up, in line order
    int identifier = 0;  // 0 when there is no column file
    std::string name;    // the catalogue name, or the position's number without a column file
    char type = '?';     // N B E F D C, S (special), - (writes nothing), ? (not known)
    bool scientific = false;
    int precision = 6;
    Reading reading = Reading::Raw;
    ReferencePosition reference;  // Oriented Position only
};

// What a column file says.
struct ColumnFile {
    enum class Kind { Flight, Transition };
    Kind kind = Kind::Flight;
    int delayMs = 0;
    std::string started;             // the server's UTC when the log was opened ("" when not given)
    std::string user;                // the call-sign of the log's user ("" when not given)
    std::vector<LogColumn> columns;  // the flight log's
    struct Zone {
        int zone = 0;
        std::vector<LogColumn> columns;
    };
    std::vector<Zone> zones;  // the transition log's
};

// Reads the text of a column file; false, with the line number and what is wrong in `error`,
// when it is damaged.
bool readColumnFile(std::string_view text, ColumnFile& out, std::string& error);

// One decoded value. `text` is the value as the log writes it (for Oriented Position, that of
// each coordinate in `coordinates`).
struct LogValue {
    enum class Kind { Number, Text, Time, Position };
    Kind kind = Kind::Number;
    std::string text;
    double number = 0;           // Number; Time: seconds since midnight; Position: not used
    std::uint32_t time[4] = {};  // hours, minutes, seconds, milliseconds
    double coordinate[3] = {};   // PosX, PosY, PosZ
    std::string coordinates[3];
};

// Decodes one line of a flight log (without its line end) by the columns; false with what is
// wrong in `error`.
bool parseLogLine(std::string_view line, const std::vector<LogColumn>& columns,
                  std::vector<LogValue>& values, std::string& error);

// A whole flight log.
struct FlightLogContents {
    struct Row {
        int line = 0;  // 1 up
        std::vector<LogValue> values;
    };
    struct BadLine {
        int line = 0;
        std::string error;
    };
    std::vector<LogColumn> columns;
    bool typed = false;         // the columns come from a column file
    std::string columnProblem;  // why a column file there was not used ("" when none)
    int delayMs = 0;            // 0 when not known
    std::string user;           // the call-sign of the column file, "" when not known
    std::vector<Row> rows;
    std::vector<BadLine> bad;
};

// A flight log read one line at a time, as readFlightLog reads it whole: a log that grows is read
// on from where it was.
class FlightLogReader {
  public:
    enum class Line { Empty, Read, Bad };

    // `columnText` null when the log has no column file. A damaged column file, or one of a
    // transition log, is set aside with its reason in columnProblem(), and the columns are
    // numbered from the first line then.
    explicit FlightLogReader(const std::string* columnText);

    // Decodes one line (without its line end) into `values`: Empty for an empty line, Bad with
    // what is wrong in `error` (the line is left out).
    Line read(std::string_view line, std::vector<LogValue>& values, std::string& error);

    const std::vector<LogColumn>& columns() const { return columns_; }
    bool typed() const { return typed_; }
    const std::string& columnProblem() const { return columnProblem_; }
    int delayMs() const { return delayMs_; }
    // The call-sign the column file names, "" for none.
    const std::string& user() const { return user_; }

  private:
    std::vector<LogColumn> columns_;
    bool typed_ = false;
    std::string columnProblem_;
    int delayMs_ = 0;
    std::string user_;
};

// Reads a flight log's text with its column file's text (`columnText` null when there is none),
// through a FlightLogReader. Empty lines are skipped.
FlightLogContents readFlightLog(std::string_view logText, const std::string* columnText);

// The same, line by line without keeping the rows: `log` gets everything but the rows, and each
// good line is handed to row(log, line) as it is read (the row's storage is used again for the
// next line, so a callee that keeps it moves it out).
template <class OnRow>
void readFlightLogRows(std::string_view logText, const std::string* columnText,
                       FlightLogContents& log, OnRow&& row);

template <class OnRow>
void readFlightLogRows(std::string_view logText, const std::string* columnText,
                       FlightLogContents& log, OnRow&& row) {
    log = FlightLogContents();
    FlightLogReader reader(columnText);
    log.typed = reader.typed();
    log.columnProblem = reader.columnProblem();
    log.delayMs = reader.delayMs();
    log.user = reader.user();
    FlightLogContents::Row r;
    std::string error;
    int number = 0;
    // Lines end at LF, a CR before it left out; no line after the last line end.
    for (std::size_t start = 0; start < logText.size();) {
        std::size_t end = logText.find('\n', start);
        if (end == std::string_view::npos) end = logText.size();
        std::string_view line = logText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        ++number;
        switch (reader.read(line, r.values, error)) {
            case FlightLogReader::Line::Empty:
                break;
            case FlightLogReader::Line::Bad:
                log.bad.push_back({number, std::move(error)});
                error.clear();
                break;
            case FlightLogReader::Line::Read:
                // The first row gives the columns when there is no column file.
                if (log.columns.empty()) log.columns = reader.columns();
                r.line = number;
                row(log, r);
                break;
        }
    }
    log.columns = reader.columns();
}

// A whole transition log: its crossing records, each decoded by its zone's columns (a zone the
// column file does not list, or a log without one, is split at the separators).
struct TransitionLogContents {
    struct Record {
        int line = 0;
        int zone = 0, face = 0;
        double xyz[3] = {};
        std::string xyzText[3];
        std::vector<LogValue> values;
    };
    std::vector<ColumnFile::Zone> zones;
    bool typed = false;
    std::string columnProblem;
    std::vector<Record> records;
    std::vector<FlightLogContents::BadLine> bad;
};

// A transition log read one line at a time, as readTransitionLog reads it whole.
class TransitionLogReader {
  public:
    enum class Line { Empty, Read, Bad };

    // `columnText` null when the log has no column file; a damaged one, or one of a flight log,
    // is set aside with its reason in columnProblem().
    explicit TransitionLogReader(const std::string* columnText);

    // Decodes one line (without its line end) into `record` (all but its line number): Empty
    // for an empty line, Bad with what is wrong in `error`.
    Line read(std::string_view line, TransitionLogContents::Record& record, std::string& error);

    const std::vector<ColumnFile::Zone>& zones() const { return zones_; }
    bool typed() const { return typed_; }
    const std::string& columnProblem() const { return columnProblem_; }

  private:
    std::vector<ColumnFile::Zone> zones_;
    bool typed_ = false;
    std::string columnProblem_;
};

// Whether a log's first line is a crossing record.
bool looksLikeTransitionLog(std::string_view logText);

TransitionLogContents readTransitionLog(std::string_view logText, const std::string* columnText);
