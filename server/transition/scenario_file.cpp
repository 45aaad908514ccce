// Reading a scenario file: each line's zone, face and action, and a refusal with the line and
// its reason for anything else.
#include "transition/scenario_file.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace {

// The refusal in parseLine spells out "1 to 4" as fixed text, so a change here needs that text
// changed with it.
constexpr int kMaxEngine = 4;

// '\r' counts as a space so that a line ending in "\r\n", split at '\n', loses its '\r' when
// trimmed.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The result is a view into the same characters: nothing is copied, and it lasts only as long as
// the text behind it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Takes `word` and the spaces after it from the front of s.
bool take(std::string_view& s, std::string_view word) {
    // On a mismatch s stays as it was, so the caller can try another word. No space is needed
    // after the word: "zone3" reads like "zone 3". The one space inside "fail engine" must match
    // exactly.
    if (s.substr(0, word.size()) != word) return false;
    s.remove_prefix(word.size());
    s = trimmed(s);
    return true;
}

// Takes a whole number of at most six digits from the front of s.
bool takeNumber(std::string_view& s, int& n) {
    std::size_t k = 0;
    n = 0;
    while (k < s.size() && k < 7 && s[k] >= '0' && s[k] <= '9') n = n * 10 + (s[k++] - '0');
    // The loop takes up to seven digits so that a seventh shows the number is too long: 999999
    // passes, 1234567 is refused, and n cannot overflow. A sign is not a digit, so "-1" stops at k
    // == 0 and no number read is negative.
    if (k == 0 || k == 7) return false;
    s.remove_prefix(k);
    s = trimmed(s);
    return true;
}

// Text that does not fit is cut to size - 1 characters, and the terminator is written in every
// case; size must be at least 1.
void copyText(char* to, std::size_t size, std::string_view from) {
    const std::size_t n = std::min(from.size(), size - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Written out as ranges, so the answer does not depend on the locale. Dots, slashes and colons are
// refused, which keeps a name from holding a path.
bool presetNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '_';
}

// One line; "" when read, else the reason.
std::string parseLine(std::string_view line, const std::vector<ZoneShape>& zones,
                      ScenarioAction& a) {
    const int zoneCount = static_cast<int>(zones.size());
    // Tested before the copy, so that a.line, which later goes to alerts.log and the message
    // boxes, holds the whole line and not a cut one.
    if (line.size() >= kScenarioLineSize)
        return "the line is longer than " + std::to_string(kScenarioLineSize - 1) + " characters";
    copyText(a.line, sizeof a.line, line);
    std::string_view s = line;
    const char* form = "a line is zone N [face F]: ACTION";
    if (!take(s, "zone") || !takeNumber(s, a.zone)) return form;
    if (a.zone < 1 || a.zone > zoneCount)
        return "zone " + std::to_string(a.zone) + " is not one of the zone file's " +
               std::to_string(zoneCount) + (zoneCount == 1 ? " zone" : " zones");
    // Without "face", a.face keeps the value ScenarioAction starts with; runCrossingScenario takes
    // a value below 0 as any face.
    if (take(s, "face")) {
        // The index is valid only because a.zone was checked against zoneCount above. A zone of 4
        // vertices has sides 0 to 3, floor 4 and ceiling 5, so last is 4 + 1 = 5.
        const int last =
            static_cast<int>(zones[static_cast<std::size_t>(a.zone - 1)].vertices.size()) + 1;
        if (!takeNumber(s, a.face) || a.face > last)
            return "zone " + std::to_string(a.zone) + " has faces 0 to " + std::to_string(last);
    }
    if (!take(s, ":")) return form;
    if (take(s, "fail engine")) {
        // s must be empty after the number, so "fail engine 2 now" is refused instead of being
        // read as engine 2.
        if (!takeNumber(s, a.engine) || !s.empty() || a.engine < 1 || a.engine > kMaxEngine)
            return "fail engine takes an engine from 1 to 4";
        a.kind = ScenarioKind::FailEngine;
        return "";
    }
    if (take(s, "alert")) {
        // Three characters are the least that hold any text: "" has two and is refused. A quote
        // inside is refused too, so the first and last characters are the only quotes.
        if (s.size() < 3 || s.front() != '"' || s.back() != '"' ||
            s.substr(1, s.size() - 2).find('"') != std::string_view::npos)
            return "alert takes its text in double quotes: alert \"TEXT\"";
        const std::string_view text = s.substr(1, s.size() - 2);
        if (text.size() >= kScenarioTextSize)
            return "an alert's text is at most " + std::to_string(kScenarioTextSize - 1) +
                   " characters";
        a.kind = ScenarioKind::Alert;
        copyText(a.text, sizeof a.text, text);
        return "";
    }
    if (take(s, "start preset")) {
        // The name names a preset file: nothing in it may lead anywhere else.
        bool good = !s.empty() && s.size() < kScenarioTextSize;
        // All of s is the name, inner spaces included, since nothing can follow it on the line.
        for (char c : s) good = good && presetNameChar(c);
        if (!good) return "a preset's name is letters, digits, spaces, '-' and '_'";
        a.kind = ScenarioKind::StartPreset;
        copyText(a.text, sizeof a.text, s);
        return "";
    }
    // The zone, face and colon have been taken off by now, so the message quotes only the action.
    return "unknown action \"" + std::string(s) +
           "\": fail engine N, alert \"TEXT\" or start preset NAME";
}

}  // namespace

// A dot counts as an extension only after the last slash: "x/class.bin" gives "x/class.scenario",
// while "a.b/class" keeps its folder's dot and gives "a.b/class.scenario".
std::string scenarioPathFor(const std::string& zonePath) {
    const std::size_t slash = zonePath.find_last_of("/\\");
    const std::size_t dot = zonePath.find_last_of('.');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (extension ? zonePath.substr(0, dot) : zonePath) + ".scenario";
}

ScenarioRead parseScenario(std::string_view text, const std::vector<ZoneShape>& zones,
                           const std::string& name) {
    ScenarioRead r;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // With no '\n' left, end is npos and substr gives the rest, so a last line without a line
        // end is still read.
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank and '#' lines are skipped, so the number in an error is the line's
        // place in the file.
        ++number;
        const std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == '#') continue;
        // A new action for each line, so that a face given on one line does not carry over to the
        // next.
        ScenarioAction a;
        const std::string why = parseLine(line, zones, a);
        if (!why.empty()) {
            // All or nothing: one bad line drops the actions read before it, so a refused scenario
            // is never half installed.
            r.actions.clear();
            r.error = name + " line " + std::to_string(number) + ": " + why;
            return r;
        }
        r.actions.push_back(a);
    }
    return r;
}

ScenarioRead readScenarioFile(const std::string& zonePath, const std::vector<ZoneShape>& zones) {
    const std::string path = scenarioPathFor(zonePath);
    // Only the file's name, without its folder, goes into the messages.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string text;
    switch (files::readWholeFile(path, kMaxScenarioBytes, text)) {
        case files::FileRead::Read:
            return parseScenario(text, zones, name);
        case files::FileRead::CannotOpen:
            return {};  // no scenario beside this zone file
        case files::FileRead::TooLarge:
            return {{},
                    name + " is too large: a scenario holds at most " +
                        std::to_string(kMaxScenarioBytes) + " bytes"};
        case files::FileRead::NoMemory:
            return {{}, "Not enough memory to read " + name};
    }
    return {};
}
