// parseAlertLimits, formatAlertLimits and saveAlertLimits.
#include "alerts/alert_limits.h"

#include <cmath>
#include <cstring>

#include "base/real_reader.h"
#include "base/real_writer.h"
#include "platform/files.h"
#include "platform/output_file.h"

namespace {

// Converts between the alert limits text and an AlertLimits, and replaces the file on disk. One
// table pairs each numeric name with a member pointer and serves both directions; the on/off
// switch is handled beside it. Parsing fills a local copy line by line, sharing one record of
// names already seen, and hands it over only after the bounds check on the whole set.
struct Field {
    const char* name;
    double AlertLimits::*value;
};

// The row order is the order formatAlertLimits writes, and a row's index is also its place in
// `seen`.
constexpr Field kFields[] = {
    {"bank", &AlertLimits::bankDeg},
    {"g-min", &AlertLimits::gMin},
    {"g-max", &AlertLimits::gMax},
    {"sink", &AlertLimits::sinkFtMin},
    {"sink-height", &AlertLimits::sinkBelowFt},
    {"onset", &AlertLimits::onsetS},
    {"clear", &AlertLimits::clearS},
    {"bank-margin", &AlertLimits::bankMarginDeg},
    {"g-margin", &AlertLimits::gMargin},
    {"sink-margin", &AlertLimits::sinkMarginFtMin},
};
constexpr const char* kWatchName = "watch-every-user";
constexpr int kFieldCount = sizeof kFields / sizeof kFields[0];

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// One line without its '\n': true when it is blank, a comment, or a known name and a number,
// which then goes into `limits` (a name seen before fails).
bool readLine(const std::string& line, AlertLimits& limits, bool (&seen)[kFieldCount + 1]) {
    // The number is read through c_str(), which stops at a NUL, so "bank 60", a NUL and more text
    // would otherwise pass as 60.
    if (line.find('\0') != std::string::npos) return false;
    std::size_t at = 0;
    while (at < line.size() && isBlank(line[at])) ++at;
    // '#' starts a comment only as the first non-blank character: "bank 60 # x" fails on the text
    // after the number.
    if (at == line.size() || line[at] == '#') return true;
    std::size_t end = at;
    while (end < line.size() && !isBlank(line[end])) ++end;
    const std::string name = line.substr(at, end - at);
    if (name == kWatchName) {
        if (seen[kFieldCount]) return false;
        seen[kFieldCount] = true;
        std::size_t from = end;
        while (from < line.size() && isBlank(line[from])) ++from;
        // This also drops the '\r' that a CR LF line still carries.
        std::size_t to = line.size();
        while (to > from && isBlank(line[to - 1])) --to;
        const std::string word = line.substr(from, to - from);
        if (word != "on" && word != "off") return false;
        limits.watchEveryUser = word == "on";
        return true;
    }
    int field = -1;
    for (int k = 0; k < kFieldCount; ++k)
        if (name == kFields[k].name) field = k;
    if (field < 0 || seen[field]) return false;
    seen[field] = true;
    const std::string rest = line.substr(end);
    double v = 0;
    const std::size_t read = readRealPrefix(rest.c_str(), v);
    // An infinite sink would pass the bounds, which give it no upper limit, so it is refused here.
    if (read == 0 || !std::isfinite(v)) return false;
    const char* after = rest.c_str() + read;
    for (; *after != 0; ++after)
        if (!isBlank(*after)) return false;
    limits.*kFields[field].value = v;
    return true;
}

}  // namespace

bool alertLimitsWithinBounds(const AlertLimits& l) {
    // A NaN in any number fails, since its comparisons are false. With g-min -1.5 and g-max 3.8
    // the span is 5.3, so g-margin must stay below 2.65.
    return l.bankDeg > 0 && l.bankDeg <= 180 && l.gMin < l.gMax && l.sinkFtMin > 0 &&
           l.sinkBelowFt >= 0 && l.onsetS >= 0 && l.onsetS <= kMaxPersistenceS && l.clearS >= 0 &&
           l.clearS <= kMaxPersistenceS && l.bankMarginDeg >= 0 && l.bankMarginDeg < l.bankDeg &&
           l.gMargin >= 0 && 2 * l.gMargin < l.gMax - l.gMin && l.sinkMarginFtMin >= 0 &&
           l.sinkMarginFtMin < l.sinkFtMin;
}

namespace {

constexpr const char* kLimitsComment =
    "# KES-Server alert limits: one name and its value a line (see the operator's guide)\r\n";

}  // namespace

// Repeats the comment line and the names above as literals: a name changed only in kFields would
// make parseAlertLimits refuse this text.
const char* const kDefaultAlertLimitsText =
    "# KES-Server alert limits: one name and its value a line (see the operator's guide)\r\n"
    "bank 60\r\n"
    "g-min -1.5\r\n"
    "g-max 3.8\r\n"
    "sink 1500\r\n"
    "sink-height 1000\r\n"
    "onset 1\r\n"
    "clear 1\r\n"
    "bank-margin 2\r\n"
    "g-margin 0.1\r\n"
    "sink-margin 100\r\n"
    "watch-every-user on\r\n";

bool parseAlertLimits(const std::string& text, AlertLimits& out) {
    AlertLimits limits;
    bool seen[kFieldCount + 1] = {};  // the last: watch-every-user
    std::size_t at = 0;
    // With `<=`, text ending in '\n' gives one last empty line, which counts as blank; empty text
    // likewise succeeds with the defaults.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (!readLine(text.substr(at, end - at), limits, seen)) {
            out = AlertLimits{};
            return false;
        }
        at = end + 1;
    }
    // Checked after the last line because limits depend on each other and may come in any order:
    // "bank 1" fails while bank-margin is 2.
    if (!alertLimitsWithinBounds(limits)) {
        out = AlertLimits{};
        return false;
    }
    out = limits;
    return true;
}

std::string formatAlertLimits(const AlertLimits& limits) {
    std::string text = kLimitsComment;
    for (const Field& f : kFields) {
        char number[kShortestRealRoom];
        char* const end = writeShortestReal(number, limits.*f.value);
        // The digits are appended as a range up to the returned end, so no closing NUL is needed.
        text.append(f.name).append(" ").append(number, end).append("\r\n");
    }
    text.append(kWatchName).append(limits.watchEveryUser ? " on\r\n" : " off\r\n");
    return text;
}

bool saveAlertLimits(const std::string& path, const AlertLimits& limits) {
    const std::string text = formatAlertLimits(limits);
    // The folder part keeps its separator; a path without one gives the bare new name.
    const std::size_t slash = path.find_last_of(files::pathSeparator());
    const std::string fresh =
        (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
        kAlertLimitsNewFile;
    bool written = false;
    if (auto file = createOutputFile(fresh.c_str()))
        written = file->write(text.data(), text.size()) == text.size();  // closed here
    if (written && files::replaceFile(fresh, path)) return true;
    // Reached when creating, writing or replacing failed, so that no partial new file stays
    // behind.
    files::removeFile(fresh);
    return false;
}
