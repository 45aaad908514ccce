// The flight log read back: the column file's records, the typed decoding of a line and the
// numbered columns of a log without a column file.
#include "recorder/log_reader.h"

#include <charconv>
#include <cstring>
#include <set>
#include <type_traits>
#include <utility>

#include "base/real_reader.h"
#include "recorder/column_file.h"
#include "wire/value_types.h"

namespace {

using Kind = LogValue::Kind;

// Yields at least one part: an empty text gives one empty part, and "a,,b" at ',' gives "a", ""
// and "b". Callers may therefore index the first part unchecked. The parts are views into `text`,
// which must outlive them.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The lines of a text, without their CR LF (or LF) ends.
std::vector<std::string_view> linesOf(std::string_view text) {
    // Blank lines inside the text are kept as empty entries, so that index + 1 is the line's
    // number in the error messages.
    std::vector<std::string_view> lines = splitAt(text, '\n');
    // An empty text splits into one empty part, which goes here too; no lines at all is how
    // readColumnFile knows an empty file.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();  // after the last line end
    for (std::string_view& l : lines)
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return lines;
}

// A whole number, the whole text (reals are read by readReal).
template <class Number>
bool readWhole(std::string_view text, Number& v) {
    static_assert(std::is_integral_v<Number>);
    if (text.empty()) return false;
    // from_chars takes no leading space or plus sign and reports a number too large for the type
    // through `ec`. The comparison of `end` turns away "12x", but `v` may then already hold 12, so
    // a caller must not use it after false.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size();
}

// A value quoted in an error: its first 80 bytes, a control byte (DEL and a backslash too) as \xNN,
// and how long it was when it is longer, so that a hostile line does not reach the terminal raw.
std::string quoted(std::string_view text) {
    constexpr std::size_t kShown = 80;
    std::string q = "\"";
    for (const char c : text.substr(0, kShown)) {
        // Taken as unsigned, because a plain char may be signed: a byte of 0x80 up would then be
        // negative and count as below 0x20. As it is, such bytes pass through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '\\') {
            static const char kHex[] = "0123456789abcdef";
            q += "\\x";
            // The two halves of the byte: a tab is 9, so 9 >> 4 gives '0' and 9 & 15 gives '9',
            // written as \x09.
            q += kHex[u >> 4];
            q += kHex[u & 15];
        } else {
            q += c;
        }
    }
    q += '"';
    if (text.size() > kShown) q += "... (" + std::to_string(text.size()) + " bytes)";
    return q;
}

// hours ":" minutes ":" seconds "." milliseconds, each in decimal.
bool readTime(std::string_view text, LogValue& v) {
    // Each separator is sought after the one before it, and a missing one carries npos on to
    // `dot`, so that the one test below covers all three.
    const std::size_t c1 = text.find(':');
    const std::size_t c2 = c1 == std::string_view::npos ? c1 : text.find(':', c1 + 1);
    const std::size_t dot = c2 == std::string_view::npos ? c2 : text.find('.', c2 + 1);
    if (dot == std::string_view::npos) return false;
    const std::string_view parts[4] = {text.substr(0, c1), text.substr(c1 + 1, c2 - c1 - 1),
                                       text.substr(c2 + 1, dot - c2 - 1), text.substr(dot + 1)};
    for (int k = 0; k < 4; ++k)
        if (!readWhole(parts[k], v.time[k])) return false;
    v.kind = Kind::Time;
    v.text.assign(text);
    // 12:34:56.250 gives 43200 + 2040 + 56 + 0.25 = 45296.25 seconds. The last part is a count of
    // milliseconds and not a decimal fraction: ".5" is 0.005 s.
    v.number = v.time[0] * 3600.0 + v.time[1] * 60.0 + v.time[2] + v.time[3] / 1000.0;
    return true;
}

// "PosX: " x "  PosY: " y "  PosZ: " z; `end` is where the text after z starts.
bool readPosition(std::string_view line, std::size_t at, LogValue& v, std::size_t& end) {
    // The second and third labels begin with the two spaces that end the number before them, so a
    // number's end is simply the next space.
    static const char* const kLabels[3] = {"PosX: ", "  PosY: ", "  PosZ: "};
    for (int k = 0; k < 3; ++k) {
        const std::string_view label = kLabels[k];
        if (line.substr(at, label.size()) != label) return false;
        at += label.size();
        const std::size_t stop = line.find(' ', at);
        const std::string_view number =
            line.substr(at, stop == std::string_view::npos ? stop : stop - at);
        if (!readReal(number, v.coordinate[k])) return false;
        // The number's text is kept beside its value as it stood in the log; `text` itself stays
        // empty for a position.
        v.coordinates[k].assign(number);
        at += number.size();
    }
    v.kind = Kind::Position;
    end = at;
    return true;
}

// Names a column in an error by its position, counted from 1, and by its name when it has one, as
// in "value 3 (PosName)".
std::string describe(const LogColumn& c) {
    return "value " + std::to_string(c.position) + (c.name.empty() ? "" : " (" + c.name + ")");
}

// A value as a new one is, its texts' storage kept.
void clear(LogValue& v) {
    v.kind = Kind::Number;
    v.text.clear();
    v.number = 0;
    for (std::uint32_t& t : v.time) t = 0;
    for (int k = 0; k < 3; ++k) {
        v.coordinate[k] = 0;
        v.coordinates[k].clear();
    }
}

// Decodes one line by recursion: from() guards decode() with the list of known failures, and
// decode() reads one column and calls from() for the next, so the depth follows the number of
// columns. It holds references to the columns and values, which must outlive it, and `values` must
// already have one entry per column.
struct LineParser {
    LineParser(std::string_view l, const std::vector<LogColumn>& c, std::vector<LogValue>& v,
               bool e)
        : line(l), columns(c), values(v), explain(e) {}

    std::string_view line;
    const std::vector<LogColumn>& columns;
    std::vector<LogValue>& values;
    bool explain;  // whether a failure is put into words, in `error`
    std::string error;
    // The (place, column) pairs from which the rest of the line is known not to decode, so that
    // the text values' retries stay within line length × columns × 17 steps: the first few in
    // place (a usual line has a text's one or two retries), the rest in a set.
    static constexpr int kFewFailed = 8;
    // A pair is enough to identify a failure, since whether the rest decodes depends on the place
    // and the column alone, not on how the values before were read.
    std::pair<std::size_t, std::size_t> fewFailed[kFewFailed] = {};
    int fewCount = 0;
    std::set<std::pair<std::size_t, std::size_t>> failed;

    bool knownToFail(std::size_t at, std::size_t k) const {
        for (int n = 0; n < fewCount; ++n)
            if (fewFailed[n].first == at && fewFailed[n].second == k) return true;
        // The set can hold something only once the array is full, so the usual line is spared the
        // lookup.
        return fewCount == kFewFailed && failed.count({at, k}) != 0;
    }
    void noteFailure(std::size_t at, std::size_t k) {
        if (fewCount < kFewFailed)
            fewFailed[fewCount++] = {at, k};
        else
            failed.insert({at, k});
    }

    // The first failure of the line says what went wrong, when it is to be explained.
    template <class What>
    bool fail(const LogColumn& c, What what) {
        // `what` is a callable, so that the words are built only when they will be kept; on the
        // first reading of a line nothing is spent on them. Later failures, met while shorter
        // texts are tried, leave the first message as it is.
        if (explain && error.empty()) error = describe(c) + ": " + what();
        return false;
    }

    // Decodes columns k on from `at`; a text value (which may hold spaces) tries its longest
    // reading first and a shorter one when the rest of the line does not decode after it.
    bool from(std::size_t at, std::size_t k) {
        if (knownToFail(at, k)) return false;
        if (decode(at, k)) return true;
        noteFailure(at, k);
        return false;
    }

    // Succeeds when the columns from k on use up the line exactly. Every value is followed by its
    // separator, the last one too, so after the last column `at` must equal the line's size. `at`
    // never passes that size, which keeps the substr calls in range.
    bool decode(std::size_t at, std::size_t k) {
        if (k == columns.size()) {
            if (at == line.size()) return true;
            if (explain && error.empty())
                error = "text after the last value: " + quoted(line.substr(at));
            return false;
        }
        const LogColumn& c = columns[k];
        // Each column's value is decoded in its place, which keeps its texts' storage.
        LogValue& v = values[k];
        // The entry may hold a value from an earlier line or from a reading that was given up, so
        // it is emptied before each attempt.
        clear(v);
        // Such a column has nothing in the line: it takes no characters and no separator, but
        // keeps its entry so that values and columns share their indices.
        if (c.type == '-') {
            v.kind = Kind::Text;
            return from(at, k + 1);
        }
        if (c.type == 'C') {
            const std::size_t longest = std::min<std::size_t>(16, line.size() - at);
            // Tries lengths from the longest down to 0, an empty text. With "AB   7   " and a text
            // then a number, length 6 ("AB   7") leaves nothing for the number and fails; length 2
            // finds the separator, and the number is then read from offset 5.
            for (std::size_t n = longest + 1; n-- > 0;) {
                if (line.substr(at + n, 3) != "   ") continue;
                v.kind = Kind::Text;
                v.text.assign(line.substr(at, n));
                if (from(at + n + 3, k + 1)) return true;
            }
            return fail(c,
                        [] { return "no text of at most 16 characters followed by three spaces"; });
        }
        std::size_t end = 0;
        // A position holds spaces of its own, so it can't be cut at the next space as the other
        // values are.
        if (c.type == 'S' && c.identifier == kOrientedPositionId) {
            if (!readPosition(line, at, v, end))
                return fail(c, [] { return "not \"PosX: \" x \"  PosY: \" y \"  PosZ: \" z"; });
        } else {
            const std::size_t stop = line.find(' ', at);
            end = stop == std::string_view::npos ? line.size() : stop;
            const std::string_view token = line.substr(at, end - at);
            v.text.assign(token);
            if (c.type == 'S') {
                if (!readTime(token, v))
                    return fail(c, [&] { return "not a time h:m:s.ms: " + quoted(token); });
            } else if (c.type == 'N' || (c.type == 'D' && c.reading == LogColumn::Reading::Bcd)) {
                // A BCD reading is read as a real, unlike the other 'D' values, which are whole
                // numbers.
                if (!readReal(token, v.number))
                    return fail(c, [&] { return "not a number: " + quoted(token); });
            } else if (c.type == 'D') {
                // Read as unsigned, so that values from 2147483648 to 4294967295 are taken and a
                // minus sign is refused; the branch below is the signed counterpart.
                std::uint32_t u = 0;
                if (!readWhole(token, u))
                    return fail(c, [&] { return "not an unsigned number: " + quoted(token); });
                v.number = u;
            } else {
                std::int32_t i = 0;
                if (!readWhole(token, i))
                    return fail(c, [&] { return "not a whole number: " + quoted(token); });
                v.number = i;
            }
        }
        const std::string_view separator =
            c.type == 'D' && c.reading == LogColumn::Reading::Bcd ? "    " : "   ";
        // A further space after the separator is refused here, so that the error names this column
        // and not the next one. It is let through before a text, which may be empty or begin with
        // a space, and after the last column, where the end check reports what is left over.
        if (line.substr(end, separator.size()) != separator ||
            (end + separator.size() < line.size() && line[end + separator.size()] == ' ' &&
             k + 1 < columns.size() && columns[k + 1].type != 'C'))
            return fail(c, [&] {
                return "not followed by its separator of " + std::to_string(separator.size()) +
                       " spaces";
            });
        return from(end + separator.size(), k + 1);
    }
};

// A value of a log without a column file, from its text alone.
LogValue guessValue(std::string_view token) {
    LogValue v;
    std::size_t end = 0;
    if (readPosition(token, 0, v, end) && end == token.size()) return v;
    // A failed attempt may have filled some coordinates or time parts already, so the next one
    // starts from a new value.
    v = LogValue();
    if (readTime(token, v)) return v;
    v = LogValue();
    v.text = std::string(token);
    v.kind = readReal(token, v.number) ? Kind::Number : Kind::Text;
    return v;
}

// The values of a line split at its separators (three spaces, four after a BCD reading). A
// longer run of spaces holds empty texts: one for every three spaces beyond the separator.
std::vector<LogValue> splitValues(std::string_view line) {
    // Cutting at three spaces leaves a position whole, since its parts are only two spaces apart,
    // and a text with single spaces inside too.
    std::vector<LogValue> values;
    auto run = [&](std::size_t at) {
        std::size_t n = 0;
        while (at + n < line.size() && line[at + n] == ' ') ++n;
        return n;
    };
    std::size_t at = run(0);
    // With no value before them, leading spaces hold one empty text for every three: six spaces
    // give two.
    values.resize(at / 3);  // empty texts before the first separator
    while (at < line.size()) {
        std::size_t end = line.find("   ", at);
        if (end == std::string_view::npos) end = line.size();
        values.push_back(guessValue(line.substr(at, end - at)));
        const std::size_t n = run(end);
        // The division drops the fourth space of a BCD separator: runs of 3, 4 and 5 add nothing,
        // while 6 and 7 both add one empty text and 9 adds two.
        if (n >= 6) values.resize(values.size() + (n - 3) / 3);
        at = end + n;
    }
    // The entries made by resize have the default kind, Number, and are turned into empty texts
    // here. The kind is tested as well because a position also has an empty `text`.
    for (LogValue& v : values)
        if (v.text.empty() && v.kind == Kind::Number) v.kind = Kind::Text;
    return values;
}

// Returns false so that a caller can set the error and give up in one statement.
bool columnError(std::string& error, std::size_t line, const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// Reads one tab-separated column record: its position, identifier, name, value type, notation,
// precision and reading, then four reference numbers for an Oriented Position. `expected` is the
// position it must state, so a missing, repeated or reordered column is found. On false, `c` may
// be partly filled and `what` says why.
bool readColumn(const std::vector<std::string_view>& f, int expected, LogColumn& c,
                std::string& what) {
    // Makes the fields up to f[7] safe to index; the exact count can be checked only further down,
    // once the type and identifier are known.
    if (f.size() < 8) return what = "a column needs 8 fields", false;
    if (!readWhole(f[1], c.position) || c.position != expected)
        return what = "position " + std::string(f[1]) + ", expected " + std::to_string(expected),
               false;
    if (!readWhole(f[2], c.identifier)) return what = "no identifier", false;
    c.name = std::string(f[3]);
    if (f[4].size() != 1 || std::strchr("NBEFDCS-", f[4][0]) == nullptr)
        return what = "value type " + quoted(f[4]) + " not known", false;
    c.type = f[4][0];
    // Only these two special values have a decoding in LineParser, so a column with another
    // identifier is refused before any line is read.
    if (c.type == 'S' && c.identifier != kSystemTimeId && c.identifier != kOrientedPositionId)
        return what = "special value of identifier " + std::string(f[2]), false;
    if (f[5] != "fixed" && f[5] != "scientific")
        return what = "notation " + quoted(f[5]) + " not known", false;
    c.scientific = f[5] == "scientific";
    if (!readWhole(f[6], c.precision)) return what = "no precision", false;
    if (f[7] == "raw")
        c.reading = LogColumn::Reading::Raw;
    else if (f[7] == "simple")
        c.reading = LogColumn::Reading::Simple;
    else if (f[7] == "bcd")
        c.reading = LogColumn::Reading::Bcd;
    else
        return what = "reading " + quoted(f[7]) + " not known", false;
    // Twelve fields are the eight common ones and the reference's latitude, longitude, altitude
    // and heading.
    const bool oriented = c.type == 'S' && c.identifier == kOrientedPositionId;
    if (f.size() != (oriented ? 12u : 8u))
        return what = std::to_string(f.size()) + " fields, expected " + (oriented ? "12" : "8"),
               false;
    if (oriented) {
        double* r[4] = {&c.reference.latitude, &c.reference.longitude, &c.reference.altitude,
                        &c.reference.heading};
        for (int k = 0; k < 4; ++k)
            if (!readReal(f[8 + k], *r[k])) return what = "reference " + quoted(f[8 + k]), false;
    }
    return true;
}

}  // namespace

// Reads the head line, then one record a line, and refuses the whole file at the first record it
// doesn't understand. `out` is reset at the start and may be partly filled on false, so it is to
// be used only on true.
bool readColumnFile(std::string_view text, ColumnFile& out, std::string& error) {
    out = ColumnFile();
    const std::vector<std::string_view> lines = linesOf(text);
    if (lines.empty()) return columnError(error, 1, "the file is empty");
    const std::vector<std::string_view> head = splitAt(lines[0], '\t');
    if (head.size() != 3 || head[0] != kColumnFileMagic)
        return columnError(error, 1, "not a column file");
    int version = 0;
    if (!readWhole(head[1], version) || version != kColumnFileVersion)
        return columnError(error, 1, "version " + std::string(head[1]) + " not known");
    if (head[2] == "flight")
        out.kind = ColumnFile::Kind::Flight;
    else if (head[2] == "transition")
        out.kind = ColumnFile::Kind::Transition;
    else
        return columnError(error, 1, "log kind " + quoted(head[2]) + " not known");
    const bool flight = out.kind == ColumnFile::Kind::Flight;
    // How many column records the current zone still owes: "zone 5 2" sets it to 2, and each
    // column record takes one off. A new zone or the end of the file is accepted only at 0, which
    // shows up a file that was cut short.
    int expectedInZone = 0;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::vector<std::string_view> f = splitAt(lines[n], '\t');
        std::string what;
        if (f[0] == "started" && f.size() == 2 && out.started.empty()) {
            out.started = std::string(f[1]);
        } else if (f[0] == "user" && f.size() == 2 && out.user.empty()) {
            out.user = std::string(f[1]);
        } else if (f[0] == "delay" && flight && f.size() == 2) {
            if (!readWhole(f[1], out.delayMs)) return columnError(error, n + 1, "no delay");
        } else if (f[0] == "zone" && !flight && f.size() == 3) {
            if (expectedInZone != 0)
                return columnError(error, n + 1, "the zone before lacks columns");
            ColumnFile::Zone z;
            // A negative count could never come down to 0, so it is refused; a count of 0 is a
            // zone without values.
            if (!readWhole(f[1], z.zone) || !readWhole(f[2], expectedInZone) || expectedInZone < 0)
                return columnError(error, n + 1, "zone line not understood");
            out.zones.push_back(z);
        } else if (f[0] == "column") {
            std::vector<LogColumn>* list = flight ? &out.columns : nullptr;
            if (!flight) {
                if (out.zones.empty() || expectedInZone == 0)
                    return columnError(error, n + 1, "a column outside its zone");
                list = &out.zones.back().columns;
                --expectedInZone;
            }
            LogColumn c;
            // Positions count from 1 within the list being filled, so they start anew in each
            // zone.
            if (!readColumn(f, static_cast<int>(list->size()) + 1, c, what))
                return columnError(error, n + 1, what);
            list->push_back(std::move(c));
        } else {
            return columnError(error, n + 1, "not understood: " + quoted(lines[n]));
        }
    }
    if (expectedInZone != 0) return columnError(error, lines.size(), "the last zone lacks columns");
    return true;
}

// On true `values` has one entry per column, in their order, and `error` is left alone; on false
// `values` is empty and `error` holds the first failure.
bool parseLogLine(std::string_view line, const std::vector<LogColumn>& columns,
                  std::vector<LogValue>& values, std::string& error) {
    // Resized and not cleared, so that a caller passing the same vector for each line reuses its
    // entries and their texts' storage.
    values.resize(columns.size());
    // Most lines decode, and most failures on the way are a text value's retries: the line is
    // read without words first, and only a line that does not decode is read again to say why.
    if (LineParser(line, columns, values, false).from(0, 0)) return true;
    // A second parser is needed: the first has noted place 0, column 0 as failed and would return
    // at once without a word.
    LineParser p(line, columns, values, true);
    p.from(0, 0);
    error = p.error;
    values.clear();
    return false;
}

// A column file that is damaged or of the other kind does not stop the reading: the problem is
// noted, and the log is read untyped, as it is when there is none.
FlightLogReader::FlightLogReader(const std::string* columnText) {
    if (columnText == nullptr) return;
    ColumnFile file;
    std::string error;
    if (!readColumnFile(*columnText, file, error)) {
        columnProblem_ = "damaged, " + error;
    } else if (file.kind != ColumnFile::Kind::Flight) {
        columnProblem_ = "it describes a transition log";
    } else {
        columns_ = std::move(file.columns);
        delayMs_ = file.delayMs;
        user_ = std::move(file.user);
        typed_ = true;
    }
}

// Reads one line, typed by the column file's columns or else split by its separators. Untyped, the
// reader carries state from line to line: the first line with values sets the columns that later
// ones are measured against, so a log's lines go through one reader in their order.
FlightLogReader::Line FlightLogReader::read(std::string_view line, std::vector<LogValue>& values,
                                            std::string& error) {
    if (line.empty()) return Line::Empty;
    if (typed_) return parseLogLine(line, columns_, values, error) ? Line::Read : Line::Bad;
    values = splitValues(line);
    if (columns_.empty()) {
        // The first line numbers the columns and shows what each holds.
        for (std::size_t k = 0; k < values.size(); ++k) {
            LogColumn c;
            c.position = static_cast<int>(k) + 1;
            c.name = std::to_string(k + 1);
            const Kind kind = values[k].kind;
            // The guessed kinds take the type letters and identifiers that a column file would
            // use, so that code looking for the time or the position by them also finds it in an
            // untyped log.
            c.type = kind == Kind::Number ? 'N' : kind == Kind::Text ? 'C' : 'S';
            c.identifier = kind == Kind::Time       ? kSystemTimeId
                           : kind == Kind::Position ? kOrientedPositionId
                                                    : 0;
            columns_.push_back(c);
        }
    } else if (values.size() != columns_.size()) {
        error = "holds " + std::to_string(values.size()) + " values, the first line " +
                std::to_string(columns_.size());
        values.clear();
        return Line::Bad;
    }
    return Line::Read;
}

// Keeps each good line's row in the log it returns, through the callback given to
// readFlightLogRows; the memory used therefore grows with the log.
FlightLogContents readFlightLog(std::string_view logText, const std::string* columnText) {
    FlightLogContents log;
    readFlightLogRows(
        logText, columnText, log,
        [](FlightLogContents& l, FlightLogContents::Row& r) { l.rows.push_back(std::move(r)); });
    return log;
}

namespace {

// "Transition Num: " zone "  Num face: " face "  X: " x "  Y: " y "  Z: " z "    Data  ";
// `at` is where the values start.
bool readCrossingHead(std::string_view line, TransitionLogContents::Record& r, std::size_t& at,
                      std::string& error) {
    static const char* const kLabels[5] = {
        "Transition Num: ", "  Num face: ", "  X: ", "  Y: ", "  Z: "};
    static const char* const kNames[5] = {"zone", "face", "X", "Y", "Z"};
    at = 0;
    // Each turn matches a label and reads the token up to the next space: k = 0 and 1 are the
    // whole numbers zone and face, and k = 2 to 4 go to xyz[0] to xyz[2].
    for (int k = 0; k < 5; ++k) {
        const std::string_view label = kLabels[k];
        if (line.substr(at, label.size()) != label) {
            error = std::string("no \"") + std::string(label) + "\"";
            return false;
        }
        at += label.size();
        const std::size_t stop = line.find(' ', at);
        const std::string_view token =
            line.substr(at, stop == std::string_view::npos ? stop : stop - at);
        const bool ok = k == 0   ? readWhole(token, r.zone)
                        : k == 1 ? readWhole(token, r.face)
                                 : readReal(token, r.xyz[k - 2]);
        if (!ok) {
            error = std::string(kNames[k]) + ": not a number: " + quoted(token);
            return false;
        }
        if (k >= 2) r.xyzText[k - 2] = std::string(token);
        at += token.size();
    }
    const std::string_view marker = "    Data  ";
    if (line.substr(at, marker.size()) != marker) {
        error = "no \"  Data  \" after Z";
        return false;
    }
    // This may be the end of the line, when a crossing has no values; the rest is then empty, and
    // a zone without columns decodes it.
    at += marker.size();
    return true;
}

}  // namespace

// Compares the 16 characters of the first label at the very start of the text; a shorter text
// simply compares unequal.
bool looksLikeTransitionLog(std::string_view logText) {
    return logText.substr(0, 16) == "Transition Num: ";
}

TransitionLogReader::TransitionLogReader(const std::string* columnText) {
    if (columnText == nullptr) return;
    ColumnFile file;
    std::string error;
    if (!readColumnFile(*columnText, file, error)) {
        columnProblem_ = "damaged, " + error;
    } else if (file.kind != ColumnFile::Kind::Transition) {
        columnProblem_ = "it describes a flight log";
    } else {
        zones_ = std::move(file.zones);
        typed_ = true;
    }
}

// Reads the crossing's head first, because its zone decides how the values after it are decoded.
// The caller sets r.line beforehand; everything else in the record is replaced.
TransitionLogReader::Line TransitionLogReader::read(std::string_view line,
                                                    TransitionLogContents::Record& r,
                                                    std::string& error) {
    if (line.empty()) return Line::Empty;
    // The line number is carried over the reset, as the caller still needs it to report a bad
    // line.
    const int number = r.line;
    r = TransitionLogContents::Record();
    r.line = number;
    std::size_t at = 0;
    if (!readCrossingHead(line, r, at, error)) return Line::Bad;
    const std::string_view rest = line.substr(at);
    const ColumnFile::Zone* zone = nullptr;
    // The search runs to the end, so of two entries for the same zone the later one counts.
    for (const ColumnFile::Zone& z : zones_)
        if (z.zone == r.zone) zone = &z;
    // A zone that the column file doesn't list has its values split and guessed, even when other
    // zones of the same log are typed.
    if (zone == nullptr) {
        r.values = splitValues(rest);
    } else if (!parseLogLine(rest, zone->columns, r.values, error)) {
        error = "zone " + std::to_string(r.zone) + ", " + error;
        return Line::Bad;
    }
    return Line::Read;
}

// A bad line goes to log.bad with its number and reason, and the reading goes on. Blank lines are
// passed over but still counted, so the numbers match the lines of the log's text.
TransitionLogContents readTransitionLog(std::string_view logText, const std::string* columnText) {
    TransitionLogContents log;
    TransitionLogReader reader(columnText);
    log.zones = reader.zones();
    log.typed = reader.typed();
    log.columnProblem = reader.columnProblem();
    const std::vector<std::string_view> lines = linesOf(logText);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        TransitionLogContents::Record r;
        r.line = static_cast<int>(n) + 1;
        std::string error;
        switch (reader.read(lines[n], r, error)) {
            case TransitionLogReader::Line::Empty:
                break;
            case TransitionLogReader::Line::Bad:
                log.bad.push_back({r.line, std::move(error)});
                break;
            case TransitionLogReader::Line::Read:
                log.records.push_back(std::move(r));
                break;
        }
    }
    return log;
}
