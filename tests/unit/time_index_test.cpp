// The time index beside a log: its entries at the first line, a second apart, and at the last
// line when the log closes; lines that did not reach the log; its entries read back.
#include "base/time_index.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

namespace {

constexpr std::int64_t kStart = 1798517412345;  // 2026-12-29T04:10:12.345Z

TEST(TimeIndex, EntriesAtTheFirstLineEachSecondAndTheLastLine) {
    TempDir dir;
    TimeIndex index;
    ASSERT_TRUE(index.open(dir.file("Regflt")));
    // A line every 300 ms, lines 1 to 8.
    for (std::uint32_t line = 1; line <= 8; ++line) index.noteLine(line, kStart + 300 * (line - 1));
    index.noteLine(8, kStart + 3000);  // a line that did not reach the log: no line of its own
    index.close();
    EXPECT_EQ(dir.read("Regflt.time"),
              "1\t2026-12-29T04:10:12.345Z\r\n"
              "5\t2026-12-29T04:10:13.545Z\r\n"
              "8\t2026-12-29T04:10:14.445Z\r\n");
    // Opened again for a new log, it starts anew; a log closed on an entry adds none.
    ASSERT_TRUE(index.open(dir.file("Regflt")));
    index.noteLine(1, kStart);
    index.close();
    index.close();
    EXPECT_EQ(dir.read("Regflt.time"), "1\t2026-12-29T04:10:12.345Z\r\n");
}

TEST(TimeIndex, EntriesReadBackAndDamagedOnesDoNot) {
    std::uint32_t line = 0;
    std::int64_t ms = 0;
    ASSERT_TRUE(readTimeIndexEntry("5\t2026-12-29T04:10:13.545Z\r", line, ms));
    EXPECT_EQ(line, 5u);
    EXPECT_EQ(ms, kStart + 1200);
    ASSERT_TRUE(readTimeIndexEntry("1\t2024-02-29T23:59:59.999Z", line, ms));
    EXPECT_EQ(ms, 1709251199999);
    for (const char* bad : {"", "5", "0\t2026-12-29T04:10:13.545Z", "x\t2026-12-29T04:10:13.545Z",
                            "5\t2026-12-29 04:10:13.545Z", "5\t2026-13-29T04:10:13.545Z",
                            "5\t2026-12-29T04:10:13.545", "99999999999\t2026-12-29T04:10:13.545Z"})
        EXPECT_FALSE(readTimeIndexEntry(bad, line, ms)) << bad;
}

}  // namespace
