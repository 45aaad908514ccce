// kes-log: a flight log read back with its column file; its columns, lines and duration, its
// values as CSV, its positions as GPX or KML, a plot of chosen columns as a PNG, and a lesson
// graded on it.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "lessons/lesson_file.h"
#include "log_grade.h"
#include "log_lines.h"
#include "log_plot.h"
#include "recorder/column_file.h"
#include "recorder/log_export.h"
#include "recorder/log_reader.h"

namespace {

// Runs one kes-log command and turns its outcome into the exit code: main calls run, which parses
// the arguments and passes them to info, exportLog, plot or grade. Flight logs go through readLog
// and transition logs through readTransitions; both stream good lines to a callback, count good
// and bad lines in a LogRead and leave the reader with the caller for its columns or zones.
// isTransitionLog decides which kind a log is before it is read. Exports collect text in an
// Output, which has to be opened, filled and finished in that order, or its file is removed.
// Messages go to stderr, so an export on stdout stays clean data.
const char* const kUsage =
    "usage: kes-log info LOG\n"
    "       kes-log export --csv|--gpx|--kml LOG [-o FILE] [--date YYYY-MM-DD]\n"
    "       kes-log plot LOG --columns A,B[,...] [--x COLUMN] [-o FILE.png]\n"
    "       kes-log grade LOG --lesson FILE [--transitions LOG] [--pilot NAME] [-o BASE]\n";

// Exit codes: 0 all well, 1 done but some lines did not read, 2 nothing done.
constexpr int kBadLines = 1;
constexpr int kFailed = 2;

// Returns the failure code as well as printing, so that run can leave with a single return
// usage(...) wherever an argument is wrong.
int usage(const std::string& why) {
    std::cerr << "kes-log: " << why << "\n" << kUsage;
    return kFailed;
}

// Replaces text with the whole content of the file. False means that it could not be opened or
// that the stream went bad; an empty file is a success with an empty text.
bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // A regular file is read in one piece of its size; anything else through the stream.
    struct stat st {};
    // The size is only a first guess at how much there is to read. A regular file that reports
    // size 0 but has content still comes through whole, because the read of 0 bytes succeeds and
    // the rest is then taken from the stream.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(static_cast<std::size_t>(st.st_size));
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file that shrank after stat gives fewer bytes than asked for. Cutting to gcount drops
        // the zero bytes that the first resize put at the end.
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (in.bad()) return false;
        // The stream is still good only when the full size was read. A short read sets eof and
        // fail, so there is nothing further to fetch and this step is skipped.
        if (in) {
            // Grown since: the rest too.
            std::ostringstream rest;
            // When nothing follows, this inserts no characters and sets the fail bit on rest, not
            // on in, so the check of in below still tells only about reading the file.
            rest << in.rdbuf();
            text += rest.str();
        }
        return !in.bad();
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

// A column file: at most a few kilobytes (a line for each of at most 128 values), so a file far
// larger is no column file and is not read.
constexpr std::size_t kLargestColumnFile = std::size_t{1} << 20;

// Reads LOG.cols into `text`; false when there is none, and when it is larger than any column
// file (with `tooLarge` set).
bool readColumnText(const std::string& log, std::string& text, bool& tooLarge) {
    const std::string path = log + kColumnFileSuffix;
    struct stat st {};
    // When stat fails or the path is not a regular file, tooLarge stays false and readFile
    // decides. Callers use the flag to tell a column file that was passed over for its size, which
    // deserves a message, from one that is simply not there.
    tooLarge = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               static_cast<std::size_t>(st.st_size) > kLargestColumnFile;
    return !tooLarge && readFile(path, text);
}

// The first `count` bytes of a file (fewer when it is shorter); false when it cannot be read.
bool readStart(const std::string& path, std::size_t count, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.resize(count);
    in.read(text.data(), static_cast<std::streamsize>(count));
    // A file shorter than count sets eof and fail but not bad, so it still counts as read. With
    // count 16 and a file of 5 bytes, text ends up 5 bytes long and the result is true.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

// Where an export goes: a file (or stdout for "" and "-") written a piece at a time. A file
// not finished (a failed or abandoned run) is removed.
class Output {
  public:
    // Both ways of naming stdout become the empty path here, so open and said have just one case
    // to test.
    explicit Output(const std::string& path) : path_(path == "-" ? "" : path) {}
    // file_ is still set only when open succeeded and finish was not called, which is the case for
    // an early return or an exception. The file is closed before it is removed, and stdout is left
    // alone.
    ~Output() {
        if (file_ != nullptr && file_ != stdout) {
            std::fclose(file_);
            std::remove(path_.c_str());
        }
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Opens the file; false, said on stderr, when it cannot be.
    bool open() {
        // Mode "wb" empties an existing file at once, so a caller must have ruled out that the
        // path is the log before it comes here. Binary mode keeps line ends as they were composed.
        file_ = path_.empty() ? stdout : std::fopen(path_.c_str(), "wb");
        if (file_ == nullptr) return said();
        return true;
    }
    // What is to be written next; written out once it holds a fair piece.
    std::string& text() { return text_; }
    // To be called after each row or point appended to text(). It keeps memory flat on a long log,
    // since text_ holds little more than one piece at a time, and it reports nothing: a failed
    // write shows up in finish.
    void written() {
        if (text_.size() >= kPiece) flush();
    }
    // Writes the rest and closes; false, said on stderr, when something did not write.
    bool finish() {
        // Needs a successful open before it, as the file pointer is used from here on without a
        // test for null.
        flush();
        std::FILE* f = file_;
        // Cleared before closing so that the destructor, which runs later, neither closes the file
        // a second time nor removes a finished one.
        file_ = nullptr;
        // Closing is part of the check: buffered bytes may reach the disk only now, so a full disk
        // can first show here. stdout is flushed and stays open. This runs before failed_ is
        // looked at, so the file is closed in either case.
        const bool closed = f == stdout ? std::fflush(f) == 0 : std::fclose(f) == 0;
        if (!failed_ && closed) return true;
        if (f != stdout) std::remove(path_.c_str());
        return said();
    }

  private:
    // 65536 bytes. The text is written once it has reached this size, so a piece may be larger by
    // the last row added.
    static constexpr std::size_t kPiece = std::size_t{1} << 16;
    void flush() {
        // After the first failure nothing more is written, so the output cannot continue behind a
        // gap. The text is still cleared below, which keeps memory from growing while the log is
        // read to its end.
        if (!failed_ && !text_.empty() &&
            std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size())
            failed_ = true;
        text_.clear();
    }
    // Returns false so that open and finish can report and fail in one statement. It reads errno,
    // so it has to come soon after the call that failed.
    bool said() const {
        std::cerr << "kes-log: cannot write " << (path_.empty() ? "the output" : path_) << ": "
                  << std::strerror(errno) << "\n";
        return false;
    }
    std::string path_;
    std::FILE* file_ = nullptr;
    std::string text_;
    bool failed_ = false;
};

// Whether `output` names the log itself (or its column file), which writing would destroy
// while it is being read.
bool namesTheLog(const std::string& output, const std::string& log) {
    struct stat out {
    }, in{};
    // An output that does not exist yet cannot be the log, so a failing stat means false. The
    // empty name and "-" stand for stdout or a default name and are not looked up.
    if (output.empty() || output == "-" || ::stat(output.c_str(), &out) != 0) return false;
    // Device and inode are compared instead of the names, so another spelling of the path, a
    // symbolic link or a hard link to the log is recognised too.
    for (const std::string& path : {log, log + kColumnFileSuffix})
        if (::stat(path.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
            return true;
    return false;
}

// A flight log read line by line with its column file.
struct LogRead {
    // The readers add to these counts and do not reset them, so each reading starts with a LogRead
    // of its own.
    long long good = 0, bad = 0;  // lines read, lines left out
};

// Reads the flight log at `path` line by line through `reader` (made from LOG.cols, or numbering
// the columns when there is none) and hands each good line to row(reader, number, values);
// row() returns false to stop the reading. Says on stderr what did not read, as it goes; false
// when LOG cannot be read.
template <class OnRow>
bool readLog(const std::string& path, std::unique_ptr<FlightLogReader>& reader, LogRead& read,
             OnRow&& row, bool say = true) {
    LogLines lines(path);
    if (!lines.opened()) {
        std::cerr << "kes-log: cannot read " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    std::string columnText;
    bool tooLarge = false;
    const bool haveColumns = readColumnText(path, columnText, tooLarge);
    // The reader belongs to the caller, who can still ask it for columns, user and delay when the
    // reading is over. It exists even for a log without a single good line, but not when the log
    // could not be opened.
    reader = std::make_unique<FlightLogReader>(haveColumns ? &columnText : nullptr);
    if (say && tooLarge)
        std::cerr << "kes-log: " << path << kColumnFileSuffix << " not used (larger than "
                  << kLargestColumnFile << " bytes); the columns are numbered\n";
    if (say && !reader->columnProblem().empty())
        std::cerr << "kes-log: " << path << kColumnFileSuffix << " not used ("
                  << reader->columnProblem() << "); the columns are numbered\n";
    std::vector<LogValue> values;
    std::string error;
    std::string_view line;
    bool cut = false;
    while (lines.next(line, cut)) {
        // A line cut at the length limit is not given to the reader, since its first part could
        // pass for a complete line with wrong values. It is counted as bad, with an error text
        // made here.
        const auto result = cut ? FlightLogReader::Line::Bad : reader->read(line, values, error);
        if (cut) error = "longer than " + std::to_string(LogLines::kLongestLine) + " bytes";
        // Only Bad and Read are counted. A line for which the reader gives another result passes
        // without a count and without a message.
        if (result == FlightLogReader::Line::Bad) {
            ++read.bad;
            if (say)
                std::cerr << "kes-log: " << path << " line " << lines.number() << ": " << error
                          << "; line left out\n";
            error.clear();
        } else if (result == FlightLogReader::Line::Read) {
            // Counted before the callback runs, so inside it good is already the number of the
            // current sample, starting at 1. plot uses this as its x when there is no x column.
            ++read.good;
            // A stop asked for by the callback returns true, just like reaching the end. A
            // callback that stops because of an error has to note that in a variable of its own,
            // as exportLog does with failed and plot with unknown.
            if (!row(*reader, lines.number(), values)) return true;
        }
    }
    // next also returns false when reading breaks off, so the end of the loop alone does not prove
    // that the whole log was seen.
    if (lines.failed()) {
        std::cerr << "kes-log: cannot read " << path << " after line " << lines.number() << ": "
                  << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

// Only for a run that did its work; a run that could not is reported with kFailed by the caller.
// One bad line is enough to give exit code 1.
int resultOf(const LogRead& read) {
    return read.bad == 0 ? 0 : kBadLines;
}

// Both kinds of slash count as separators. A path without one is returned whole, and a path that
// ends in one gives an empty name.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The index in columns of the first System Time column, or -1. Callers use it on the values of a
// line too, which stand in the same order as the columns.
int timeColumn(const std::vector<LogColumn>& columns) {
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (columns[k].type == 'S' && columns[k].identifier == -1) return static_cast<int>(k);
    return -1;
}

// A transition log: its column file says so, or its first line is a crossing record.
bool isTransitionLog(const std::string& path) {
    std::string text, columns;
    bool tooLarge = false;
    // The word has to stand in the column file's first line, after a tab, so the same word further
    // down, as in a value's name, does not make a flight log a transition log. If the column file
    // does not settle it, the first 16 bytes of the log do.
    if (readColumnText(path, columns, tooLarge) &&
        columns.rfind(std::string(kColumnFileMagic) + "\t", 0) == 0 &&
        columns.find("\ttransition") != std::string::npos &&
        columns.find("\ttransition") < columns.find('\n'))
        return true;
    return readStart(path, 16, text) && looksLikeTransitionLog(text);
}

// Reads the transition log at `path` line by line through `reader` (made from LOG.cols, when
// there is a usable one) and hands each crossing to record(reader, record). Says on stderr what
// did not read, when `say` (a second reading is silent); false when LOG cannot be read.
template <class OnRecord>
bool readTransitions(const std::string& path, std::unique_ptr<TransitionLogReader>& reader,
                     LogRead& read, bool say, OnRecord&& record) {
    LogLines lines(path);
    if (!lines.opened()) {
        std::cerr << "kes-log: cannot read " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    std::string columns;
    bool tooLarge = false;
    const bool haveColumns = readColumnText(path, columns, tooLarge);
    reader = std::make_unique<TransitionLogReader>(haveColumns ? &columns : nullptr);
    if (say && tooLarge)
        std::cerr << "kes-log: " << path << kColumnFileSuffix << " not used (larger than "
                  << kLargestColumnFile << " bytes); the values are numbered\n";
    if (say && !reader->columnProblem().empty())
        std::cerr << "kes-log: " << path << kColumnFileSuffix << " not used ("
                  << reader->columnProblem() << "); the values are numbered\n";
    // One record is reused for the whole log, so the callback sees it only until the next line is
    // read. Whoever needs it longer has to copy it, as grade does.
    TransitionLogContents::Record r;
    std::string error;
    std::string_view line;
    bool cut = false;
    while (lines.next(line, cut)) {
        // Set before the line is parsed, so the record handed on carries the log's own line
        // number, with bad lines counted in.
        r.line = static_cast<int>(lines.number());
        const auto result = cut ? TransitionLogReader::Line::Bad : reader->read(line, r, error);
        if (cut) error = "longer than " + std::to_string(LogLines::kLongestLine) + " bytes";
        if (result == TransitionLogReader::Line::Bad) {
            ++read.bad;
            if (say)
                std::cerr << "kes-log: " << path << " line " << lines.number() << ": " << error
                          << "; line left out\n";
            error.clear();
        } else if (result == TransitionLogReader::Line::Read) {
            ++read.good;
            record(*reader, r);
        }
    }
    if (lines.failed()) {
        std::cerr << "kes-log: cannot read " << path << " after line " << lines.number() << ": "
                  << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

int transitionInfo(const std::string& path) {
    std::unique_ptr<TransitionLogReader> reader;
    LogRead read;
    std::vector<std::pair<int, long long>> crossings;  // zone, crossings
    const bool ok =
        readTransitions(path, reader, read, true,
                        [&](const TransitionLogReader&, const TransitionLogContents::Record& r) {
                            // A plain search in a short list: the first crossing of a zone adds an
                            // entry with 1, later ones count it up.
                            auto z = std::find_if(crossings.begin(), crossings.end(),
                                                  [&](const auto& c) { return c.first == r.zone; });
                            if (z == crossings.end())
                                crossings.emplace_back(r.zone, 1);
                            else
                                ++z->second;
                        });
    if (!ok) return kFailed;
    std::cout << "transition log: " << path << "\n";
    std::cout << "zones ("
              << (reader->typed() ? "from " + baseName(path) + kColumnFileSuffix
                                  : std::string("no column file"))
              << "):\n";
    // Goes by the reader's zones and not by the counted ones, so a zone that was declared but
    // never crossed is still listed, with 0 crossings.
    for (const auto& z : reader->zones()) {
        long long records = 0;
        for (const auto& [zone, count] : crossings)
            if (zone == z.zone) records = count;
        std::cout << "  zone " << z.zone << ": " << records << " crossings; values:";
        for (const LogColumn& c : z.columns) std::cout << " " << c.position << " " << c.name << ";";
        std::cout << "\n";
    }
    std::cout << "crossings: " << read.good << " read";
    if (read.bad > 0) std::cout << ", " << read.bad << " not read";
    std::cout << "\n";
    return resultOf(read);
}

// A transition log as CSV, read twice: once for the header's names and width, once for the rows.
int transitionExport(const std::string& path, Output& output) {
    std::unique_ptr<TransitionLogReader> reader;
    LogRead read;
    std::unique_ptr<TransitionCsvWriter> csv;
    // Makes the writer at the first crossing and returns the same one afterwards. It cannot be
    // made earlier, because the reader it takes the zones from is created inside readTransitions.
    auto writer = [&](const TransitionLogReader& r) -> TransitionCsvWriter& {
        if (!csv) csv = std::make_unique<TransitionCsvWriter>(r.zones(), r.typed());
        return *csv;
    };
    if (!readTransitions(path, reader, read, true,
                         [&](const TransitionLogReader& r, const TransitionLogContents::Record& c) {
                             writer(r).look(c);
                         }))
        return kFailed;
    // A log without a good line never called the lambda. This call makes the writer then, so that
    // csv is not null below and the export still has a header.
    writer(*reader);
    // Opened only after the first reading went through, so a log that cannot be read leaves an
    // existing output file untouched.
    if (!output.open()) return kFailed;
    csv->appendHeader(output.text());
    // The second reading's reader is a new one: the writer keeps the first's zones.
    std::unique_ptr<TransitionLogReader> again;
    LogRead second;
    // Silent, because the first reading has already named the bad lines. For the same reason the
    // exit code comes from read and not from second.
    if (!readTransitions(path, again, second, false,
                         [&](const TransitionLogReader&, const TransitionLogContents::Record& c) {
                             csv->appendRow(output.text(), c);
                             output.written();
                         }))
        return kFailed;
    return output.finish() ? resultOf(read) : kFailed;
}

int info(const std::string& path) {
    if (isTransitionLog(path)) return transitionInfo(path);
    std::unique_ptr<FlightLogReader> reader;
    LogRead read;
    // The first and the last line's System Time, for the duration.
    int t = -2;
    double first = 0, last = 0;
    const bool ok =
        readLog(path, reader, read,
                [&](const FlightLogReader& r, long long, const std::vector<LogValue>& values) {
                    if (t == -2) {
                        t = timeColumn(r.columns());
                        if (t >= 0) first = values[t].number;
                    }
                    if (t >= 0) last = values[t].number;
                    return true;
                });
    if (!ok) return kFailed;
    std::cout << "log: " << path << "\n";
    std::cout << "columns ("
              << (reader->typed() ? "from " + baseName(path) + kColumnFileSuffix
                                  : std::string("numbered, no column file"))
              << "):\n";
    // Picked by the numeric value of the column's reading, so the order here has to follow that
    // enum, and a new reading needs a name here as well.
    static const char* const kReadings[] = {"raw", "simple", "bcd"};
    for (const LogColumn& c : reader->columns()) {
        std::cout << "  " << c.position << "  " << c.name;
        if (reader->typed()) {
            std::cout << "  id " << c.identifier << "  type " << c.type << "  "
                      << (c.scientific ? "scientific" : "fixed") << " " << c.precision << "  "
                      << kReadings[static_cast<int>(c.reading)];
            if (c.type == 'S' && c.identifier == -2)
                std::cout << "  reference " << c.reference.latitude << " " << c.reference.longitude
                          << " " << c.reference.altitude << " " << c.reference.heading;
        }
        std::cout << "\n";
    }
    std::cout << "lines: " << read.good << " read";
    if (read.bad > 0) std::cout << ", " << read.bad << " not read";
    std::cout << "\n";
    char text[64];
    if (t >= 0) {
        double d = last - first;
        // System Time starts again at 0 each midnight. A log from 86390 to 20 gives -86370, and
        // adding 86400 makes it 30 seconds. Only the first and last time are compared, so this
        // accounts for one midnight.
        if (d < 0) d += 86400;  // past midnight
        std::snprintf(text, sizeof text, "%.2f s (System Time)", d);
        std::cout << "duration: " << text << "\n";
    } else if (reader->delayMs() > 0 && read.good > 0) {
        std::snprintf(text, sizeof text, "%.2f s (lines x delay %d ms)",
                      static_cast<double>(read.good - 1) * reader->delayMs() / 1000.0,
                      reader->delayMs());
        std::cout << "duration: about " << text << "\n";
    } else {
        std::cout << "duration: not known (no System Time, no delay)\n";
    }
    return resultOf(read);
}

// The day of the log's last change in local time, written as YYYY-MM-DD, or today when the file
// cannot be examined. exportLog falls back on it when no --date was given.
std::string todayOf(const std::string& path) {
    struct stat st {};
    std::time_t when = std::time(nullptr);
    if (::stat(path.c_str(), &st) == 0) when = st.st_mtime;
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&when));
    return text;
}

int exportLog(const std::string& format, const std::string& path, const std::string& outputPath,
              std::string date) {
    // Comes first, before an Output can open and empty the file.
    if (namesTheLog(outputPath, path)) {
        std::cerr << "kes-log: " << outputPath << " is the log or its column file: -o names "
                  << "another file\n";
        return kFailed;
    }
    if (isTransitionLog(path)) {
        if (format != "--csv") {
            std::cerr << "kes-log: " << path << " is a transition log: info and export --csv\n";
            return kFailed;
        }
        Output output(outputPath);
        return transitionExport(path, output);
    }
    Output output(outputPath);
    std::unique_ptr<FlightLogReader> reader;
    LogRead read;
    bool begun = false;
    // The header, the head or the track's source wait for the first good line: without a column
    // file that line numbers the columns.
    bool failed = false;
    if (format == "--csv") {
        std::vector<LogField> fields;
        const bool ok =
            readLog(path, reader, read,
                    [&](const FlightLogReader& r, long long, const std::vector<LogValue>& values) {
                        if (!begun) {
                            begun = true;
                            // The assignment makes failed true and its negation returns false,
                            // which stops the reading. readLog then returns true, so failed is
                            // what tells this case from a complete reading.
                            if (!output.open()) return !(failed = true);
                            fields = logFields(r.columns(), r.typed());
                            appendCsvHeader(output.text(), fields);
                        }
                        appendCsvRow(output.text(), values, fields);
                        output.written();
                        return true;
                    });
        if (!ok || failed) return kFailed;
        // No good line came, so the header was never written. It is made from the reader's columns
        // now, and the export is a CSV file with a header and no rows.
        if (!begun) {
            if (!output.open()) return kFailed;
            appendCsvHeader(output.text(), logFields(reader->columns(), reader->typed()));
        }
        return output.finish() ? resultOf(read) : kFailed;
    }
    if (date.empty()) date = todayOf(path);
    const bool gpx = format == "--gpx";
    GpxWriter gpxWriter(date);
    TrackSource source;
    bool positions = false;
    // KML names its altitude mode before the points, so its points wait: three numbers each
    // (latitude, longitude, elevation or NaN). Whether every point has a time (a gx:Track, whose
    // times come before its points) is known at the end too.
    std::vector<double> kml;
    bool timed = true;
    const bool ok = readLog(
        path, reader, read,
        [&](const FlightLogReader& r, long long number, const std::vector<LogValue>& values) {
            if (!begun) {
                begun = true;
                positions = trackSourceOf(r.columns(), r.typed(), source);
                // Stops at the first good line when the log has no position columns. The output
                // has not been opened at this point, so no file is made or emptied; positions
                // staying false leads to the message below, as it does for a log without good
                // lines.
                if (!positions) return false;
                if (gpx) {
                    if (!output.open()) return !(failed = true);
                    GpxWriter::appendHead(output.text(), trackName(r.user(), baseName(path)));
                }
            }
            TrackPoint p;
            FlightLogContents::BadLine skipped;
            // A line can be read and still give no usable point. It is reported and left out here,
            // but it does not count as a bad line and so does not change the exit code.
            if (!trackPointOf(source, static_cast<int>(number), values, p, skipped)) {
                std::cerr << "kes-log: " << path << " line " << number << ": " << skipped.error
                          << "; point left out\n";
            } else if (gpx) {
                gpxWriter.appendPoint(output.text(), p);
                output.written();
            } else {
                // NaN marks a missing elevation, which keeps the record at three numbers a point
                // without a flag. The loops below step by 3 and rely on that.
                kml.insert(kml.end(),
                           {p.latitude, p.longitude, p.hasElevation ? p.elevation : std::nan("")});
                timed = timed && p.hasTime;
            }
            return true;
        });
    if (!ok || failed) return kFailed;
    if (!positions) {
        std::cerr << "kes-log: " << path
                  << " holds no position (PLANE_LATITUDE and PLANE_LONGITUDE, or Oriented "
                     "Position with its column file)\n";
        return kFailed;
    }
    if (gpx) {
        GpxWriter::appendTail(output.text());
    } else {
        if (!output.open()) return kFailed;
        // Heights are used only if each point has one; a single NaN, looked for at places 2, 5, 8
        // and so on, turns them off for the whole track. Starting from !kml.empty() keeps an empty
        // track from counting as one with heights.
        bool heights = !kml.empty();
        for (std::size_t k = 2; k < kml.size(); k += 3) heights = heights && !std::isnan(kml[k]);
        // timed begins as true and is only ever lowered by a point, so without points it would
        // still claim times.
        timed = timed && !kml.empty();
        appendKmlHead(output.text(), trackName(reader->user(), baseName(path)), heights, timed);
        if (timed) {
            // The times, read again from the log (silently: what did not read was said), each
            // point's in its order.
            GpxWriter times(date);
            std::unique_ptr<FlightLogReader> again;
            LogRead reread;
            // Uses the source found in the first reading and skips the same unusable points, so
            // the times written here match the points kept in kml one for one. Changing what is
            // skipped in one reading means changing it in the other.
            const bool whole = readLog(
                path, again, reread,
                [&](const FlightLogReader&, long long number, const std::vector<LogValue>& values) {
                    TrackPoint p;
                    FlightLogContents::BadLine skipped;
                    if (trackPointOf(source, static_cast<int>(number), values, p, skipped)) {
                        appendKmlWhen(output.text(), p, times);
                        output.written();
                    }
                    return true;
                },
                false);
            if (!whole) return kFailed;
        }
        // heights and timed are the same values the head was written with, so the points agree
        // with the altitude mode and the kind of track announced there.
        for (std::size_t k = 0; k < kml.size(); k += 3) {
            TrackPoint p;
            p.latitude = kml[k];
            p.longitude = kml[k + 1];
            p.elevation = kml[k + 2];
            appendKmlPoint(output.text(), p, heights, timed);
            output.written();
        }
        appendKmlTail(output.text(), timed);
    }
    return output.finish() ? resultOf(read) : kFailed;
}

// Splits at each comma and trims nothing, so blanks stay part of a name. "A,B" gives "A" and "B",
// "A,,B" has an empty name in the middle, and an empty list gives one empty name.
std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = list.find(',', at);
        // Without a further comma the length is npos, which makes substr take the rest of the
        // list.
        names.push_back(list.substr(at, comma == std::string::npos ? comma : comma - at));
        if (comma == std::string::npos) return names;
        at = comma + 1;
    }
}

// The unit of a field as the log holds it, "" when it is not known: the position's columns
// (degrees and feet read simply; raw altitude in metres) and Oriented Position's metres.
std::string unitOf(const LogField& f, const std::vector<LogColumn>& columns) {
    const LogColumn& c = columns[f.column];
    if (f.part >= 0) return "m";
    const bool simple = c.reading == LogColumn::Reading::Simple;
    // Identifiers are compared only for columns of type N. The other types are sent to 0, which
    // has no case, so an equal number there cannot be taken for one of these variables.
    switch (c.type == 'N' ? c.identifier : 0) {
        case 71:  // PLANE_LATITUDE
        case 72:  // PLANE_LONGITUDE
            return simple ? "\u00b0" : "";
        case 73:   // PLANE_ALTITUDE
        case 830:  // GPS_POSITION_ALT
            return simple ? "ft" : "m";
        default:
            return "";
    }
}

int plot(const std::string& path, const std::string& columns, const std::string& xName,
         std::string output) {
    if (isTransitionLog(path)) {
        std::cerr << "kes-log: " << path << " is a transition log: info and export --csv\n";
        return kFailed;
    }
    if (namesTheLog(output, path)) {
        std::cerr << "kes-log: " << output << " is the log or its column file: -o names "
                  << "another file\n";
        return kFailed;
    }
    std::unique_ptr<FlightLogReader> reader;
    LogRead read;
    std::vector<LogField> fields;
    std::string unknown;  // a column asked for that the log does not have
    int x = -1;
    bool timeX = false;
    std::vector<int> ys;
    PlotData data;
    // dayOffset is what has been added for midnights so far, and lastX the last time drawn with
    // that offset included; -1 means that there was none yet.
    double dayOffset = 0, lastX = -1;
    // Turns the names asked for into indexes in fields, once the columns are known. On failure it
    // leaves the name in unknown and returns false; the comma expression sets the one and yields
    // the other.
    auto choose = [&](const FlightLogReader& r) {
        fields = logFields(r.columns(), r.typed());
        if (!xName.empty()) {
            x = findField(fields, xName);
            if (x < 0) return unknown = xName, false;
        } else if (const int t = timeColumn(r.columns()); t >= 0) {
            x = findField(fields, r.columns()[t].name);
        }
        // True also when System Time was named with --x, so the axis is labelled as a time in both
        // cases.
        timeX = x >= 0 && fields[x].part < 0 && r.columns()[fields[x].column].type == 'S' &&
                r.columns()[fields[x].column].identifier == -1;
        for (const std::string& name : splitNames(columns)) {
            const int f = findField(fields, name);
            if (f < 0) return unknown = name, false;
            ys.push_back(f);
        }
        return true;
    };
    const bool ok = readLog(
        path, reader, read,
        [&](const FlightLogReader& r, long long, const std::vector<LogValue>& values) {
            // fields is empty only until choose has run, so the names are resolved once, at the
            // first good line.
            if (fields.empty() && !choose(r)) return false;
            if (data.series.empty()) data.series.resize(ys.size());
            double xv = static_cast<double>(read.good);  // the sample's number without an x column
            if (x >= 0 && !fieldNumber(values[fields[x].column], fields[x], xv)) xv = std::nan("");
            if (x >= 0 && fields[x].part < 0 &&
                values[fields[x].column].kind == LogValue::Kind::Time) {
                // A fall of more than half a day is taken as midnight; a small step back is not.
                // After 86399 the value 1 is below 86399 - 43200 = 43199, so the offset becomes
                // 86400 and the point lands at 86401. The offset adds up, so a log over several
                // midnights keeps rising.
                if (lastX >= 0 && xv + dayOffset < lastX - 43200) dayOffset += 86400;
                xv += dayOffset;
                lastX = xv;
            }
            data.x.push_back(xv);
            for (std::size_t s = 0; s < ys.size(); ++s) {
                // Starts as NaN so that a value without a number leaves a gap in the line. A y is
                // pushed for every series on every row, which keeps each of them as long as
                // data.x.
                double yv = std::nan("");
                fieldNumber(values[fields[ys[s]].column], fields[ys[s]], yv);
                data.series[s].y.push_back(yv);
            }
            return true;
        });
    if (!ok) return kFailed;
    // For a log without a good line: choose never ran, so the names are resolved against the
    // reader's columns now. A wrong column name is then still reported, and the titles and labels
    // below have their fields.
    if (fields.empty() && unknown.empty()) choose(*reader);
    if (!unknown.empty()) {
        std::string all;
        for (const LogField& f : fields) all += (all.empty() ? "" : ", ") + f.name;
        std::cerr << "kes-log: no column \"" << unknown << "\" in " << path << " (columns: " << all
                  << ")\n";
        return kFailed;
    }
    // Changes nothing after a normal reading. Without rows it creates the empty series that the
    // labels are written into.
    data.series.resize(ys.size());
    // Each series named with its unit; the y axis titled by the unit when all share one.
    std::string shared;
    for (std::size_t s = 0; s < ys.size(); ++s) {
        const std::string unit = unitOf(fields[ys[s]], reader->columns());
        data.series[s].label = fields[ys[s]].name + (unit.empty() ? "" : " (" + unit + ")");
        // ft and ft keep ft; ft and m give "". Once it is "" it stays so, because a later unit
        // either differs from it or is empty itself.
        shared = s == 0 || shared == unit ? unit : "";
    }
    data.yTitle = shared;
    data.timeAxis = timeX;
    if (timeX) {
        data.xTitle = fields[x].name + " (hh:mm:ss)";
    } else if (x >= 0) {
        const std::string unit = unitOf(fields[x], reader->columns());
        data.xTitle = fields[x].name + (unit.empty() ? "" : " (" + unit + ")");
    } else {
        data.xTitle = "line";
    }
    PlotLayout layout;
    // Fills in the layout's ranges too, which is why the line on stdout can give x0 to y1 only
    // after the drawing.
    const PlotImage image = drawPlot(data, layout);
    if (output.empty()) output = path + ".png";
    std::string error;
    if (!writePng(image, output, error)) {
        std::cerr << "kes-log: cannot write " << output << ": " << error << "\n";
        return kFailed;
    }
    std::cout << output << ": x " << (x >= 0 ? fields[x].name : "line") << " from " << layout.x0
              << " to " << layout.x1 << ", y from " << layout.y0 << " to " << layout.y1 << ";";
    for (std::size_t s = 0; s < ys.size(); ++s) {
        // The same cycle as the picture's: with six colours, the seventh series (s = 6) has the
        // first again. The first is written as #1f77b4, from 31, 119 and 180.
        const Rgb c = kSeriesColours[s % std::size(kSeriesColours)];
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", c.r, c.g, c.b);
        std::cout << " " << fields[ys[s]].name << " " << colour;
    }
    std::cout << "\n";
    return resultOf(read);
}

// The lesson's sheets BASE.txt and BASE.csv for the flight of LOG (with the crossings of the
// transition log when one is given); by default "Lesson-<file>-<yyyymmdd-hhmm>" beside LOG, the
// time the log's last change, and the pilot the name of the log's folder.
int grade(const std::string& path, const std::string& lessonPath, const std::string& transitions,
          std::string pilot, std::string output) {
    std::string lessonText;
    // The lesson is read and checked before the log, so a mistake in it is reported without
    // reading a long log first.
    if (!readFile(lessonPath, lessonText)) {
        std::cerr << "kes-log: cannot read " << lessonPath << ": " << std::strerror(errno) << "\n";
        return kFailed;
    }
    Lesson lesson;
    LessonFileError error;
    if (!readLessonFile(lessonText, lesson, error)) {
        std::cerr << "kes-log: " << lessonPath;
        if (error.line > 0) std::cerr << " line " << error.line;
        std::cerr << ": " << error.reason << "\n";
        return kFailed;
    }
    if (isTransitionLog(path)) {
        std::cerr << "kes-log: " << path << " is a transition log: give it with --transitions\n";
        return kFailed;
    }
    // The rows are kept for the grading, each with the values of its line.
    FlightLogContents flight;
    std::unique_ptr<FlightLogReader> reader;
    LogRead read;
    const bool ok =
        readLog(path, reader, read,
                [&](const FlightLogReader&, long long line, const std::vector<LogValue>& values) {
                    // values is reused by readLog for the next line, so the row keeps a copy.
                    flight.rows.push_back({static_cast<int>(line), values});
                    return true;
                });
    if (!ok) return kFailed;
    // Taken over after the reading, since the reader is created inside readLog. Together with the
    // rows these make up the contents that lessonSamplesOfLog works on.
    flight.columns = reader->columns();
    flight.typed = reader->typed();
    flight.columnProblem = reader->columnProblem();
    flight.delayMs = reader->delayMs();
    std::vector<RecordedEvent> events;
    std::string why;
    if (!lessonSamplesOfLog(flight, lessonNeeds(lesson), events, why)) {
        std::cerr << "kes-log: cannot grade " << path << ": " << why << "\n";
        return kFailed;
    }
    // The needs are a set of bits, and this one is tested by itself. A lesson with a zones step
    // cannot be graded from the flight log alone, so it stops here, before a sheet is opened.
    if ((lessonNeeds(lesson) & kNeedCrossings) != 0 && transitions.empty()) {
        std::cerr << "kes-log: cannot grade " << path
                  << ": the lesson's zones step needs the transition log (--transitions)\n";
        return kFailed;
    }
    if (!transitions.empty()) {
        TransitionLogContents crossings;
        std::unique_ptr<TransitionLogReader> transitionReader;
        LogRead transitionRead;
        if (!readTransitions(
                transitions, transitionReader, transitionRead, true,
                [&](const TransitionLogReader&, const TransitionLogContents::Record& r) {
                    crossings.records.push_back(r);
                }))
            return kFailed;
        crossings.zones = transitionReader->zones();
        crossings.typed = transitionReader->typed();
        crossings.columnProblem = transitionReader->columnProblem();
        // Adds to the events already made from the flight log, so it has to come after
        // lessonSamplesOfLog and before the grading.
        if (!addCrossingsOfLog(crossings, events, why)) {
            std::cerr << "kes-log: cannot grade with " << transitions << ": " << why << "\n";
            return kFailed;
        }
    }
    struct stat st {};
    std::time_t when = std::time(nullptr);
    if (::stat(path.c_str(), &st) == 0) when = st.st_mtime;
    // Copied, because localtime returns a pointer to storage that a later call may overwrite.
    const std::tm local = *std::localtime(&when);
    SheetHeader header;
    const std::string lessonName = baseName(lessonPath);
    // The header holds only pointers into lessonName and, further down, pilot. Both strings have
    // to live and stay unchanged until gradeRecordedFlight is done.
    header.lessonFile = lessonName.c_str();
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    header.stamp = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min};
    const std::size_t slash = path.find_last_of("/\\");
    if (pilot.empty())
        pilot = slash == std::string::npos || slash == 0 ? "-" : baseName(path.substr(0, slash));
    header.callsign = pilot.c_str();
    // The part up to and including the slash is kept, so the sheets land beside the log; without a
    // slash they go to the current folder.
    if (output.empty())
        output = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                 lessonSheetName(lessonName, header.stamp);
    LogStream text, csv;
    // Both sheets are opened before the grading starts, so a sheet that cannot be created ends the
    // run before any result is written.
    for (auto [stream, name] :
         {std::pair{&text, output + ".txt"}, std::pair{&csv, output + ".csv"}})
        if (!stream->open(name.c_str())) {
            std::cerr << "kes-log: cannot write " << name << ": " << std::strerror(errno) << "\n";
            return kFailed;
        }
    LessonGrader grader;
    gradeRecordedFlight(lesson, events, header, text, csv, grader);
    const bool failed = text.takeWriteFailure() || csv.takeWriteFailure();
    text.close();
    csv.close();
    if (failed) {
        std::cerr << "kes-log: cannot write " << output << ".txt and .csv whole\n";
        return kFailed;
    }
    const StepCounts c = countSteps(grader);
    std::cout << output << ".txt, " << output << ".csv: " << lessonGradeText(grader) << " ("
              << c.passed << " passed, " << c.failed << " failed, " << c.ungraded << " ungraded)\n";
    return resultOf(read);
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return usage("no command");
    // Looked for among all the arguments first, so help is shown even when the rest of the command
    // line is wrong or incomplete.
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        std::cout << kUsage;
        return 0;
    }
    const std::string command = args[0];
    std::string log, output, format, columns, xName, date, lesson, transitions, pilot;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& a = args[k];
        // Takes the next argument as the option's value and moves k past it, so that the loop does
        // not see it again. It is taken whatever it looks like, which lets "-o -" name stdout;
        // false means that the option came last.
        auto value = [&](std::string& into) {
            if (k + 1 >= args.size()) return false;
            into = args[++k];
            return true;
        };
        if (a == "--csv" || a == "--gpx" || a == "--kml") {
            if (!format.empty()) return usage("one of --csv, --gpx and --kml");
            format = a;
        } else if (a == "-o") {
            if (!value(output)) return usage("-o needs a file");
        } else if (a == "--columns") {
            if (!value(columns)) return usage("--columns needs a list");
        } else if (a == "--lesson") {
            if (!value(lesson)) return usage("--lesson needs a file");
        } else if (a == "--transitions") {
            if (!value(transitions)) return usage("--transitions needs a transition log");
        } else if (a == "--pilot") {
            if (!value(pilot)) return usage("--pilot needs a name");
        } else if (a == "--x") {
            if (!value(xName)) return usage("--x needs a column");
        } else if (a == "--date") {
            int y, m, d;
            if (!value(date) || std::sscanf(date.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3)
                return usage("--date needs YYYY-MM-DD");
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return usage("unknown option " + a);
        } else if (log.empty()) {
            log = a;
        } else {
            return usage("one log at a time");
        }
    }
    // Checked after the options, so a wrong option is named before a wrong command. From here on
    // the command is one of the four, and what is left after the other three is plot.
    if (command != "info" && command != "export" && command != "plot" && command != "grade")
        return usage("unknown command " + command);
    if (log.empty()) return usage("no log given");
    if (command == "info") return info(log);
    if (command == "export") {
        if (format.empty()) return usage("export needs --csv, --gpx or --kml");
        return exportLog(format, log, output, date);
    }
    if (command == "grade") {
        if (lesson.empty()) return usage("grade needs --lesson");
        return grade(log, lesson, transitions, pilot, output);
    }
    if (columns.empty()) return usage("plot needs --columns");
    return plot(log, columns, xName, output);
}
}  // namespace

int main(int argc, char** argv) {
    try {
        // The program's own name is skipped, so args[0] is the command.
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        // What was being written is removed on the way out (Output's destructor).
        std::cerr << "kes-log: not enough memory\n";
        return kFailed;
    }
}
