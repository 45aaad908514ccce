// The Graph window's log: lines split off the bytes as they come, decoded by the log reader and
// kept as one column of numbers per field.
#include "graph/graph_log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "base/real_reader.h"
#include "base/time_index.h"
#include "wire/value_types.h"

namespace {

// Splits appended bytes into lines, decodes each into scratch_ and adds one time, one line number
// and one value per field, so times_, sampleLines_ and the columns of values_ stay the same length
// and share an index. takeLine() tries quickDecode() when the columns allow it and leaves the rest
// to the reader. The time base and fields are settled once per reset(), from the column file or
// the first line decoded. Block levels grow with the values, so summary() can answer for a long
// run without scanning it. The time index ties line numbers to the server's clock in both
// directions.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kFeetPerMetre = 1 / 0.3048;

bool isSystemTime(const LogColumn& c) {
    return c.type == 'S' && c.identifier == kSystemTimeId;
}

// A whole number, the whole text (reals are read by readReal).
template <class Number>
bool readWhole(std::string_view text, Number& v) {
    static_assert(std::is_integral_v<Number>);
    if (text.empty()) return false;
    // from_chars takes no leading space or plus sign, refuses a minus for unsigned types and
    // reports overflow through ec. Comparing end with the text's end also refuses trailing
    // characters, as in "12x".
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size();
}

// hours ":" minutes ":" seconds "." milliseconds, as the reader reads System Time.
bool readClock(std::string_view text, double& seconds) {
    const std::size_t c1 = text.find(':');
    // A separator that isn't found is carried on as npos, so the one test of dot covers all three.
    const std::size_t c2 = c1 == std::string_view::npos ? c1 : text.find(':', c1 + 1);
    const std::size_t dot = c2 == std::string_view::npos ? c2 : text.find('.', c2 + 1);
    if (dot == std::string_view::npos) return false;
    std::uint32_t h = 0, m = 0, sec = 0, ms = 0;
    if (!readWhole(text.substr(0, c1), h) || !readWhole(text.substr(c1 + 1, c2 - c1 - 1), m) ||
        !readWhole(text.substr(c2 + 1, dot - c2 - 1), sec) || !readWhole(text.substr(dot + 1), ms))
        return false;
    // Milliseconds are a count, not a decimal fraction: "01:02:03.500" gives 3723.5, while
    // "01:02:03.5" gives 3723.005.
    seconds = h * 3600.0 + m * 60.0 + sec + ms / 1000.0;
    return true;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
// The infinities are neutral for min and max, and low == kInf marks a block without numbers. That
// test holds because only finite values are ever folded in.
constexpr GraphLog::Block kNoBlock = {kInf, -kInf, kNaN, kNaN};

// Block b's numbers after those of a (in time order), into a.
void fold(GraphLog::Block& a, const GraphLog::Block& b) {
    if (b.low == kInf) return;  // no number in b
    // Only an empty a takes b's first number, whereas last is replaced each time; hence b must
    // follow a in time.
    if (a.low == kInf) a.first = b.first;
    a.last = b.last;
    a.low = std::min(a.low, b.low);
    a.high = std::max(a.high, b.high);
}

// Sample `index`'s value n into the lowest level's block, and each block it completes into the
// level above.
void addToLevels(std::vector<std::vector<GraphLog::Block>>& levels, std::size_t index, double n) {
    constexpr std::size_t kFan = GraphLog::kGraphFanout;
    if (levels.empty()) levels.emplace_back();
    // The block is opened even when its first sample is NaN, so sample i belongs to block i / 8
    // whatever the values are.
    if (index % kFan == 0) levels[0].push_back(kNoBlock);
    if (std::isfinite(n)) fold(levels[0].back(), {n, n, n, n});
    std::size_t done = index + 1;  // samples in; then blocks of each level completed
    // Runs only as far up as blocks complete. Index 63 makes done 64: block 7 of level 0 goes into
    // level 1 (done 8), which completes block 0 there, and that goes into level 2 (done 1), where
    // it stops.
    for (std::size_t L = 0; done % kFan == 0; ++L) {
        done /= kFan;  // level L's complete blocks, the last of them just now
        if (L + 1 == levels.size()) levels.emplace_back();
        // Taken after the emplace_back above, which may move the vectors and would leave an
        // earlier reference dangling.
        std::vector<GraphLog::Block>& up = levels[L + 1];
        if ((done - 1) % kFan == 0) up.push_back(kNoBlock);  // its first part
        fold(up.back(), levels[L].back());
    }
}

}  // namespace

// Strict on purpose of being a shortcut: any departure from the expected layout returns false, and
// takeLine() hands the same line to the reader. scratch_ may then be partly filled.
bool GraphLog::quickDecode(std::string_view line) {
    static const std::string_view kLabels[3] = {"PosX: ", "  PosY: ", "  PosZ: "};
    const std::vector<LogColumn>& columns = reader_->columns();
    scratch_.resize(columns.size());
    std::size_t at = 0;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const LogColumn& c = columns[k];
        LogValue& v = scratch_[k];
        std::size_t end = 0;
        if (c.type == 'S' && c.identifier == kOrientedPositionId) {
            for (int p = 0; p < 3; ++p) {
                if (line.substr(at, kLabels[p].size()) != kLabels[p]) return false;
                at += kLabels[p].size();
                const std::size_t stop = line.find(' ', at);
                const std::size_t until = stop == std::string_view::npos ? line.size() : stop;
                if (!readReal(line.substr(at, until - at), v.coordinate[p])) return false;
                // Stops at the space after the number, not past it, because the next label itself
                // begins with two spaces.
                at = until;
            }
            v.kind = LogValue::Kind::Position;
            end = at;
        } else {
            const std::size_t stop = line.find(' ', at);
            end = stop == std::string_view::npos ? line.size() : stop;
            const std::string_view token = line.substr(at, end - at);
            v.kind = LogValue::Kind::Number;
            if (c.type == 'S') {
                if (!readClock(token, v.number)) return false;
                v.kind = LogValue::Kind::Time;
            } else if (c.type == 'N' || (c.type == 'D' && c.reading == LogColumn::Reading::Bcd)) {
                if (!readReal(token, v.number)) return false;
            } else if (c.type == 'D') {
                // A raw D column is read as unsigned 32 bits and the remaining whole types as
                // signed, so a value beyond its type's range falls back to the reader.
                std::uint32_t u = 0;
                if (!readWhole(token, u)) return false;
                v.number = u;
            } else {
                std::int32_t i = 0;
                if (!readWhole(token, i)) return false;
                v.number = i;
            }
        }
        const std::size_t gap = c.type == 'D' && c.reading == LogColumn::Reading::Bcd ? 4 : 3;
        // The gap is required after the last column too, so a line cut short is refused. The check
        // also keeps the reads below, and the next column's start, within the line.
        if (end + gap > line.size()) return false;
        for (std::size_t g = 0; g < gap; ++g)
            if (line[end + g] != ' ') return false;
        at = end + gap;
        if (at < line.size() && line[at] == ' ' && k + 1 < columns.size()) return false;
    }
    return at == line.size();
}

void GraphLog::updateTimeIndex(const std::string& text) {
    index_.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) break;  // a torn last entry waits for its end
        std::uint32_t line = 0;
        std::int64_t ms = 0;
        // Entries in order of their lines; anything else is passed over.
        if (readTimeIndexEntry(text.substr(at, end - at), line, ms) &&
            (index_.empty() || static_cast<int>(line) > index_.back().line))
            index_.push_back({static_cast<int>(line), ms});
        at = end + 1;
    }
    if (!index_.empty()) {
        const std::int64_t day = 86400000;
        // Rounds down to midnight for negative times as well, where % alone gives a negative
        // remainder: -1 becomes -86400000, not 0.
        indexDayMs_ = index_.front().utcMs - ((index_.front().utcMs % day) + day) % day;
    }
}

bool GraphLog::utcOfLine(int line, std::int64_t& utcMs) const {
    if (index_.empty()) return false;
    auto after = std::lower_bound(index_.begin(), index_.end(), line,
                                  [](const IndexEntry& e, int l) { return e.line < l; });
    if (after != index_.end() && after->line == line) {
        utcMs = after->utcMs;
    } else if (after == index_.begin()) {
        utcMs = after->utcMs;  // before the first entry: there is none, but be safe
    } else if (after == index_.end()) {
        const IndexEntry& last = index_.back();
        // With a delay of 0, lines after the last entry all get that entry's time.
        utcMs = last.utcMs + static_cast<std::int64_t>(line - last.line) * reader_->delayMs();
    } else {
        const IndexEntry& a = *(after - 1);
        const IndexEntry& b = *after;
        utcMs = a.utcMs + (b.utcMs - a.utcMs) * (line - a.line) / (b.line - a.line);
    }
    return true;
}

bool GraphLog::timeOfUtc(std::int64_t utcMs, double& t) const {
    if (index_.empty() || times_.empty()) return false;
    // On this base the axis is already the server's clock, so the result is exact and may fall
    // between samples or outside them; the other bases give a sample's own time.
    if (timeBase_ == GraphTimeBase::ServerClock) {
        t = static_cast<double>(utcMs - indexDayMs_) / 1000.0;
        return true;
    }
    // The sample whose line's time is nearest: the lines come in order.
    std::size_t lo = 0, hi = sampleLines_.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        std::int64_t at = 0;
        utcOfLine(sampleLines_[mid], at);
        if (at < utcMs)
            lo = mid + 1;
        else
            hi = mid;
    }
    // A moment after the last sample's line gets the last sample.
    if (lo == sampleLines_.size()) lo = sampleLines_.size() - 1;
    if (lo > 0) {
        std::int64_t here = 0, before = 0;
        utcOfLine(sampleLines_[lo], here);
        utcOfLine(sampleLines_[lo - 1], before);
        // Moves back only if the earlier sample is strictly nearer, so a tie goes to the later
        // one.
        if (utcMs - before < here - utcMs) --lo;
    }
    t = times_[lo];
    return true;
}

void GraphLog::reset(const std::string* columnText, const std::string* indexText) {
    reader_ = std::make_unique<FlightLogReader>(columnText);
    index_.clear();
    if (indexText != nullptr) updateTimeIndex(*indexText);
    sampleLines_.clear();
    fieldsSet_ = false;
    quick_ = false;
    fields_.clear();
    timeBase_ = GraphTimeBase::Line;
    timeColumn_ = -1;
    times_.clear();
    values_.clear();
    levels_.clear();
    inOrder_ = true;
    dayOffset_ = 0;
    lastClock_ = -1;
    hasTrack_ = false;
    positions_.clear();
    pending_.clear();
    taken_ = 0;
    lineNumber_ = 0;
    lines_ = 0;
    bad_ = 0;
    firstBad_.clear();
    // Must come last: setUpFields() looks at index_ to choose the time base and appends to the
    // emptied fields_. An untyped log waits for its first decoded line in takeLine().
    if (reader_->typed()) setUpFields();
}

// The fields are known from the column file, or else from the first line read.
void GraphLog::setUpFields() {
    fieldsSet_ = true;
    const std::vector<LogColumn>& columns = reader_->columns();
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (isSystemTime(columns[k])) {
            timeColumn_ = static_cast<int>(k);
            break;
        }
    // Order of preference, decided once: an index whose first entry arrives after this doesn't
    // change the base until the next reset().
    timeBase_ = timeColumn_ >= 0         ? GraphTimeBase::SystemTime
                : !index_.empty()        ? GraphTimeBase::ServerClock
                : reader_->delayMs() > 0 ? GraphTimeBase::Delay
                                         : GraphTimeBase::Line;
    for (const LogField& f : logFields(columns, reader_->typed())) {
        const LogColumn& c = columns[static_cast<std::size_t>(f.column)];
        if (c.type == 'C' || f.column == timeColumn_) continue;  // texts and the time axis
        const bool whole = reader_->typed() && f.part < 0 && c.type != 'N' && c.type != 'S' &&
                           !(c.type == 'D' && c.reading == LogColumn::Reading::Bcd);
        fields_.push_back(
            {f.name, f.column, f.part, reader_->typed(), whole, c.scientific, c.precision});
    }
    // One column and one set of levels per field, sized here because takeLine() indexes them by
    // field without checking.
    values_.assign(fields_.size(), {});
    levels_.assign(fields_.size(), {});
    quick_ = reader_->typed();
    // quickDecode() stores only numbers, times and positions, so a single column of type C or '-'
    // sends the whole log through the reader.
    for (const LogColumn& c : columns) quick_ = quick_ && c.type != 'C' && c.type != '-';
    hasTrack_ = trackSourceOf(columns, reader_->typed(), track_);
}

void GraphLog::append(std::string_view bytes) {
    taken_ += bytes.size();
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) {
            // taken_ already counts these bytes, so the next call must start after them, not at
            // the start of the torn line.
            pending_.append(bytes.substr(at));
            return;
        }
        if (pending_.empty()) {
            takeLine(bytes.substr(at, end - at));
        } else {
            pending_.append(bytes.substr(at, end - at));
            takeLine(pending_);
            // Cleared only after takeLine(), whose view points into pending_.
            pending_.clear();
        }
        at = end + 1;
    }
}

void GraphLog::finish() {
    if (pending_.empty()) return;
    // Bytes appended after this start a new line, even if they were the rest of this one.
    const std::string last = std::move(pending_);
    pending_.clear();
    takeLine(last);
}

void GraphLog::takeLine(std::string_view line) {
    // Counted before anything is skipped, so blank and bad lines keep the numbers in step with the
    // file; the time index and the Delay base depend on that.
    ++lineNumber_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return;
    if (!quick_ || !quickDecode(line)) {
        std::string error;
        const FlightLogReader::Line read = reader_->read(line, scratch_, error);
        if (read == FlightLogReader::Line::Empty) return;
        if (read == FlightLogReader::Line::Bad) {
            if (bad_++ == 0) firstBad_ = "line " + std::to_string(lineNumber_) + ": " + error;
            return;
        }
    }
    if (!fieldsSet_) setUpFields();
    double t = lineNumber_;
    if (timeBase_ == GraphTimeBase::SystemTime) {
        const LogValue& v = scratch_[static_cast<std::size_t>(timeColumn_)];
        // Returns before anything is pushed, so a line without a time leaves no column longer than
        // another.
        if (v.kind != LogValue::Kind::Time) {
            if (bad_++ == 0) firstBad_ = "line " + std::to_string(lineNumber_) + ": no System Time";
            return;
        }
        // A clock that goes back by more than 12 hours has passed midnight.
        if (lastClock_ >= 0 && v.number + dayOffset_ < lastClock_ - 43200) dayOffset_ += 86400;
        // After 23:59:50 (86390), a clock of 5 is below 43190, so the offset becomes 86400 and t
        // 86405. A smaller step back is kept as it is and clears inOrder_. lastClock_ includes the
        // offset, so later midnights compare alike.
        t = v.number + dayOffset_;
        lastClock_ = t;
    } else if (timeBase_ == GraphTimeBase::ServerClock) {
        std::int64_t utcMs = 0;
        utcOfLine(lineNumber_, utcMs);
        t = static_cast<double>(utcMs - indexDayMs_) / 1000.0;
    } else if (timeBase_ == GraphTimeBase::Delay) {
        t = (lineNumber_ - 1) * (reader_->delayMs() / 1000.0);
    }
    // Stays false until reset(), and makes nearestSample() scan instead of search.
    if (!times_.empty() && t < times_.back()) inOrder_ = false;
    times_.push_back(t);
    sampleLines_.push_back(lineNumber_);
    ++lines_;
    for (std::size_t f = 0; f < fields_.size(); ++f) {
        const GraphField& field = fields_[f];
        const LogValue& v = scratch_[static_cast<std::size_t>(field.column)];
        double n = kNaN;
        if (v.kind == LogValue::Kind::Position)
            n = field.part >= 0 ? v.coordinate[field.part] : kNaN;
        else if (v.kind != LogValue::Kind::Text)
            n = v.number;
        // NaN is pushed as well, to keep the column aligned with times_.
        values_[f].push_back(n);
        addToLevels(levels_[f], values_[f].size() - 1, n);
    }
    if (hasTrack_) {
        TrackPoint p;
        FlightLogContents::BadLine outside;
        // A line without a usable point adds nothing, so positions_ can be shorter than times_ and
        // each entry carries its own t.
        if (trackPointOf(track_, lineNumber_, scratch_, p, outside))
            positions_.push_back(
                {t, p.latitude, p.longitude, p.hasElevation ? p.elevation * kFeetPerMetre : kNaN});
    }
}

GraphLog::Block GraphLog::summary(std::size_t field, std::size_t from, std::size_t to) const {
    // From both ends inwards, a level at a time: single samples up to the first multiple of
    // kGraphFanout, blocks of the lowest level up to the next multiple of theirs, and so on;
    // what is left between is a run of whole blocks of the highest level reached.
    const std::vector<double>& values = values_[field];
    const std::vector<std::vector<Block>>& levels = levels_[field];
    Block left = kNoBlock, right = kNoBlock;  // right: the numbers from `to` on, in time order
    // Mirror of fold() for walking backwards in time: first is replaced each time and last is set
    // once.
    auto prepend = [&right](const Block& b) {
        if (b.low == kInf) return;
        if (right.low == kInf) right.last = b.last;
        right.first = b.first;
        right.low = std::min(right.low, b.low);
        right.high = std::max(right.high, b.high);
    };
    to = std::min(to, values.size());
    for (; from < to && from % kGraphFanout != 0; ++from)
        if (std::isfinite(values[from]))
            fold(left, {values[from], values[from], values[from], values[from]});
    for (; to > from && to % kGraphFanout != 0;)
        if (--to, std::isfinite(values[to]))
            prepend({values[to], values[to], values[to], values[to]});
    // Then [i, j) in blocks of level L; the divisions are by a constant, so shifts.
    std::size_t i = from / kGraphFanout, j = to / kGraphFanout;
    // For [5, 150): singles 5 to 7 and 144 to 149, level 0 blocks 1 to 7 and 16 to 17, then level
    // 1 block 1 for samples 64 to 127. Since j was rounded down, only complete blocks are read.
    for (std::size_t L = 0; i < j; ++L, i /= kGraphFanout, j /= kGraphFanout) {
        const std::vector<Block>& blocks = levels[L];
        // With no level above to climb to, the whole remaining run is folded here.
        const bool top = L + 1 >= levels.size() || levels[L + 1].empty();
        for (; i < j && (top || i % kGraphFanout != 0); ++i) fold(left, blocks[i]);
        while (j > i && j % kGraphFanout != 0) prepend(blocks[--j]);
    }
    fold(left, right);
    return left;
}

std::size_t GraphLog::nearestSample(double t) const {
    const std::size_t n = times_.size();
    if (n == 0) return 0;
    if (!inOrder_) {
        std::size_t best = 0;
        for (std::size_t k = 1; k < n; ++k)
            if (std::fabs(times_[k] - t) < std::fabs(times_[best] - t)) best = k;
        return best;
    }
    std::size_t lo = 0, hi = n;  // the first time >= t
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (times_[mid] < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == n) return n - 1;
    // On a tie the earlier sample wins, as it does in the scan above.
    if (lo > 0 && t - times_[lo - 1] <= times_[lo] - t) return lo - 1;
    return lo;
}
