// The persistence rule: onset and clear times, the margin band, and a dithering value.
#include "base/persistence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One call of persist() and the change it must return. With both flags false the value is in the
// margin band: back within the limit, but not by the full margin.
struct Step {
    std::uint32_t atMs;
    bool beyond;
    bool clearlyInside;
    PersistenceChange expected;
};

// The steps run in order on one state, so each expectation depends on the steps before it.
struct Case {
    const char* name;
    std::vector<Step> steps;
};

constexpr auto kNone = PersistenceChange::none;
constexpr auto kStart = PersistenceChange::started;
constexpr auto kEnd = PersistenceChange::ended;

// A change comes on the sample that completes the time: beyond from 0, it starts at 1000, not at
// 900. An interruption starts the count again, so 1500 to 2400 is only 900 ms. In the band the
// clear does not count: inside from 5100, it ends at 6100. The wrapped pair lies 512 + 488 = 1000
// ms apart.
TEST(Persistence, StartsAndEndsOnlyAfterHolding) {
    const Case cases[] = {
        {"a blip shorter than the onset starts nothing",
         {{0, true, false, kNone},
          {900, true, false, kNone},
          {1000, false, true, kNone},
          {1500, true, false, kNone},
          {2400, true, false, kNone}}},
        {"held for the onset starts, held back for the clear ends",
         {{0, true, false, kNone},
          {1000, true, false, kStart},
          {1200, false, true, kNone},
          {2100, false, true, kNone},
          {2200, false, true, kEnd}}},
        {"inside the margin band keeps the alert on",
         {{0, true, false, kNone},
          {1000, true, false, kStart},
          {1100, false, false, kNone},
          {5000, false, false, kNone},
          {5100, false, true, kNone},
          {6100, false, true, kEnd}}},
        {"a return beyond the limit restarts the clear",
         {{0, true, false, kNone},
          {1000, true, false, kStart},
          {1100, false, true, kNone},
          {1900, true, false, kNone},
          {2200, false, true, kNone},
          {3100, false, true, kNone},
          {3200, false, true, kEnd}}},
        {"the clock wrapping changes nothing",
         {{0xFFFFFE00u, true, false, kNone}, {0x000001E8u, true, false, kStart}}},
    };
    const PersistenceRule rule{1000, 1000};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each case, as an alert left on would carry over into the next one.
        PersistenceState state;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.atMs);
            EXPECT_EQ(persist(state, rule, s.beyond, s.clearlyInside, s.atMs), s.expected);
        }
    }
}

TEST(Persistence, ADitheringValueGivesOnePairAMinute) {
    // Bank dithering around a 45 degree limit with a 2 degree margin for a minute, sampled every
    // 250 ms, then flown well inside.
    const double limit = 45.0;
    // The bank swings between 44.1 and 47.1 degrees. It crosses the limit again and again but
    // never gets below 45 - 2 = 43, so the alert cannot clear while it dithers.
    const double margin = 2.0;
    PersistenceState state;
    const PersistenceRule rule{1000, 1000};
    int starts = 0;
    int ends = 0;
    // Runs on 10 s after the dithering, as the end needs a full second well inside.
    for (std::uint32_t t = 0; t <= 70000; t += 250) {
        const double bank = t < 60000 ? limit + 1.5 * std::sin(t / 700.0) + 0.6 : limit - 10.0;
        const auto change = persist(state, rule, bank > limit, bank < limit - margin, t);
        // A true comparison adds 1.
        starts += change == PersistenceChange::started;
        ends += change == PersistenceChange::ended;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
}

}  // namespace
