// The Radar's scope: projection, ring step, fit, zoom and pan, and hit testing.
#include "radar/radar_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Pins down the arithmetic between places on the earth and pixels on the Radar. planOffset and
// offsetPoint turn positions into nautical miles east and north of a centre and back; RadarScope
// adds a viewport and a scale, and maps both ways with toScreen and toGeo. A test that needs a
// scope builds its own and sets the viewport first, because the expected pixels are measured from
// the middle of 600 by 400. ringStepNm and hitSymbol hold no state and are tested on plain
// numbers.
constexpr double kPi = 3.14159265358979323846;

TEST(RadarScope, ProjectsNorthUpInNauticalMiles) {
    struct Case {
        const char* what;
        GeoPoint centre, p;
        double eastNm, northNm;
    };
    // A minute of longitude is one mile only on the equator; elsewhere it shrinks with the cosine
    // of the latitude, a factor the northward cases do not have.
    const double lon45 = 0.001 * 60 * std::cos(45 * kPi / 180);  // 0.0424 nm
    const Case cases[] = {
        {"one minute north", {45, 8}, {45 + 1.0 / 60, 8}, 0, 1},
        {"one minute south", {45, 8}, {45 - 1.0 / 60, 8}, 0, -1},
        {"a minute of longitude on the equator", {0, 8}, {0, 8 + 1.0 / 60}, 1, 0},
        {"0.001 degree of longitude at 45 N", {45, 8}, {45, 8.001}, lon45, 0},
        {"west across the antimeridian", {0, -179.99}, {0, 179.99}, -1.2, 0},
        {"east across the antimeridian", {0, 179.99}, {0, -179.99}, 1.2, 0},
    };
    for (const Case& c : cases) {
        const PlanOffset d = planOffset(c.centre, c.p);
        EXPECT_NEAR(d.eastNm, c.eastNm, 1e-6) << c.what;
        EXPECT_NEAR(d.northNm, c.northNm, 1e-6) << c.what;
        const GeoPoint back = offsetPoint(c.centre, d);
        EXPECT_NEAR(back.latitudeDeg, c.p.latitudeDeg, 1e-9) << c.what;
        // The way back may give the same meridian a full turn off, such as -180.01 for 179.99, so
        // the difference is taken modulo 360 before it is compared with zero.
        EXPECT_NEAR(std::remainder(back.longitudeDeg - c.p.longitudeDeg, 360.0), 0, 1e-9) << c.what;
    }
}

TEST(RadarScope, OneNauticalMileNorthIsOneRingUp) {
    RadarScope scope;
    scope.setViewport(600, 400);
    scope.centreOn({45, 8});
    const double ring = ringStepNm(scope.pxPerNm()) * scope.pxPerNm();
    ASSERT_EQ(ringStepNm(scope.pxPerNm()), 1.0);  // the default scale rings every mile
    const ScreenPoint north = scope.toScreen({45 + 1.0 / 60, 8});
    EXPECT_DOUBLE_EQ(north.x, 300);
    EXPECT_NEAR(north.y, 200 - ring, 1e-9);
    const ScreenPoint east = scope.toScreen({45, 8.001});
    EXPECT_NEAR(east.x - 300, 0.001 * 60 * std::cos(45 * kPi / 180) * scope.pxPerNm(), 1e-9);
    EXPECT_NEAR(east.y, 200, 1e-9);
    // And back from the screen.
    const GeoPoint g = scope.toGeo(north);
    EXPECT_NEAR(g.latitudeDeg, 45 + 1.0 / 60, 1e-12);
    EXPECT_NEAR(g.longitudeDeg, 8, 1e-12);
}

// At 60 px per mile a 1 nm step is just wide enough; at 59 it would be one pixel short, so the
// step becomes 2. At 29, 2 nm gives 58 px and 5 is taken.
TEST(RadarScope, RingStepIsTheSmallestRoundStepAtLeastSixtyPixelsApart) {
    const struct {
        double pxPerNm, step;
    } cases[] = {{60, 1},  {61, 1},    {59, 2},      {30, 2},      {29, 5},      {12, 5},
                 {11, 10}, {600, 0.1}, {6000, 0.01}, {0.05, 2000}, {0.01, 10000}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ringStepNm(c.pxPerNm), c.step) << c.pxPerNm;
}

TEST(RadarScope, FitShowsEveryoneWithTheMarginToSpare) {
    RadarScope scope;
    scope.setViewport(600, 400);
    const GeoPoint points[] = {{45.00, 8.00}, {45.10, 8.05}, {44.95, 8.30}};
    // The points span 0.15 degree north to south, 9 nm, and about 12.7 nm east to west. In this
    // wide viewport the width sets the scale.
    scope.fit(points, 3);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const GeoPoint& p : points) {
        const ScreenPoint s = scope.toScreen(p);
        minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
    }
    EXPECT_GE(minX, kFitMarginXPx - 1e-6);
    EXPECT_LE(maxX, 600 - kFitMarginXPx + 1e-6);
    EXPECT_GE(minY, kFitMarginYPx - 1e-6);
    EXPECT_LE(maxY, 400 - kFitMarginYPx + 1e-6);
    // Tight along the tighter side: the east-west extent of 12.7 nm fills the usable width.
    EXPECT_NEAR(maxX - minX, 600 - 2 * kFitMarginXPx, 1e-6);
    EXPECT_NEAR((minX + maxX) / 2, 300, 1e-6);  // centred
    EXPECT_NEAR((minY + maxY) / 2, 200, 1e-6);
}

TEST(RadarScope, FitOfOneSpotTakesTheDefaultScaleAndNoPointsChangeNothing) {
    RadarScope scope;
    scope.setViewport(600, 400);
    // The scale is first moved off its default, so that an empty fit that reset it would show, and
    // so would a fit of one spot that left it alone.
    scope.zoom(4, {300, 200});
    scope.fit(nullptr, 0);
    EXPECT_DOUBLE_EQ(scope.pxPerNm(), 4 * kDefaultPxPerNm);
    const GeoPoint same[] = {{45, 8}, {45, 8}};
    scope.fit(same, 2);
    EXPECT_DOUBLE_EQ(scope.pxPerNm(), kDefaultPxPerNm);
    EXPECT_NEAR(scope.centre().latitudeDeg, 45, 1e-12);
    EXPECT_NEAR(scope.centre().longitudeDeg, 8, 1e-12);
}

TEST(RadarScope, ZoomKeepsThePlaceUnderTheMouseAndPanFollowsIt) {
    RadarScope scope;
    scope.setViewport(600, 400);
    scope.centreOn({45, 8});
    const ScreenPoint mouse{450, 120};
    // The place must be read before the zoom, while the old scale still says what lies under the
    // mouse.
    const GeoPoint held = scope.toGeo(mouse);
    scope.zoom(kZoomStep, mouse);
    EXPECT_DOUBLE_EQ(scope.pxPerNm(), kDefaultPxPerNm * kZoomStep);
    const ScreenPoint after = scope.toScreen(held);
    EXPECT_NEAR(after.x, mouse.x, 0.5);
    EXPECT_NEAR(after.y, mouse.y, 0.5);

    const GeoPoint p{45.02, 8.01};
    const ScreenPoint before = scope.toScreen(p);
    scope.pan(40, -25);
    const ScreenPoint moved = scope.toScreen(p);
    EXPECT_NEAR(moved.x, before.x + 40, 0.5);
    EXPECT_NEAR(moved.y, before.y - 25, 0.5);

    for (int k = 0; k < 200; ++k) scope.zoom(kZoomStep, mouse);
    EXPECT_DOUBLE_EQ(scope.pxPerNm(), kMaxPxPerNm);
    // Zooming out starts from the upper limit and has to cross the whole range, so it gets more
    // steps than zooming in. Steps past a limit leave the scale exactly on it.
    for (int k = 0; k < 400; ++k) scope.zoom(1 / kZoomStep, mouse);
    EXPECT_DOUBLE_EQ(scope.pxPerNm(), kMinPxPerNm);
}

TEST(RadarScope, HitPicksTheNearestSymbolWithinReach) {
    const ScreenPoint symbols[] = {{100, 100}, {110, 100}, {300, 300}};
    EXPECT_EQ(hitSymbol(symbols, 3, {103, 101}), 0);
    EXPECT_EQ(hitSymbol(symbols, 3, {107, 100}), 1);
    // The reach includes its own edge: a symbol exactly kHitRadiusPx away is hit, one pixel more
    // gives -1.
    EXPECT_EQ(hitSymbol(symbols, 3, {300, 300 + kHitRadiusPx}), 2);
    EXPECT_EQ(hitSymbol(symbols, 3, {300, 300 + kHitRadiusPx + 1}), -1);
    EXPECT_EQ(hitSymbol(symbols, 0, {100, 100}), -1);
}

}  // namespace
