// The Radar window's logic through a fake window: its flag, the tracks it feeds, the picture it
// draws, and its clicks, drags, buttons and wheel.
#include "radar/radar_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fake_radar.h"
#include "intake/snapshots.h"
#include "platform/threads.h"
#include "radar_test_support.h"
#include "resource.h"
#include "shell/slots/server_state.h"

namespace {

std::int64_t clockNow = 0;
std::int64_t testClock() {
    return clockNow;
}

class RadarViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(state.slots.create(5));
        clockNow = 1000000;
    }
    // A connected, admitted user listed at `row`, with a fix when lat is given.
    void user(int i, const char* callsign, int row) {
        ASSERT_TRUE(allocateSlot(state.slots, i, 100 + i));
        UserSlot& s = state.slots.slot(i);
        std::strcpy(s.callsign, callsign);
        s.admitted = kOn;
        s.connState = kConnected;
        s.listRow = row;
    }
    void position(int i, double lat, double lon, double altFt, double hdg = 0) {
        const auto b = naviBody(lat, lon, altFt, hdg, 0, 0);
        state.slots.slot(i).track.add(radarFix(b.data(), clockNow));
    }
    const RadarMark* markOf(const RadarPicture& p, int slot) {
        for (const RadarMark& m : p.marks)
            if (m.slot == slot) return &m;
        return nullptr;
    }

    ServerState state;
    RadarView view{state, testClock};
};

TEST_F(RadarViewTest, OpeningRaisesTheRadarFlagAndTheCloseBoxLowersIt) {
    FakeRadarWindow window(view, 600, 400);
    EXPECT_EQ(state.views.radarOpen, kOn);
    EXPECT_EQ(window.timerMs, kRadarRefreshMs);
    EXPECT_TRUE(view.onCommand(window, kCancelCommandId));
    EXPECT_TRUE(window.closed);
    EXPECT_EQ(state.views.radarOpen, kOff);
}

TEST_F(RadarViewTest, EachUsersNaviSectionsFeedItsOwnTrack) {
    user(0, "ALPHA", 0);
    user(1, "BRAVO", 1);
    const auto body = naviBody(45.5, 8.5, 3000, 10, 0, 0);
    storeSnapshot(state, 1, SnapshotKind::Navigation, body.data());
    TrackCopy copy;
    state.slots.slot(0).track.copyTo(copy, threads::monotonicMs());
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
    state.slots.slot(2).connState = kDisconnected;
    ASSERT_TRUE(allocateSlot(state.slots, 4, 104));  // still in its handshake
    state.slots.slot(4).track.add(fixAt(45, clockNow));
    // DELTA has sent no "navi" yet.
    FakeRadarWindow window(view, 600, 400);
    const RadarPicture& p = view.paint(window);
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
        position(1, 45.5, 8.5 + (k % 2) * 1e-7, 1000);
    }
    FakeRadarWindow window(view, 600, 400);
    view.paint(window);
    view.onWheel(window, -120 * 8, 300, 200);  // zoomed out far
    const RadarPicture& p = view.paint(window);
    ASSERT_EQ(p.trails.size(), 2u);
    const int stepPx = static_cast<int>(0.1 * view.scope().pxPerNm());
    ASSERT_LT(stepPx, kTrailStepPx);  // the points of a second lie closer than a step
    for (const RadarTrail& t : p.trails) {
        for (int k = t.first + 1; k < t.first + t.count - 1; ++k) {
            const RadarPoint a = p.trailPoints[k - 1], b = p.trailPoints[k];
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
    clockNow += 1;
    const RadarPicture& p = view.paint(window);
    EXPECT_EQ(markOf(p, 0)->symbolInk, RadarInk::Stale);
    EXPECT_EQ(markOf(p, 0)->labelInk, RadarInk::StaleLabel);

    window.row = 1;
    const RadarPicture& q = view.paint(window);
    EXPECT_EQ(markOf(q, 1)->symbolInk, RadarInk::Selected);
    EXPECT_TRUE(markOf(q, 1)->selected);
    EXPECT_EQ(q.marks.back().slot, 1);  // drawn over the others
    EXPECT_STREQ(q.info, "BRAVO   2000 ft   045\xB0   0 kt   5 s old");
}

// Each user's zones that the client holds are outlined where their vertices project, closed,
// numbered from 1 with their floor and ceiling; the selected user's come last, over the others.
TEST_F(RadarViewTest, DrawsTheZonesEachClientHoldsWithTheSelectedUsersOnTop) {
    user(0, "ALPHA", 0);
    user(1, "BRAVO", 1);
    position(0, 45.00, 8.00, 1000);
    position(1, 45.05, 8.10, 2000);
    const ZoneShape triangle{1000, 2500, {{45.0, 8.0}, {45.0, 8.1}, {45.05, 8.05}}};
    const ZoneShape square{0, 5000, {{45.01, 8.01}, {45.01, 8.02}, {45.02, 8.02}, {45.02, 8.01}}};
    state.slots.slot(0).zoneShapes = {triangle, square};
    state.slots.slot(1).zoneShapes = {square};
    state.slots.slot(0).transitionsHeld = 2;
    // Uploaded, but the client's count has not taken it in: not drawn.
    state.slots.slot(1).transitionsHeld = 0;
    FakeRadarWindow window(view, 600, 400);
    const RadarPicture& p = view.paint(window);
    ASSERT_EQ(p.zones.size(), 2u);
    const RadarZone& z = p.zones[0];
    EXPECT_EQ(z.slot, 0);
    EXPECT_EQ(z.ink, RadarInk::Zone);
    EXPECT_STREQ(z.label, "1  1000-2500 ft");
    EXPECT_STREQ(p.zones[1].label, "2  0-5000 ft");
    ASSERT_EQ(z.count, 4);
    for (int k = 0; k < 4; ++k) {
        const ZoneVertex& v = triangle.vertices[static_cast<std::size_t>(k % 3)];
        const ScreenPoint s = view.scope().toScreen({v.lat, v.lon});
        const RadarPoint q = p.zonePoints[static_cast<std::size_t>(z.first + k)];
        EXPECT_NEAR(q.x, s.x, 0.5);
        EXPECT_NEAR(q.y, s.y, 0.5);
    }

    state.slots.slot(1).transitionsHeld = 1;
    window.row = 0;
    const RadarPicture& q = view.paint(window);
    ASSERT_EQ(q.zones.size(), 3u);
    EXPECT_EQ(q.zones[0].slot, 1);
    EXPECT_EQ(q.zones[0].ink, RadarInk::Zone);
    EXPECT_EQ(q.zones[1].ink, RadarInk::ZoneSelected);
    EXPECT_EQ(q.zones[2].slot, 0);
    EXPECT_EQ(q.zones[2].ink, RadarInk::ZoneSelected);

    // A zone whose numbers are no place (the file's layout check does not read them) is left out.
    state.slots.slot(1).zoneShapes[0].vertices[1].lat = std::nan("");
    EXPECT_EQ(view.paint(window).zones.size(), 2u);
    // The client forgot its zones.
    state.slots.slot(0).transitionsHeld = 0;
    EXPECT_EQ(view.paint(window).zones.size(), 0u);
}

// A user with any alert on is drawn in the alert colour, symbol and label, whether recent, stale
// or selected; the others keep their inks, and the alert's end gives them back.
TEST_F(RadarViewTest, AUserWithAnAlertIsDrawnInTheAlertColour) {
    user(0, "ALPHA", 0);
    user(1, "BRAVO", 1);
    user(2, "CHARLIE", 2);
    position(0, 45.00, 8.00, 1000);
    position(1, 45.05, 8.10, 2000);
    position(2, 45.10, 8.20, 3000);
    state.slots.slot(0).alerts.active = 1u << kAlertStall;
    state.slots.slot(1).alerts.active = 1u << kAlertNoData;
    FakeRadarWindow window(view, 600, 400);
    window.row = 1;
    const struct {
        int slot;
        RadarInk symbol, label;
        bool selected;
    } kExpected[] = {
        {0, RadarInk::Alert, RadarInk::Alert, false},
        {1, RadarInk::Alert, RadarInk::Alert, true},
        {2, RadarInk::Symbol, RadarInk::Label, false},
    };
    const RadarPicture& p = view.paint(window);
    for (const auto& e : kExpected) {
        const RadarMark* m = markOf(p, e.slot);
        ASSERT_NE(m, nullptr) << e.slot;
        EXPECT_EQ(m->symbolInk, e.symbol) << e.slot;
        EXPECT_EQ(m->labelInk, e.label) << e.slot;
        EXPECT_EQ(m->selected, e.selected) << e.slot;
    }
    clockNow += kStaleAfterMs + 1;  // stale: the alert still shows
    EXPECT_EQ(markOf(view.paint(window), 0)->symbolInk, RadarInk::Alert);
    state.slots.slot(0).alerts.active = 0;
    EXPECT_EQ(markOf(view.paint(window), 0)->symbolInk, RadarInk::Stale);
    EXPECT_NE(radarColour(RadarInk::Alert), radarColour(RadarInk::Selected));
}

TEST_F(RadarViewTest, AClickOnASymbolSelectsItsRowAndAMissSelectsNothing) {
    user(0, "ALPHA", 0);
    user(3, "DELTA", 1);
    position(0, 45.00, 8.00, 1000);
    position(3, 45.05, 8.10, 2000);
    FakeRadarWindow window(view, 600, 400);
    const RadarPicture& p = view.paint(window);
    const RadarPoint delta = markOf(p, 3)->at;
    window.click(delta.x + 2, delta.y - 3);
    EXPECT_EQ(window.row, 1);
    const RadarPoint alpha = markOf(view.paint(window), 0)->at;
    window.click(alpha.x, alpha.y);
    EXPECT_EQ(window.row, 0);
    window.click(5, 5);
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
    view.onMouseDrag(window, before.x + 30, before.y + 20);
    view.onMouseUp(window, before.x + 30, before.y + 20);
    EXPECT_EQ(window.row, -1);
    // A new user far away no longer changes the scale: the operator has taken over.
    user(2, "CHARLIE", 2);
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
    const double fitted = view.scope().pxPerNm();
    EXPECT_TRUE(view.onCommand(window, IDC_RADAR_ZOOM_IN));
    EXPECT_DOUBLE_EQ(view.scope().pxPerNm(), fitted * kZoomStep);
    EXPECT_TRUE(view.onCommand(window, IDC_RADAR_ZOOM_OUT));
    EXPECT_DOUBLE_EQ(view.scope().pxPerNm(), fitted);
    view.onWheel(window, -240, 100, 100);  // two notches toward the operator
    EXPECT_NEAR(view.scope().pxPerNm(), fitted / kZoomStep / kZoomStep, 1e-9);

    EXPECT_TRUE(view.onCommand(window, IDC_RADAR_CENTRE));  // nobody selected: nothing
    window.row = 1;
    EXPECT_TRUE(view.onCommand(window, IDC_RADAR_CENTRE));
    const RadarPoint b = markOf(view.paint(window), 1)->at;
    EXPECT_EQ(b.x, 300);
    EXPECT_EQ(b.y, 200);
    EXPECT_FALSE(view.onCommand(window, 9999));
}

}  // namespace
