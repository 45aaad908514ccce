// withinAccessLimits: the buffer is compared as B + 1 bytes, the rate as announced.
#include "shell/slots/access_limits.h"

#include <gtest/gtest.h>

#include <climits>

TEST(AccessLimits, AdmitsAndRefusesAtTheEdges) {
    const struct {
        std::int32_t minBufferKB, maxBufferKB, minRate, maxRate;
        std::int32_t buffer, rate;
        bool admitted;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, true},
        {0, 0, 0, 0, -7, INT32_MIN, true},
        {100, 0, 0, 0, 102399, 0, true},  // 102399 + 1 = 100 KB
        {100, 0, 0, 0, 102398, 0, false},
        {0, 100, 0, 0, 102399, 0, true},
        {0, 100, 0, 0, 102400, 0, false},
        {0, 0, 0, 5000, 0, 5000, true},
        {0, 0, 0, 5000, 0, 5001, false},
        {0, 0, 5000, 0, 0, 5000, true},
        {0, 0, 5000, 0, 0, 4999, false},
        // 32-bit wrap: INT32_MAX + 1 is negative, so it fails a minimum and passes a maximum.
        {1, 0, 0, 0, INT32_MAX, 0, false},
        {0, 1, 0, 0, INT32_MAX, 0, true},
        // Negative limits are taken as they are.
        {-1, 0, 0, 0, -1025, 0, true},
        {-1, 0, 0, 0, -1026, 0, false},
        {0, 0, -10, 0, 0, -11, false},
    };
    for (const auto& c : cases) {
        AccessLimits limits;
        limits.minBufferKB = c.minBufferKB;
        limits.maxBufferKB = c.maxBufferKB;
        limits.minRate = c.minRate;
        limits.maxRate = c.maxRate;
        EXPECT_EQ(withinAccessLimits(limits, c.buffer, c.rate), c.admitted)
            << c.minBufferKB << ' ' << c.maxBufferKB << ' ' << c.minRate << ' ' << c.maxRate
            << " buffer " << c.buffer << " rate " << c.rate;
    }
}
