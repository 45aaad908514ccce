// A UTC time to the millisecond, its calendar fields from milliseconds since 1970, and its text
// as every file of the server writes it: "2027-01-05T04:10:12.345Z".
#pragma once

#include <cstdint>

struct UtcTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The calendar fields of a time in milliseconds since 1970-01-01 UTC (proleptic Gregorian).
inline UtcTime utcTimeOf(std::int64_t ms) {
    std::int64_t days = ms / 86400000, rest = ms % 86400000;
    if (rest < 0) rest += 86400000, --days;
    // Days to a civil date (Howard Hinnant's algorithm).
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    UtcTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    t.hour = static_cast<int>(rest / 3600000);
    t.minute = static_cast<int>(rest / 60000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

// The 24 characters of "YYYY-MM-DDTHH:MM:SS.mmmZ" and a NUL.
constexpr int kUtcTextSize = 25;
inline void utcText(const UtcTime& t, char (&out)[kUtcTextSize]) {
    auto put = [&out](int at, int v, int digits) {
        unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
        for (int k = digits - 1; k >= 0; --k, u /= 10)
            out[at + k] = static_cast<char>('0' + u % 10);
    };
    put(0, t.year, 4);
    out[4] = '-';
    put(5, t.month, 2);
    out[7] = '-';
    put(8, t.day, 2);
    out[10] = 'T';
    put(11, t.hour, 2);
    out[13] = ':';
    put(14, t.minute, 2);
    out[16] = ':';
    put(17, t.second, 2);
    out[19] = '.';
    put(20, t.millisecond, 3);
    out[23] = 'Z';
    out[24] = '\0';
}
