// The time index's entries: when they are due, their text, and reading one back.
#include "base/time_index.h"

#include <string_view>

#include "base/utc_time.h"

// Thins a log's lines into a sparse file of line numbers and UTC times, and parses such entries
// back. Each noted line is either written as an entry or held as pending, replacing the one held
// before; closing writes the one still held. Opening, noting and closing change this state under
// the same lock, and opening clears it before a new file is begun.
bool TimeIndex::open(const std::string& logPath) {
    SpinGuard guard(lock_);
    pendingLine_ = 0;
    lastLine_ = 0;
    anyEntry_ = false;
    return file_.open((logPath + kTimeIndexSuffix).c_str());
}

void TimeIndex::noteLine(std::uint32_t line, std::int64_t utcMs) {
    if (!file_.mayTakeLine()) return;
    SpinGuard guard(lock_);
    if (line == lastLine_) return;  // a line that did not reach the log counts no line
    lastLine_ = line;
    // With an entry at 5000 ms, lines at 5400 and 5900 are only held, the second replacing the
    // first; one at 6000 is written and drops the held line.
    if (!anyEntry_ || utcMs - lastEntryMs_ >= kTimeIndexStepMs) {
        writeEntry(line, utcMs);
        pendingLine_ = 0;
    } else {
        pendingLine_ = line;
        pendingMs_ = utcMs;
    }
}

void TimeIndex::close() {
    SpinGuard guard(lock_);
    if (pendingLine_ != 0) writeEntry(pendingLine_, pendingMs_);
    pendingLine_ = 0;
    anyEntry_ = false;
    file_.close();
}

// Both callers already hold lock_, which is not reentrant, so this must not take it. When
// beginLine refuses, the last entry's time stays unchanged.
void TimeIndex::writeEntry(std::uint32_t line, std::int64_t utcMs) {
    if (!file_.beginLine()) return;
    file_.writeUnsigned(line);
    file_.write("\t");
    char text[kUtcTextSize];
    utcText(utcTimeOf(utcMs), text);
    file_.write(std::string_view(text, kUtcTextSize - 1));
    file_.endLine();
    anyEntry_ = true;
    lastEntryMs_ = utcMs;
}

namespace {

bool digits(std::string_view s, std::size_t at, std::size_t n, int& v) {
    v = 0;
    for (std::size_t k = at; k < at + n; ++k) {
        if (k >= s.size() || s[k] < '0' || s[k] > '9') return false;
        v = v * 10 + (s[k] - '0');
    }
    return true;
}

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
std::int64_t daysOf(int y, int m, int d) {
    // Years are counted from March, which puts the leap day last: 1970-01-01 becomes year 1969,
    // day 306, and the result is 0.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

bool readTimeIndexEntry(const std::string& text, std::uint32_t& line, std::int64_t& utcMs) {
    std::string_view s = text;
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    const std::size_t tab = s.find('\t');
    // Ten digits hold the largest 32-bit line number and cannot overflow n.
    if (tab == std::string_view::npos || tab == 0 || tab > 10) return false;
    std::uint64_t n = 0;
    for (std::size_t k = 0; k < tab; ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        n = n * 10 + static_cast<unsigned>(s[k] - '0');
    }
    if (n == 0 || n > UINT32_MAX) return false;
    const std::string_view t = s.substr(tab + 1);
    int y, mo, d, h, mi, se, ms;
    // The length is tested first, so the fixed positions after it exist.
    if (t.size() != kUtcTextSize - 1 || t[4] != '-' || t[7] != '-' || t[10] != 'T' ||
        t[13] != ':' || t[16] != ':' || t[19] != '.' || t[23] != 'Z')
        return false;
    if (!digits(t, 0, 4, y) || !digits(t, 5, 2, mo) || !digits(t, 8, 2, d) ||
        !digits(t, 11, 2, h) || !digits(t, 14, 2, mi) || !digits(t, 17, 2, se) ||
        !digits(t, 20, 3, ms))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59) return false;
    // The outputs are set only once every check has passed.
    line = static_cast<std::uint32_t>(n);
    utcMs = ((daysOf(y, mo, d) * 24 + h) * 60 + mi) * 60000LL + se * 1000LL + ms;
    return true;
}
