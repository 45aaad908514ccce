// The lesson file's reader: statements, manoeuvres, targets and tolerances, every fault refused.
#include "lessons/lesson_file.h"

#include <cstring>
#include <iterator>

#include "base/display_text.h"
#include "recorder/number_reading.h"

namespace {

// Reads a lesson text line by line into a local Lesson and moves it to the caller once the whole
// text is accepted, so a refused file leaves the caller's lesson untouched. The first word of a
// line picks the statement, and a step line goes to a StepReader. That checks the words against
// two tables indexed by manoeuvre: kKinds for what is graded and the default tolerances, kTargets
// for the targets taken and needed. The first fault ends the reading with its line number and a
// reason.
constexpr int kMaxWords = 64;
constexpr double kMaxGraceS = 60;
constexpr int kZoneCount = 128;

// The words are views into the file's text, not copies: the text must outlive them, and their
// addresses still tell where in the line they stood.
struct Words {
    std::string_view word[kMaxWords];
    int count = 0;
};

bool isBlank(char c) {
    // With CR among the blanks, CR LF line ends read the same as LF alone.
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Splits a line, without its comment, at blanks; false when it holds too many words.
bool splitWords(std::string_view line, Words& out) {
    // A # cuts the line wherever it stands, even within a word: "lesson A#1" names the lesson "A".
    const std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    std::size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && isBlank(line[p])) ++p;
        const std::size_t start = p;
        while (p < line.size() && !isBlank(line[p])) ++p;
        // Only blanks were left before the end of the line.
        if (p == start) break;
        // Tested before storing, so 64 words pass and a 65th refuses the line.
        if (out.count == kMaxWords) return false;
        out.word[out.count++] = line.substr(start, p - start);
    }
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A plain decimal number, the whole word: an optional sign, digits and an optional fraction.
bool readDecimal(std::string_view word, double& value) {
    std::size_t p = 0, digits = 0;
    if (p < word.size() && (word[p] == '+' || word[p] == '-')) ++p;
    while (p < word.size() && isDigit(word[p])) ++p, ++digits;
    if (p < word.size() && word[p] == '.') {
        ++p;
        while (p < word.size() && isDigit(word[p])) ++p, ++digits;
    }
    // The digit count refuses "-" and ".", while "5." and ".5" pass. The position test refuses
    // anything left over, as in "10ft" or "1e3".
    if (digits == 0 || p != word.size() || word.size() > 30) return false;
    value = readDecimalNumber(std::string(word));
    return true;
}

bool readWhole(std::string_view word, int& value) {
    // Nine digits give at most 999999999, which an int holds, so the conversion cannot overflow. A
    // sign is refused as well, being no digit.
    if (word.empty() || word.size() > 9) return false;
    for (char c : word)
        if (!isDigit(c)) return false;
    value = readWholeNumber(std::string(word));
    return true;
}

std::string quoted(std::string_view word) {
    std::string text(1, '"');
    text.append(word);
    text.push_back('"');
    return text;
}

// The parameters each manoeuvre grades, in the sheet's order, with their default tolerances.
struct GradedDefault {
    LessonParameter parameter;
    Tolerance tolerance;
};
struct ManoeuvreKind {
    // LessonStep::graded has room for six too, and read() copies from here into it: a longer list
    // needs both enlarged.
    GradedDefault graded[6];
    int count;
};

constexpr Tolerance both(double t) {
    return {t, t};
}
constexpr Tolerance atMost(double t) {
    return {t, kNoLimit};
}

using P = LessonParameter;
// Indexed by Manoeuvre, so the rows follow the enum's order. A tolerance is written {above,
// below}: approach's {10, 5} around a vref of 65 allows 60 to 75 kt. An empty {} leaves both sides
// at kNoLimit.
const ManoeuvreKind kKinds[kManoeuvreCount] = {
    // hold
    {{{P::altitude, both(100)}, {P::heading, both(10)}, {P::speed, both(10)}}, 3},
    // steep-turn
    {{{P::bank, both(5)}, {P::altitude, both(100)}, {P::speed, both(10)}, {P::rollOut, both(10)}},
     4},
    // slow-flight: any speed under the target is outside; a stall warning may last 1 s
    {{{P::altitude, both(100)}, {P::speed, {10, 0}}, {P::heading, both(10)}, {P::stall, atMost(1)}},
     4},
    // climb, descend
    {{{P::speed, both(10)}, {P::levelOff, both(100)}}, 2},
    {{{P::speed, both(10)}, {P::levelOff, both(100)}}, 2},
    // approach: Vref -5/+10
    {{{P::sink, atMost(1000)}, {P::bank, atMost(30)}, {P::speed, {10, 5}}}, 3},
    // zones: no zone of the list left out
    {{{P::zones, atMost(0)}}, 1},
    // landing: the touchdown's; its speed is given, not graded
    {{{P::sink, atMost(600)}, {P::bank, atMost(5)}, {P::g, atMost(2.0)}, {P::speed, {}}}, 4},
};

int findManoeuvre(std::string_view word) {
    for (int k = 0; k < kManoeuvreCount; ++k)
        if (word == kManoeuvreNames[k]) return k;
    return -1;
}

// "altitude-tolerance", "speed-above", "sink-below": the parameter and which sides it sets
// (1 above, 2 below, 3 both); -1 when the word is no tolerance key.
int toleranceKey(std::string_view word, int& sides) {
    static const struct {
        const char* suffix;
        int sides;
    } kSuffixes[] = {{"-tolerance", 3}, {"-above", 1}, {"-below", 2}};
    for (const auto& s : kSuffixes) {
        const std::size_t n = std::strlen(s.suffix);
        // A bare suffix such as "-above" names no parameter and is passed over. "sink-below"
        // leaves "sink", so the result is 4 with sides 2.
        if (word.size() <= n || word.substr(word.size() - n) != s.suffix) continue;
        const std::string_view name = word.substr(0, word.size() - n);
        for (int p = 0; p < kParameterCount; ++p)
            if (name == kParameterNames[p]) {
                sides = s.sides;
                return p;
            }
    }
    return -1;
}

// The targets a manoeuvre takes (a bit per word of kTargetWords), and which it needs.
enum Target : unsigned {
    kAltitude = 1,
    kHeading = 2,
    kSpeed = 4,
    kTime = 8,
    kBank = 16,
    kSide = 32,
    kTo = 64,
    kAt = 128,
    kVref = 256,
};
// Entry k belongs to bit 1 << k of Target, so the two lists must keep one order: "to" is entry 6
// and kTo is 64.
const char* const kTargetWords[] = {"altitude", "heading", "speed", "time", "bank",
                                    "side",     "to",      "at",    "vref"};

struct TargetRule {
    unsigned takes;
    unsigned needs;
};
// Indexed by Manoeuvre. A bit in needs must be in takes as well, or no line could satisfy the
// rule. The zones row is not consulted, since read() leaves for readZones first; landing takes
// tolerance keys alone.
const TargetRule kTargets[kManoeuvreCount] = {
    {kAltitude | kHeading | kSpeed | kTime, kAltitude | kHeading | kSpeed | kTime},
    {kBank | kSide | kAltitude | kSpeed, 0},
    {kSpeed | kTime | kAltitude | kHeading, kSpeed | kTime},
    {kTo | kAt, kTo | kAt},
    {kTo | kAt, kTo | kAt},
    {kVref, kVref},
    {0, 0},
    {0, 0},
};

// Reads one step line, whose word 0 is "step", into a freshly made LessonStep. It holds references
// to the words, the step and the reason, so it must not outlive them. After a failure the step may
// be partly filled, and the caller discards it.
class StepReader {
  public:
    StepReader(const Words& words, int line, LessonStep& step, std::string& reason)
        : w_(words), step_(step), reason_(reason) {
        step_.line = line;
    }

    // Loads the manoeuvre's default tolerances first and then takes the remaining words as pairs
    // of key and value, so a tolerance in the line replaces its default. Each key is tried as a
    // tolerance before it is looked up as a target.
    bool read() {
        if (w_.count < 2) return fail("step needs a manoeuvre");
        const int m = findManoeuvre(w_.word[1]);
        if (m < 0) return fail("unknown manoeuvre " + quoted(w_.word[1]));
        step_.manoeuvre = static_cast<Manoeuvre>(m);
        const ManoeuvreKind& kind = kKinds[m];
        for (int k = 0; k < kind.count; ++k) {
            step_.graded[k] = kind.graded[k].parameter;
            step_.tolerance[static_cast<int>(kind.graded[k].parameter)] = kind.graded[k].tolerance;
        }
        step_.gradedCount = kind.count;
        int at = 2;
        // A zones step is a bare list and not pairs, so it takes no tolerance keys and keeps the
        // default of 0 skipped zones.
        if (step_.manoeuvre == Manoeuvre::zones) return readZones(at);
        unsigned given = 0, tolerancesGiven = 0;
        while (at < w_.count) {
            const std::string_view key = w_.word[at];
            if (at + 1 >= w_.count) return fail(quoted(key) + " needs a value");
            const std::string_view value = w_.word[at + 1];
            at += 2;
            int sides = 0;
            if (const int p = toleranceKey(key, sides); p >= 0) {
                if (!grades(static_cast<LessonParameter>(p)))
                    return fail(std::string(kManoeuvreNames[m]) + " does not grade " +
                                kParameterNames[p]);
                // Two bits per parameter, one for each side, so "sink-above" and "sink-below" may
                // both be given. After "sink-tolerance" (3 << 8 = 768), "sink-above" (1 << 8 =
                // 256) overlaps and is refused as given twice.
                const unsigned bits = static_cast<unsigned>(sides) << (2 * p);
                if ((tolerancesGiven & bits) != 0) return fail(quoted(key) + " given twice");
                tolerancesGiven |= bits;
                double v = 0;
                if (!readDecimal(value, v) || v < 0)
                    return fail(quoted(key) + " needs a number of 0 or more, not " + quoted(value));
                Tolerance& t = step_.tolerance[p];
                if ((sides & 1) != 0) t.above = v;
                if ((sides & 2) != 0) t.below = v;
                continue;
            }
            int target = -1;
            for (int k = 0; k < static_cast<int>(std::size(kTargetWords)); ++k)
                if (key == kTargetWords[k]) target = k;
            // The test for -1 comes first, because a shift by a negative count is undefined. A
            // target word that belongs to other manoeuvres gets the same message as an unknown
            // one.
            if (target < 0 || (kTargets[m].takes & (1u << target)) == 0)
                return fail("unknown word " + quoted(key) + " for " + kManoeuvreNames[m]);
            if ((given & (1u << target)) != 0) return fail(quoted(key) + " given twice");
            given |= 1u << target;
            if (!readTarget(1u << target, key, value)) return false;
        }
        // For "step descend to 2000" this is (64 | 128) & ~64 = 128, bit 7, and the reason reads
        // "descend needs at". When several are missing, the lowest bit is named.
        const unsigned missing = kTargets[m].needs & ~given;
        for (int k = 0; k < static_cast<int>(std::size(kTargetWords)); ++k)
            if ((missing & (1u << k)) != 0)
                return fail(std::string(kManoeuvreNames[m]) + " needs " + kTargetWords[k]);
        return true;
    }

  private:
    bool fail(const std::string& why) {
        reason_ = why;
        return false;
    }

    bool grades(LessonParameter p) const {
        // Works on the list that read() has just copied from kKinds, so it must not be called
        // before that.
        for (int k = 0; k < step_.gradedCount; ++k)
            if (step_.graded[k] == p) return true;
        return false;
    }

    bool readTarget(unsigned target, std::string_view key, std::string_view value) {
        // The one target whose value is a word, so it is settled before the value is read as a
        // number.
        if (target == kSide) {
            if (value == "left") {
                step_.side = TurnSide::left;
            } else if (value == "right") {
                step_.side = TurnSide::right;
            } else {
                return fail("side is left or right, not " + quoted(value));
            }
            return true;
        }
        double v = 0;
        if (!readDecimal(value, v))
            return fail(quoted(key) + " needs a number, not " + quoted(value));
        switch (target) {
            case kAltitude:
            // "to" shares the altitude field with "altitude", as "at" and "vref" share the speed
            // field below: which meaning applies follows from the step's manoeuvre.
            case kTo:
                if (v < -2000 || v > 100000) return fail(quoted(key) + " out of range");
                step_.hasAltitude = true;
                step_.altitudeFt = v;
                break;
            case kHeading:
                // Both 0 and 360 are accepted, and the value is kept as written.
                if (v < 0 || v > 360) return fail("heading is 0 to 360");
                step_.hasHeading = true;
                step_.headingDeg = v;
                break;
            case kSpeed:
            case kAt:
            case kVref:
                if (v <= 0 || v > 1000) return fail(quoted(key) + " is a speed above 0 kt");
                step_.hasSpeed = true;
                step_.speedKt = v;
                break;
            case kTime:
                if (v <= 0 || v > 86400) return fail("time is a number of seconds above 0");
                step_.timeS = v;
                break;
            case kBank:
                // Both ends are excluded: 30 and 90 themselves are refused.
                if (v <= 30 || v >= 90) return fail("bank is above 30 and below 90");
                step_.bankDeg = v;
                break;
            default:
                break;
        }
        return true;
    }

    bool readZones(int at) {
        // The word "order" may be left out; the zones are kept in the order written either way.
        if (at < w_.count && w_.word[at] == "order") ++at;
        for (; at < w_.count; ++at) {
            // Numbered as the Transition window shows them, from 1; kept as the crossing records
            // number them, from 0.
            int zone = 0;
            if (!readWhole(w_.word[at], zone) || zone < 1 || zone > kZoneCount)
                return fail("a zone is a number from 1 to 128, not " + quoted(w_.word[at]));
            for (int z : step_.zones)
                if (z == zone - 1)
                    return fail("zone " + formatNumber("%d", zone) + " listed twice");
            // Zone 1 of the file is kept as 0 and zone 128 as 127.
            step_.zones.push_back(zone - 1);
        }
        if (step_.zones.empty()) return fail("zones needs the zones to cross");
        return true;
    }

    const Words& w_;
    LessonStep& step_;
    std::string& reason_;
};

}  // namespace

// Statements may come in any sequence. Only a step is required: without a "lesson" line the name
// stays empty, and without "grace" the default of 2000 ms stands.
bool readLessonFile(std::string_view text, Lesson& lesson, LessonFileError& error) {
    Lesson read;
    bool named = false, graced = false;
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // For a last line without a line feed this goes one past the size, which ends the loop.
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows, from 1.
        ++number;
        auto fail = [&](const std::string& why) {
            error = {number, why};
            return false;
        };
        // Plain text holds no zero bytes, but English text saved as UTF-16 does and is refused
        // here.
        for (char c : line)
            if (c == 0) return fail("not a text line");
        Words words;
        if (!splitWords(line, words)) return fail("too many words");
        if (words.count == 0) continue;
        const std::string_view statement = words.word[0];
        if (statement == "lesson") {
            if (named) return fail("lesson named twice");
            if (words.count < 2) return fail("lesson needs a name");
            named = true;
            // The name is the rest of the line as written, its own blanks kept.
            const char* first = words.word[1].data();
            // First and last word point into the same line, so the span between them takes in the
            // blanks that splitWords passed over.
            const char* last =
                words.word[words.count - 1].data() + words.word[words.count - 1].size();
            read.name.assign(first, static_cast<std::size_t>(last - first));
        } else if (statement == "grace") {
            if (graced) return fail("grace given twice");
            double s = 0;
            if (words.count != 2 || !readDecimal(words.word[1], s) || s < 0 || s > kMaxGraceS)
                return fail("grace is a number of seconds from 0 to 60");
            graced = true;
            // Rounded to the nearest millisecond: 1.5 s gives 1500. The limit of 60 s keeps the
            // result at 60000 or less.
            read.graceMs = static_cast<std::uint32_t>(s * 1000 + 0.5);
        } else if (statement == "step") {
            LessonStep step;
            std::string reason;
            if (!StepReader(words, number, step, reason).read()) return fail(reason);
            read.steps.push_back(std::move(step));
        } else {
            return fail("unknown statement " + quoted(statement));
        }
    }
    if (read.steps.empty()) {
        error = {0, "the lesson has no step"};
        return false;
    }
    lesson = std::move(read);
    return true;
}
