// The alerts log's fields, three spaces between them: the time first, then the call-sign, the
// alert, "start" or "end", and the value: read from both ends, so that an alert's name may hold a
// space ("no data", "engine 1").
#include "alert_line.h"

#include <charconv>
#include <vector>

namespace {

bool digits(std::string_view s, std::size_t at, std::size_t count) {
    if (at + count > s.size()) return false;
    for (std::size_t k = at; k < at + count; ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    return true;
}

int twoDigits(std::string_view s, std::size_t at) {
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// "yyyy-mm-dd hh:mm:ss" in the server's local time, or "yyyy-mm-ddThh:mm:ss[.fff]Z" in UTC.
bool isTime(std::string_view t) {
    if (t.size() < 19 || !digits(t, 0, 4) || t[4] != '-' || !digits(t, 5, 2) || t[7] != '-' ||
        !digits(t, 8, 2) || !digits(t, 11, 2) || t[13] != ':' || !digits(t, 14, 2) ||
        t[16] != ':' || !digits(t, 17, 2))
        return false;
    const int month = twoDigits(t, 5), day = twoDigits(t, 8);
    if (month < 1 || month > 12 || day < 1 || day > 31 || twoDigits(t, 11) > 23 ||
        twoDigits(t, 14) > 59 || twoDigits(t, 17) > 60)
        return false;
    if (t[10] == ' ') return t.size() == 19;
    if (t[10] != 'T' || t.back() != 'Z') return false;
    std::string_view rest = t.substr(19, t.size() - 20);
    if (rest.empty()) return true;
    return rest.size() >= 2 && rest[0] == '.' && digits(rest, 1, rest.size() - 1);
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find("   ", start);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 3;
    }
}

}  // namespace

bool parseAlertLine(std::string_view line, AlertLine& out, std::string& error) {
    out = AlertLine();
    const std::vector<std::string_view> f = fieldsOf(line);
    if (!isTime(f[0])) {
        error = "not a time: \"" + std::string(f[0]) + "\"";
        return false;
    }
    out.time = std::string(f[0]);
    if (f.size() >= 4 && f[2] == "scenario") {
        out.scenario = true;
        return true;
    }
    std::size_t last = f.size() - 1;
    // The end of an alert still on when its user quit or the server stopped names why.
    if (f.size() >= 5 && f[last - 1] == "end" && (f[last] == "quit" || f[last] == "server stopped"))
        --last;
    else if (f.size() >= 5 && f[last] != "start" && f[last] != "end") {
        // "47.50 kt": the value, a space, its unit.
        const std::string_view v = f[last];
        const std::size_t space = v.find(' ');
        const std::string_view number = v.substr(0, space);
        const auto [end, ec] =
            std::from_chars(number.data(), number.data() + number.size(), out.value);
        if (space == std::string_view::npos || ec != std::errc() ||
            end != number.data() + number.size() || space + 1 == v.size()) {
            error = "not a value and its unit: \"" + std::string(v) + "\"";
            return false;
        }
        out.hasValue = true;
        out.unit = std::string(v.substr(space + 1));
        --last;
    }
    if (f.size() < 4 || (f[last] != "start" && f[last] != "end")) {
        error = "no \"start\" or \"end\" after the call-sign and the alert";
        return false;
    }
    out.start = f[last] == "start";
    const std::size_t kind = last - 1;
    if (kind < 2 || f[kind].empty()) {
        error = "no call-sign and alert before \"" + std::string(f[last]) + "\"";
        return false;
    }
    out.kind = std::string(f[kind]);
    // A call-sign holding three spaces in a row is whole again.
    for (std::size_t k = 1; k < kind; ++k) {
        if (k > 1) out.callSign += "   ";
        out.callSign += f[k];
    }
    return true;
}
