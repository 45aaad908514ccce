// The Radar's core: projection, ring step, fit, zoom and pan, hit testing, the track's trail and
// staleness, and the picture and clicks of the Radar window through a fake window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/little_endian.h"
#include "fake_radar.h"
#include "intake/snapshots.h"
#include "platform/threads.h"
#include "radar/radar_scope.h"
#include "radar/radar_view.h"
#include "resource.h"
#include "shell/slots/radar_track.h"
#include "shell/slots/server_state.h"

namespace {

// Tests the Radar from its geometry up to its window. naviBody builds a raw body, radarFix
// converts it, a RadarTrack keeps the latest fix and a thinned trail, and RadarView::paint turns
// the tracks of the users into marks, trails and rings. The window tests share a fixture whose
// ServerState is written by the test and read by the view, and a clock that moves only when a test
// moves it. Users are set up before their positions, and a picture is checked after the paint that
// made it.
constexpr double kPi = 3.14159265358979323846;

// ---- projection and scale ---------------------------------------------------------------------

TEST(RadarScope, ProjectsNorthUpInNauticalMiles) {
    struct Case {
        const char* what;
        GeoPoint centre, p;
        double eastNm, northNm;
    };
    const double lon45 = 0.001 * 60 * std::cos(45 * kPi / 180);  // 0.0424 nm
    const Case cases[] = {
        {"one minute north", {45, 8}, {45 + 1.0 / 60, 8}, 0, 1},
        {"one minute south", {45, 8}, {45 - 1.0 / 60, 8}, 0, -1},
        {"a minute of longitude on the equator", {0, 8}, {0, 8 + 1.0 / 60}, 1, 0},
        {"0.001 degree of longitude at 45 N", {45, 8}, {45, 8.001}, lon45, 0},
        {"west across the antimeridian", {0, -179.99}, {0, 179.99}, -1.2, 0},
        {"east across the antimeridian", {0, 179.99}, {0, -179.99}, 1.2, 0},
    };
    // Each case goes out and back: the offset is checked against the table, then fed to
    // offsetPoint, which must return to the starting point. Across the antimeridian, 179.99 minus
    // -179.99 is 359.98 degrees, which has to count as 0.02 the other way, 1.2 nm.
    for (const Case& c : cases) {
        const PlanOffset d = planOffset(c.centre, c.p);
        EXPECT_NEAR(d.eastNm, c.eastNm, 1e-6) << c.what;
        EXPECT_NEAR(d.northNm, c.northNm, 1e-6) << c.what;
        const GeoPoint back = offsetPoint(c.centre, d);
        EXPECT_NEAR(back.latitudeDeg, c.p.latitudeDeg, 1e-9) << c.what;
        EXPECT_NEAR(std::remainder(back.longitudeDeg - c.p.longitudeDeg, 360.0), 0, 1e-9) << c.what;
    }
}

TEST(RadarScope, OneNauticalMileNorthIsOneRingUp) {
    RadarScope scope;
    scope.setViewport(600, 400);
    scope.centreOn({45, 8});
    // The step is in miles and the scale in pixels per mile, so their product is the distance
    // between two rings on the screen.
    const double ring = ringStepNm(scope.pxPerNm()) * scope.pxPerNm();
    ASSERT_EQ(ringStepNm(scope.pxPerNm()), 1.0);  // the default scale rings every mile
    const ScreenPoint north = scope.toScreen({45 + 1.0 / 60, 8});
    EXPECT_DOUBLE_EQ(north.x, 300);
    // Screen y grows downward, so a place to the north has the smaller y.
    EXPECT_NEAR(north.y, 200 - ring, 1e-9);
    const ScreenPoint east = scope.toScreen({45, 8.001});
    EXPECT_NEAR(east.x - 300, 0.001 * 60 * std::cos(45 * kPi / 180) * scope.pxPerNm(), 1e-9);
    EXPECT_NEAR(east.y, 200, 1e-9);
    // And back from the screen.
    const GeoPoint g = scope.toGeo(north);
    EXPECT_NEAR(g.latitudeDeg, 45 + 1.0 / 60, 1e-12);
    EXPECT_NEAR(g.longitudeDeg, 8, 1e-12);
}

TEST(RadarScope, RingStepIsTheSmallestRoundStepAtLeastSixtyPixelsApart) {
    const struct {
        double pxPerNm, step;
    } cases[] = {{60, 1},  {61, 1},    {59, 2},      {30, 2},      {29, 5},      {12, 5},
                 {11, 10}, {600, 0.1}, {6000, 0.01}, {0.05, 2000}, {0.01, 10000}};
    // The far ends of the table show that the step has no floor or ceiling near the usual scales:
    // at 6000 px per mile 0.01 nm is already 60 px, and at 0.01 px per mile it takes 10000 nm to
    // make 100.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ringStepNm(c.pxPerNm), c.step) << c.pxPerNm;
}

TEST(RadarScope, FitShowsEveryoneWithTheMarginToSpare) {
    RadarScope scope;
    scope.setViewport(600, 400);
    const GeoPoint points[] = {{45.00, 8.00}, {45.10, 8.05}, {44.95, 8.30}};
    scope.fit(points, 3);
    // The bounds start inside out, so the first point replaces all four of them.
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
    scope.zoom(4, {300, 200});
    scope.fit(nullptr, 0);
    EXPECT_DOUBLE_EQ(scope.pxPerNm(), 4 * kDefaultPxPerNm);
    // Two equal points have no extent from which a scale could be worked out, so the fit takes the
    // default scale and only the centre comes from them.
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
    const GeoPoint held = scope.toGeo(mouse);
    scope.zoom(kZoomStep, mouse);
    EXPECT_DOUBLE_EQ(scope.pxPerNm(), kDefaultPxPerNm * kZoomStep);
    const ScreenPoint after = scope.toScreen(held);
    EXPECT_NEAR(after.x, mouse.x, 0.5);
    EXPECT_NEAR(after.y, mouse.y, 0.5);

    const GeoPoint p{45.02, 8.01};
    const ScreenPoint before = scope.toScreen(p);
    // The picture follows the hand: a positive first argument moves places right, a negative
    // second one moves them up.
    scope.pan(40, -25);
    const ScreenPoint moved = scope.toScreen(p);
    EXPECT_NEAR(moved.x, before.x + 40, 0.5);
    EXPECT_NEAR(moved.y, before.y - 25, 0.5);

    for (int k = 0; k < 200; ++k) scope.zoom(kZoomStep, mouse);
    EXPECT_DOUBLE_EQ(scope.pxPerNm(), kMaxPxPerNm);
    for (int k = 0; k < 400; ++k) scope.zoom(1 / kZoomStep, mouse);
    EXPECT_DOUBLE_EQ(scope.pxPerNm(), kMinPxPerNm);
}

TEST(RadarScope, HitPicksTheNearestSymbolWithinReach) {
    const ScreenPoint symbols[] = {{100, 100}, {110, 100}, {300, 300}};
    // The point is 3 px across from the first symbol and 7 from the second. The result is the
    // index in the array, not a distance or a slot.
    EXPECT_EQ(hitSymbol(symbols, 3, {103, 101}), 0);
    EXPECT_EQ(hitSymbol(symbols, 3, {107, 100}), 1);
    EXPECT_EQ(hitSymbol(symbols, 3, {300, 300 + kHitRadiusPx}), 2);
    EXPECT_EQ(hitSymbol(symbols, 3, {300, 300 + kHitRadiusPx + 1}), -1);
    EXPECT_EQ(hitSymbol(symbols, 0, {100, 100}), -1);
}

// ---- the track --------------------------------------------------------------------------------

// A "navi" body with the fields the Radar reads, in the simulator's units.
std::array<unsigned char, 424> naviBody(double latDeg, double lonDeg, double altFt, double hdg,
                                        double northFtS, double eastFtS) {
    // The body starts as zeros, so a field not written below reads as 0.
    std::array<unsigned char, 424> b{};
    // Latitude is stored as a length along the meridian, 40007000 to the full circle: 45 degrees
    // becomes 5000875. Longitude, on the next line, is a fraction of a turn scaled by 2 to the
    // 48th. These must stay the inverse of what radarFix does.
    le::putF64(b.data() + 8, latDeg * 40007000 / 360);
    le::putF64(b.data() + 16, lonDeg * 281474976710656.0 / 360);
    le::putF64(b.data() + 24, altFt * 0.3048);
    le::putF64(b.data() + 88, northFtS);
    le::putF64(b.data() + 96, eastFtS);
    // The two headings differ by 2 degrees on purpose: code that read this offset instead of 280
    // would give 268 for 270 and fail the heading check.
    le::putF64(b.data() + 240, hdg - 2);  // magnetic: not the Radar's
    le::putF64(b.data() + 280, hdg);
    return b;
}

RadarFix fixAt(double latDeg, std::int64_t timeMs) {
    RadarFix f;
    f.latitudeDeg = latDeg;
    f.timeMs = timeMs;
    return f;
}

TEST(RadarTrack, FixTakesTheNavigationViewsConversions) {
    // 30 north and 40 east make a 3-4-5 triangle, so the speed over the ground is exactly 50 ft/s,
    // about 29.6 kt. Adding the components or taking just one would not give that.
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
    // Ten minutes at one point a second is 600 intervals, and with both ends kept 601 points, from
    // 60000 to 660000 ms. The three fixes between whole seconds leave no point.
    EXPECT_EQ(copy.trailCount, 601);
    EXPECT_EQ(copy.trail[0].timeMs, 60000);
    EXPECT_EQ(copy.trail[600].timeMs, 660000);
    for (int k = 1; k < copy.trailCount; ++k)
        ASSERT_EQ(copy.trail[k].timeMs - copy.trail[k - 1].timeMs, 1000) << k;

    // No more fixes: the copy drops what has grown older than ten minutes.
    track.copyTo(copy, 660000 + 300000);
    // The age limit is applied when copying, without a new fix: at 960000 ms the oldest point
    // allowed is 360000, which itself still counts, leaving 301.
    EXPECT_EQ(copy.trailCount, 301);
    EXPECT_EQ(copy.trail[0].timeMs, 360000);
    // One millisecond past ten minutes from the last fix is enough to drop the final point as
    // well.
    track.copyTo(copy, 660000 + 600001);
    EXPECT_EQ(copy.trailCount, 0);
    EXPECT_TRUE(copy.hasFix);  // the last position stays, drawn stale
}

TEST(RadarTrack, AGapEmptiesTheTrailUpToTheNewFix) {
    RadarTrack track;
    TrackCopy copy;
    for (std::int64_t t = 0; t <= 10000; t += 1000) track.add(fixAt(1, t));
    // The new fix comes 890 seconds after the last one, longer than the trail reaches back, so
    // none of the eleven earlier points may be joined to it by a line.
    track.add(fixAt(2, 900000));
    track.copyTo(copy, 900000);
    ASSERT_EQ(copy.trailCount, 1);
    EXPECT_EQ(copy.trail[0].latitudeDeg, 2);
}

// ---- the window -------------------------------------------------------------------------------

std::int64_t clockNow = 0;
std::int64_t testClock() {
    return clockNow;
}

class RadarViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Five slots, so the indices 0 to 4 can be used. If this assertion fails, GoogleTest does
        // not run the test body on a table that was not created.
        ASSERT_TRUE(state.slots.create(5));
        clockNow = 1000000;
    }
    // A connected, admitted user listed at `row`, with a fix when lat is given.
    void user(int i, const char* callsign, int row) {
        // The slot has to be allocated before its fields are filled in. The tests give the list
        // row separately from the slot index, since the two need not agree.
        ASSERT_TRUE(allocateSlot(state.slots, i, 100 + i));
        UserSlot& s = state.slots.slot(i);
        std::strcpy(s.callsign, callsign);
        // These two fields make the slot count as a user to draw; a slot that is merely allocated
        // stays off the picture.
        s.admitted = 1;
        s.connState = 1;
        s.listRow = row;
    }
    void position(int i, double lat, double lon, double altFt, double hdg = 0) {
        const auto b = naviBody(lat, lon, altFt, hdg, 0, 0);
        // The fix is stamped with the test clock at this moment; to age it, a test advances
        // clockNow afterwards. Both speeds are zero, hence the 0 kt in the info line.
        state.slots.slot(i).track.add(radarFix(b.data(), clockNow));
    }
    // Returns null for a slot that was not drawn. The pointer leads into the picture's own list,
    // so it is good only while that list is unchanged.
    const RadarMark* markOf(const RadarPicture& p, int slot) {
        for (const RadarMark& m : p.marks)
            if (m.slot == slot) return &m;
        return nullptr;
    }

    ServerState state;
    // Declared after state, since members are built in order of declaration and the view is given
    // the state when it is built.
    RadarView view{state, testClock};
};

TEST_F(RadarViewTest, OpeningRaisesTheRadarFlagAndTheCloseBoxLowersIt) {
    // Constructing the fake window is what opens the view: the flag and the timer are checked with
    // no other call in between.
    FakeRadarWindow window(view, 600, 400);
    EXPECT_EQ(state.views.radarOpen, 1);
    EXPECT_EQ(window.timerMs, kRadarRefreshMs);
    EXPECT_TRUE(view.onCommand(window, kCancelCommandId));
    EXPECT_TRUE(window.closed);
    EXPECT_EQ(state.views.radarOpen, 0);
}

TEST_F(RadarViewTest, EachUsersNaviSectionsFeedItsOwnTrack) {
    user(0, "ALPHA", 0);
    user(1, "BRAVO", 1);
    const auto body = naviBody(45.5, 8.5, 3000, 10, 0, 0);
    // This goes in by the intake's own route instead of adding to the track directly. The call
    // takes no time, so the copies below are made at the monotonic clock, not at clockNow.
    storeSnapshot(state, 1, SnapshotKind::Navigation, body.data());
    TrackCopy copy;
    state.slots.slot(0).track.copyTo(copy, threads::monotonicMs());
    // The other user's track must stay empty, which shows that the section went by its slot index.
    EXPECT_FALSE(copy.hasFix);
    state.slots.slot(1).track.copyTo(copy, threads::monotonicMs());
    ASSERT_TRUE(copy.hasFix);
    EXPECT_NEAR(copy.fix.latitudeDeg, 45.5, 1e-9);
    EXPECT_EQ(copy.trailCount, 1);
}

TEST_F(RadarViewTest, DrawsConnectedUsersWithAPositionOnly) {
    user(0, "ALPHA", 0);
    user(1, "BRAVO", 1);
    user(2, "CHARLIE", 2);
    user(3, "DELTA", 3);
    position(0, 45.00, 8.00, 1768.4, 90);
    position(1, 45.05, 8.10, 2500);
    position(2, 45.10, 8.20, 3000);  // disconnected below
    state.slots.slot(2).connState = 0;
    ASSERT_TRUE(allocateSlot(state.slots, 4, 104));  // still in its handshake
    // This slot has a position but has been neither admitted nor connected, so only its state can
    // keep it off the picture. CHARLIE fails on the connection alone and DELTA on the missing
    // position.
    state.slots.slot(4).track.add(fixAt(45, clockNow));
    // DELTA has sent no "navi" yet.
    FakeRadarWindow window(view, 600, 400);
    const RadarPicture& p = view.paint(window);
    // Fatal on a wrong count, because the marks are dereferenced below.
    ASSERT_EQ(p.marks.size(), 2u);
    const RadarMark* a = markOf(p, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->label, "ALPHA 1768 ft");
    EXPECT_EQ(a->symbolInk, RadarInk::Symbol);
    EXPECT_EQ(a->headingEnd.x - a->at.x, kHeadingLinePx);  // heading 090: the line points east
    EXPECT_EQ(a->headingEnd.y, a->at.y);
    ASSERT_NE(markOf(p, 1), nullptr);
    EXPECT_EQ(p.trails.size(), 2u);
    // Fitted: both inside the window, BRAVO north-east of ALPHA.
    const RadarMark* b = markOf(p, 1);
    EXPECT_GT(b->at.x, a->at.x);
    EXPECT_LT(b->at.y, a->at.y);
    for (const RadarMark* m : {a, b}) {
        // One pixel of slack, as marks lie on whole pixels while the fit works in fractions.
        EXPECT_GE(m->at.x, kFitMarginXPx - 1);
        EXPECT_LE(m->at.x, 600 - kFitMarginXPx + 1);
    }
    EXPECT_FALSE(p.rings.empty());
    EXPECT_STREQ(p.info, "");  // nobody selected
}

TEST_F(RadarViewTest, TrailLeavesOutPointsThatAddNothingVisible) {
    user(0, "ALPHA", 0);
    user(1, "BRAVO", 1);
    // ALPHA flies north, 0.1 nm a second for a minute; BRAVO circles on one spot.
    for (int k = 0; k <= 60; ++k) {
        clockNow += 1000;
        position(0, 45 + k * 0.1 / 60, 8, 1000);
        // The shift of 1e-7 degree is a few millionths of a mile, far below a pixel at this scale,
        // yet each position is a new trail point.
        position(1, 45.5, 8.5 + (k % 2) * 1e-7, 1000);
    }
    FakeRadarWindow window(view, 600, 400);
    view.paint(window);
    // A wheel notch is 120, so this is eight zoom steps out, enough to crowd ALPHA's points
    // together.
    view.onWheel(window, -120 * 8, 300, 200);  // zoomed out far
    const RadarPicture& p = view.paint(window);
    ASSERT_EQ(p.trails.size(), 2u);
    const int stepPx = static_cast<int>(0.1 * view.scope().pxPerNm());
    // Guards the test itself: if the points of a second were already a step apart, nothing would
    // need thinning and the loop below would prove little.
    ASSERT_LT(stepPx, kTrailStepPx);  // the points of a second lie closer than a step
    for (const RadarTrail& t : p.trails) {
        // The last point is left out of the spacing check, because it is placed at the symbol
        // however close the point before it lies.
        for (int k = t.first + 1; k < t.first + t.count - 1; ++k) {
            const RadarPoint a = p.trailPoints[k - 1], b = p.trailPoints[k];
            // The distance is the larger of the two axis differences, so a step along either axis
            // is enough to keep a point.
            EXPECT_GE(std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)), kTrailStepPx);
        }
        // It still ends at the symbol.
        EXPECT_EQ(p.trailPoints[t.first + t.count - 1].y,
                  p.marks[static_cast<std::size_t>(&t - &p.trails[0])].at.y);
    }
    EXPECT_EQ(p.trails[1].count, 2);  // the spot, and the symbol on it
    EXPECT_GT(p.trails[0].count, 2);
}

TEST_F(RadarViewTest, OldPositionsTurnGreyAndTheSelectedUserIsHighlighted) {
    user(0, "ALPHA", 0);
    user(1, "BRAVO", 1);
    position(0, 45.00, 8.00, 1000);
    position(1, 45.05, 8.10, 2000, 45);
    FakeRadarWindow window(view, 600, 400);
    clockNow += kStaleAfterMs;  // five seconds old: still recent
    EXPECT_EQ(markOf(view.paint(window), 0)->symbolInk, RadarInk::Symbol);
    // One millisecond more makes the position stale: the limit itself still counts as recent.
    clockNow += 1;
    const RadarPicture& p = view.paint(window);
    EXPECT_EQ(markOf(p, 0)->symbolInk, RadarInk::Stale);
    EXPECT_EQ(markOf(p, 0)->labelInk, RadarInk::StaleLabel);

    window.row = 1;
    const RadarPicture& q = view.paint(window);
    // BRAVO's position is as old as ALPHA's and so stale too; being selected takes precedence over
    // the grey.
    EXPECT_EQ(markOf(q, 1)->symbolInk, RadarInk::Selected);
    EXPECT_TRUE(markOf(q, 1)->selected);
    EXPECT_EQ(q.marks.back().slot, 1);  // drawn over the others
    // The age of 5001 ms is shown in whole seconds and the heading with three digits. The degree
    // sign is the single byte B0, and the space after it ends the hex escape.
    EXPECT_STREQ(q.info, "BRAVO   2000 ft   045\xB0   0 kt   5 s old");
}

TEST_F(RadarViewTest, AClickOnASymbolSelectsItsRowAndAMissSelectsNothing) {
    user(0, "ALPHA", 0);
    // DELTA is in slot 3 but on row 1, so a click that selected the slot index instead of the row
    // would be caught.
    user(3, "DELTA", 1);
    position(0, 45.00, 8.00, 1000);
    position(3, 45.05, 8.10, 2000);
    FakeRadarWindow window(view, 600, 400);
    const RadarPicture& p = view.paint(window);
    // Copied by value, so the point does not depend on what the next paint does to the picture.
    const RadarPoint delta = markOf(p, 3)->at;
    window.click(delta.x + 2, delta.y - 3);
    EXPECT_EQ(window.row, 1);
    const RadarPoint alpha = markOf(view.paint(window), 0)->at;
    window.click(alpha.x, alpha.y);
    EXPECT_EQ(window.row, 0);
    window.click(5, 5);
    // A miss leaves the earlier selection as it was; it does not clear it to -1.
    EXPECT_EQ(window.row, 0);
}

TEST_F(RadarViewTest, DragPansWithoutSelectingAndEndsTheFit) {
    user(0, "ALPHA", 0);
    user(1, "BRAVO", 1);
    position(0, 45.00, 8.00, 1000);
    position(1, 45.05, 8.10, 2000);
    FakeRadarWindow window(view, 600, 400);
    const RadarPoint before = markOf(view.paint(window), 0)->at;
    view.onMouseDown(window, before.x, before.y);
    view.onMouseDrag(window, before.x + 2, before.y);  // within the click's slack
    // Now past the slack, the press has become a drag. The picture moves by the whole way from
    // where the button went down, 30 and 20, including the first 2 pixels.
    view.onMouseDrag(window, before.x + 30, before.y + 20);
    view.onMouseUp(window, before.x + 30, before.y + 20);
    EXPECT_EQ(window.row, -1);
    // A new user far away no longer changes the scale: the operator has taken over.
    user(2, "CHARLIE", 2);
    // Some five degrees north and twelve east, this user would force a much smaller scale if the
    // view were still fitting. ALPHA's place below shows that neither the scale nor the centre has
    // moved.
    position(2, 50, 20, 3000);
    const RadarPoint after = markOf(view.paint(window), 0)->at;
    EXPECT_NEAR(after.x, before.x + 30, 1);
    EXPECT_NEAR(after.y, before.y + 20, 1);
}

TEST_F(RadarViewTest, ButtonsAndWheelZoomAndCentreOnSelected) {
    user(0, "ALPHA", 0);
    user(1, "BRAVO", 1);
    position(0, 45.00, 8.00, 1000);
    position(1, 45.05, 8.10, 2000);
    FakeRadarWindow window(view, 600, 400);
    view.paint(window);
    // Read after a paint, because the view fits itself to the users while painting.
    const double fitted = view.scope().pxPerNm();
    EXPECT_TRUE(view.onCommand(window, IDC_RADAR_ZOOM_IN));
    EXPECT_DOUBLE_EQ(view.scope().pxPerNm(), fitted * kZoomStep);
    EXPECT_TRUE(view.onCommand(window, IDC_RADAR_ZOOM_OUT));
    EXPECT_DOUBLE_EQ(view.scope().pxPerNm(), fitted);
    view.onWheel(window, -240, 100, 100);  // two notches toward the operator
    // Negative turns zoom out, one kZoomStep for each 120: -240 divides the scale by the step
    // twice.
    EXPECT_NEAR(view.scope().pxPerNm(), fitted / kZoomStep / kZoomStep, 1e-9);

    // The result says that the command is one of the Radar's, not that it changed something, so it
    // is true here as well.
    EXPECT_TRUE(view.onCommand(window, IDC_RADAR_CENTRE));  // nobody selected: nothing
    window.row = 1;
    EXPECT_TRUE(view.onCommand(window, IDC_RADAR_CENTRE));
    const RadarPoint b = markOf(view.paint(window), 1)->at;
    // Half of 600 by 400: the selected user now sits in the middle of the window.
    EXPECT_EQ(b.x, 300);
    EXPECT_EQ(b.y, 200);
    // An id the view does not know gives false.
    EXPECT_FALSE(view.onCommand(window, 9999));
}

}  // namespace
