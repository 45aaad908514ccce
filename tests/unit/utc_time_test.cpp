// The UTC times of the server's files: calendar fields from milliseconds since 1970 and their
// text, across days, leap years and the millisecond.
#include "base/utc_time.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/utc_clock.h"

namespace {

TEST(UtcTime, FieldsAndTextOfTimes) {
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1, "1970-01-01T00:00:00.001Z"},
        {86399999, "1970-01-01T23:59:59.999Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},  // a leap day of a 400th year
        {1709251199999, "2024-02-29T23:59:59.999Z"},
        {1798517412345, "2026-12-29T04:10:12.345Z"},
        {4107542400000, "2100-03-01T00:00:00.000Z"},  // 2100 has no 29 February
        {-1, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases) {
        char text[kUtcTextSize];
        utcText(utcTimeOf(c.ms), text);
        EXPECT_EQ(std::string(text), c.text) << c.ms;
    }
}

TEST(UtcTime, TheClockIsTodaysUtc) {
    // Some time after this was written and before the year 2100.
    const std::int64_t now = utc::nowMs();
    EXPECT_GT(now, 1798517412345 - 86400000LL * 365);
    EXPECT_LT(now, 4107542400000);
}

}  // namespace
