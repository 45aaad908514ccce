// The Radar's track of a user: the fix taken from a "navi" body, the trail and its staleness.
#include "shell/slots/radar_track.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "radar_test_support.h"

namespace {

TEST(RadarTrack, FixTakesTheNavigationViewsConversions) {
    const auto body = naviBody(45.63, 8.723, 1768, 270, 30, 40);  // 50 ft/s over the ground
    const RadarFix f = radarFix(body.data(), 1234);
    EXPECT_NEAR(f.latitudeDeg, 45.63, 1e-9);
    EXPECT_NEAR(f.longitudeDeg, 8.723, 1e-9);
    EXPECT_NEAR(f.altitudeFt, 1768, 1e-9);
    EXPECT_DOUBLE_EQ(f.headingDeg, 270);
    EXPECT_NEAR(f.groundSpeedKt, 50 * 0.3048 * 3600 / 1852, 1e-9);
    EXPECT_EQ(f.timeMs, 1234);
}

TEST(RadarTrack, TrailKeepsOnePointASecondForTenMinutes) {
    RadarTrack track;
    TrackCopy copy;
    // Four fixes a second for eleven minutes.
    for (std::int64_t t = 0; t <= 660000; t += 250) track.add(fixAt(t / 1e6, t));
    track.copyTo(copy, 660000);
    ASSERT_TRUE(copy.hasFix);
    EXPECT_EQ(copy.fix.timeMs, 660000);
    EXPECT_EQ(copy.trailCount, 601);
    EXPECT_EQ(copy.trail[0].timeMs, 60000);
    EXPECT_EQ(copy.trail[600].timeMs, 660000);
    for (int k = 1; k < copy.trailCount; ++k)
        ASSERT_EQ(copy.trail[k].timeMs - copy.trail[k - 1].timeMs, 1000) << k;

    // No more fixes: the copy drops what has grown older than ten minutes.
    track.copyTo(copy, 660000 + 300000);
    EXPECT_EQ(copy.trailCount, 301);
    EXPECT_EQ(copy.trail[0].timeMs, 360000);
    track.copyTo(copy, 660000 + 600001);
    EXPECT_EQ(copy.trailCount, 0);
    EXPECT_TRUE(copy.hasFix);  // the last position stays, drawn stale
}

TEST(RadarTrack, AGapEmptiesTheTrailUpToTheNewFix) {
    RadarTrack track;
    TrackCopy copy;
    for (std::int64_t t = 0; t <= 10000; t += 1000) track.add(fixAt(1, t));
    track.add(fixAt(2, 900000));
    track.copyTo(copy, 900000);
    ASSERT_EQ(copy.trailCount, 1);
    EXPECT_EQ(copy.trail[0].latitudeDeg, 2);
}

}  // namespace
