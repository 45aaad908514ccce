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

// A track fed the "navi" bodies themselves copies out exactly what one fed their fixes does: the
// latest fix, converted when copied, and the trail; a fix given after a body replaces it.
TEST(RadarTrack, NaviBodiesGiveTheFixesTheirConversionsGive) {
    RadarTrack fromBodies;
    RadarTrack fromFixes;
    TrackCopy a;
    TrackCopy b;
    auto same = [&](std::int64_t now) {
        fromBodies.copyTo(a, now);
        fromFixes.copyTo(b, now);
        ASSERT_TRUE(a.hasFix);
        EXPECT_EQ(a.fix.latitudeDeg, b.fix.latitudeDeg);
        EXPECT_EQ(a.fix.longitudeDeg, b.fix.longitudeDeg);
        EXPECT_EQ(a.fix.altitudeFt, b.fix.altitudeFt);
        EXPECT_EQ(a.fix.headingDeg, b.fix.headingDeg);
        EXPECT_EQ(a.fix.groundSpeedKt, b.fix.groundSpeedKt);
        EXPECT_EQ(a.fix.timeMs, b.fix.timeMs);
        ASSERT_EQ(a.trailCount, b.trailCount);
        for (int k = 0; k < a.trailCount; ++k) {
            EXPECT_EQ(a.trail[k].latitudeDeg, b.trail[k].latitudeDeg) << k;
            EXPECT_EQ(a.trail[k].longitudeDeg, b.trail[k].longitudeDeg) << k;
            EXPECT_EQ(a.trail[k].timeMs, b.trail[k].timeMs) << k;
        }
    };
    for (std::int64_t t = 0; t <= 30000; t += 250) {
        const double k = static_cast<double>(t) / 1000;
        const auto body =
            naviBody(45.6 + k / 700, 8.7 - k / 900, 1500 + k, 90 + k / 3, 30 + k / 7, -40 + k / 11);
        fromBodies.addNavi(body.data(), t);
        fromFixes.add(radarFix(body.data(), t));
    }
    same(30000);
    EXPECT_EQ(a.trailCount, 31);
    EXPECT_GT(a.fix.groundSpeedKt, 0);
    fromBodies.add(fixAt(47, 30500));
    fromFixes.add(fixAt(47, 30500));
    same(31000);
    EXPECT_EQ(a.fix.latitudeDeg, 47);
}

}  // namespace
