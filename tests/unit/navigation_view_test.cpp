// The Navigation view: the formatting of a "navi" body, and through the fake dialog port the
// week day a refresh keeps and the close a release of the slot brings (the rest of the view's
// life is in the instrument views' table).
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "fake_dialog.h"
#include "fake_gui.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "view_test_support.h"
#include "views/instrument_views.h"
#include "views/navigation_format.h"

namespace {

using NaviBody = SnapshotBody<kNavBodySize>;

// One row of the table: `fill` writes into a fresh body, and the text then given to `controlId`
// must equal `shown`. An untouched body is a case of its own: it reads GROUND, OFF, NORMAL, NO and
// Monday.
struct FieldCase {
    const char* what;
    // A plain function pointer, so the lambdas of the table can capture nothing. The numbers they
    // pass are byte offsets from the start of the body, and the setter must match the field's
    // width: `word` for 16 bits, `int32`, `int64` or `real`.
    void (*fill)(NaviBody&);
    // Several controls may draw on the same bytes: the hour at offset 364 appears in both the zulu
    // and the local time.
    int controlId;
    // The whole text, leading spaces included, so a changed field width fails the row. "(kept)"
    // stands for a control whose text is left alone, as with week days 7 and 65535.
    const char* shown;
};

// One case per behaviour of a field; every field of the body has at least one non-zero case, so
// a field read from the wrong offset shows up.
const FieldCase kFieldCases[] = {
    {"on the ground", [](NaviBody&) {}, IDC_NAV_AIRCRAFT_STATUS, "GROUND"},
    {"flying", [](NaviBody& b) { b.int32(0, 5); }, IDC_NAV_AIRCRAFT_STATUS, "FLYING"},
    {"flying, negative", [](NaviBody& b) { b.int32(0, -1); }, IDC_NAV_AIRCRAFT_STATUS, "FLYING"},
    {"FD on", [](NaviBody& b) { b.int32(4, 1); }, IDC_NAV_FD_SWITCH, "ON"},
    {"FD 2 is off", [](NaviBody& b) { b.int32(4, 2); }, IDC_NAV_FD_SWITCH, "OFF"},
    {"FD off", [](NaviBody&) {}, IDC_NAV_FD_SWITCH, "OFF"},
    {"north pole", [](NaviBody& b) { b.real(8, 10001750.0); }, IDC_NAV_LATITUDE, "90.000\xB0"},
    {"south pole", [](NaviBody& b) { b.real(8, -10001750.0); }, IDC_NAV_LATITUDE, "-90.000\xB0"},
    {"date line", [](NaviBody& b) { b.real(16, 140737488355328.0); }, IDC_NAV_LONGITUDE,
     "180.000\xB0"},
    {"1000 ft", [](NaviBody& b) { b.real(24, 304.8); }, IDC_NAV_ALTITUDE, "1000.00 ft"},
    {"turn cord", [](NaviBody& b) { b.real(32, 190.5); }, IDC_NAV_TURN_CORD, "1.50\xB0"},
    {"no stall", [](NaviBody&) {}, IDC_NAV_STALL_WARN, "NORMAL"},
    {"stall", [](NaviBody& b) { b.int32(40, 3); }, IDC_NAV_STALL_WARN, "WARNING STALL"},
    {"airspeed", [](NaviBody& b) { b.real(48, 123.456); }, IDC_NAV_AIRSPEED, "123.46 Kts"},
    {"airspeed padded", [](NaviBody& b) { b.real(48, 1.0); }, IDC_NAV_AIRSPEED, "1.00 Kts"},
    {"barber pole", [](NaviBody& b) { b.real(56, 32000.0); }, IDC_NAV_BARBER_POLE, "250.00 Kts"},
    {"mach", [](NaviBody& b) { b.real(64, 10000.0); }, IDC_NAV_MACH, "0.5000 M"},
    {"vert air speed", [](NaviBody& b) { b.real(72, 640.0); }, IDC_NAV_VERT_AIR_SPEED, "2.50 m/s"},
    {"max mach", [](NaviBody& b) { b.real(80, 20000.0); }, IDC_NAV_MAX_MACH, "1.0000 M"},
    {"north speed", [](NaviBody& b) { b.real(88, -12.5); }, IDC_NAV_NORTH_SPEED, "-12.50 ft/s"},
    {"east speed", [](NaviBody& b) { b.real(96, 7.25); }, IDC_NAV_EAST_SPEED, "7.25 ft/s"},
    {"vertical speed per minute", [](NaviBody& b) { b.real(104, 8.5); }, IDC_NAV_VERTICAL_SPEED,
     "510.00 ft/m"},
    {"TAS rot", [](NaviBody& b) { b.real(112, 3.5); }, IDC_NAV_TAS_ROT, "3.50\xB0"},
    {"overspeed", [](NaviBody& b) { b.int32(120, 1); }, IDC_NAV_OVERSPEED_WARN,
     "WARNING OVERSPEED"},
    {"overspeed 2 is normal", [](NaviBody& b) { b.int32(120, 2); }, IDC_NAV_OVERSPEED_WARN,
     "NORMAL"},
    {"overspeed -1 is normal", [](NaviBody& b) { b.int32(120, -1); }, IDC_NAV_OVERSPEED_WARN,
     "NORMAL"},
    {"barber pole mach", [](NaviBody& b) { b.real(128, 0.85); }, IDC_NAV_BARBER_POLE_MACH,
     "0.8500 M"},
    {"forward GS", [](NaviBody& b) { b.real(136, 100.125); }, IDC_NAV_FORWARD_GS, "100.12 ft/s"},
    {"side GS", [](NaviBody& b) { b.real(144, -0.5); }, IDC_NAV_SIDE_GS, "-0.50 ft/s"},
    {"vertical GS", [](NaviBody& b) { b.real(152, 600.0); }, IDC_NAV_VERTICAL_GS_SPEED,
     "600.00 ft/m"},
    {"1 g", [](NaviBody& b) { b.real(160, 624.0); }, IDC_NAV_G_FORCE, "1.000 g"},
    {"g min", [](NaviBody& b) { b.real(168, -312.0); }, IDC_NAV_G_FORCE_MIN, "-0.500 g"},
    {"g max", [](NaviBody& b) { b.real(176, 1560.0); }, IDC_NAV_G_FORCE_MAX, "2.500 g"},
    {"delta hdg", [](NaviBody& b) { b.real(184, 16384.0); }, IDC_NAV_DELTA_HDG, "90.00\xB0/s"},
    {"pitch", [](NaviBody& b) { b.real(192, -5.0); }, IDC_NAV_PITCH_DEG, "-5.00\xB0"},
    {"pitch ind", [](NaviBody& b) { b.real(200, 5.5); }, IDC_NAV_PITCH_DEG_IND, "5.50\xB0"},
    {"pitch FD", [](NaviBody& b) { b.real(208, 6.25); }, IDC_NAV_PITCH_DEG_FD, "6.25\xB0"},
    {"bank", [](NaviBody& b) { b.real(216, 30.0); }, IDC_NAV_BANK_DEG, "30.00\xB0"},
    {"bank ind", [](NaviBody& b) { b.real(224, 31.0); }, IDC_NAV_BANK_DEG_IND, "31.00\xB0"},
    {"bank FD", [](NaviBody& b) { b.real(232, 32.0); }, IDC_NAV_BANK_DEG_FD, "32.00\xB0"},
    {"heading", [](NaviBody& b) { b.real(240, 270.0); }, IDC_NAV_HEADING, "270.00\xB0"},
    {"magnetic var", [](NaviBody& b) { b.real(248, -3.25); }, IDC_NAV_MAGNETIC_VAR, "-3.2500\xB0"},
    {"whiskey compass", [](NaviBody& b) { b.real(256, 271.5); }, IDC_NAV_WHISKEY_COMPASS,
     "271.50\xB0"},
    {"heading gyro", [](NaviBody& b) { b.real(264, 268.75); }, IDC_NAV_HEADING_GYRO, "268.75\xB0"},
    {"gyro error", [](NaviBody& b) { b.real(272, 1.0); }, IDC_NAV_GYRO_ERROR, "0.0055\xB0"},
    {"heading true", [](NaviBody& b) { b.real(280, 12.0); }, IDC_NAV_HEADING_TRUE, "12.00\xB0"},
    {"attack angle", [](NaviBody& b) { b.real(288, 4.0); }, IDC_NAV_ATTACK_ANGLE, "4.00\xB0"},
    {"attitude bars", [](NaviBody& b) { b.real(296, -1.0); }, IDC_NAV_ATTITUDE_BARS_POS,
     "-1.00\xB0"},
    {"not caged", [](NaviBody&) {}, IDC_NAV_ATTITUDE_CAGE, "NO"},
    {"caged", [](NaviBody& b) { b.int32(304, 2); }, IDC_NAV_ATTITUDE_CAGE, "YES"},
    {"kohlsman mb", [](NaviBody& b) { b.real(312, 1013.25); }, IDC_NAV_KOHLSMAN_MB, "1013.25 mb"},
    {"kohlsman hg", [](NaviBody& b) { b.real(320, 29.92); }, IDC_NAV_KOHLSMAN_HG, "29.9200 hg"},
    {"barometric", [](NaviBody& b) { b.real(328, 30.0); }, IDC_NAV_BAROMETRIC, "30.0000 hg"},
    {"suction", [](NaviBody& b) { b.real(336, 5.125); }, IDC_NAV_SUCTION_PRES_HG, "5.1250 hg"},
    {"ground alt", [](NaviBody& b) { b.real(344, 1.5); }, IDC_NAV_GROUND_ALT, "384.0000 m"},
    {"zulu day", [](NaviBody& b) { b.word(352, 45); }, IDC_NAV_ZULU_DAY, "  45"},
    {"zulu year", [](NaviBody& b) { b.int32(356, 2003); }, IDC_NAV_ZULU_YEAR, "2003"},
    {"zulu time padded",
     [](NaviBody& b) {
         // One digit in each part shows that every part is padded with a space to two places, not
         // with a zero. The hour lies behind the minute (360) and the second (362), although it is
         // printed first.
         b.word(364, 9);
         b.word(360, 5);
         b.word(362, 7);
     },
     IDC_NAV_ZULU_TIME, " 9: 5: 7"},
    {"zulu time order",
     [](NaviBody& b) {
         // Five different values, so a swap of any two words changes the text: 12 from 364, 34
         // from 360 and 56 from 362.
         b.word(364, 12);
         b.word(360, 34);
         b.word(362, 56);
         // The local minute and second, which must not turn up in the zulu text.
         b.word(366, 1);
         b.word(368, 2);
     },
     IDC_NAV_ZULU_TIME, "12:34:56"},
    {"local time shares the hour",
     [](NaviBody& b) {
         // The same body as in the row before, read through the other control: the hour still
         // comes from 364, but minute and second come from 366 and 368, which gives "12: 1: 2".
         b.word(364, 12);
         b.word(360, 34);
         b.word(362, 56);
         b.word(366, 1);
         b.word(368, 2);
     },
     IDC_NAV_LOCAL_TIME, "12: 1: 2"},
    {"time factor", [](NaviBody& b) { b.int64(376, 4); }, IDC_NAV_TIME_FACTOR, "  4"},
    {"time factor high bits", [](NaviBody& b) { b.int64(376, (std::int64_t{1} << 32) + 4); },
     IDC_NAV_TIME_FACTOR, "  4"},
    {"time factor low word signed", [](NaviBody& b) { b.int64(376, 0x7FFFFFFF80000000); },
     IDC_NAV_TIME_FACTOR, "-2147483648"},
    {"flight time", [](NaviBody& b) { b.real(384, 0.25); }, IDC_NAV_FLIGHT_TIME, "2.50 h"},
    {"local second", [](NaviBody& b) { b.int32(392, 3600); }, IDC_NAV_LOCAL_SECOND, "    3600 s"},
    {"monday", [](NaviBody&) {}, IDC_NAV_WEEK_DAY, "Monday"},
    {"wednesday", [](NaviBody& b) { b.word(396, 2); }, IDC_NAV_WEEK_DAY, "Wendsday"},
    {"sunday", [](NaviBody& b) { b.word(396, 6); }, IDC_NAV_WEEK_DAY, "Sunday"},
    {"day 7 keeps the text", [](NaviBody& b) { b.word(396, 7); }, IDC_NAV_WEEK_DAY, "(kept)"},
    {"day 65535 keeps the text", [](NaviBody& b) { b.word(396, 65535); }, IDC_NAV_WEEK_DAY,
     "(kept)"},
    {"month", [](NaviBody& b) { b.word(398, 3); }, IDC_NAV_MONTH, " 3"},
    {"month day", [](NaviBody& b) { b.word(400, 9); }, IDC_NAV_MONTH_DAY, "  9"},
    {"current years", [](NaviBody& b) { b.int32(404, 2004); }, IDC_NAV_CURRENT_YEARS, "2004"},
    {"time zone", [](NaviBody& b) { b.int32(408, -60); }, IDC_NAV_TIME_ZONE, "  -60 m"},
    {"realism sense", [](NaviBody& b) { b.word(412, 100); }, IDC_NAV_REALISM_SENSE, "100"},
    {"realism words are unsigned", [](NaviBody& b) { b.word(414, 65535); }, IDC_NAV_REALISM_SYSTEM,
     "65535"},
    {"reliability sense", [](NaviBody& b) { b.word(416, 7); }, IDC_NAV_RELIABILITY_SENSE, "  7"},
    {"a long text is cut at 31 characters", [](NaviBody& b) { b.real(48, 0x1p90); },
     IDC_NAV_AIRSPEED, "1237940039285380274899124224.00"},
};

// The rows pin the scaling as well as the offsets. A real of 32000 at 56 is divided by 128 and
// reads 250.00 Kts; 8.5 at 104 is multiplied by 60 and reads 510.00 ft/m, while 600 at 152 has the
// same unit and is shown unscaled. The time factor keeps only the low 32 bits, as a signed number.
// 2^90 has 28 digits, so with ".00" it fills the 31 characters and the unit is lost.
TEST(NavigationFormat, EachFieldIsConvertedAndFormatted) {
    for (const FieldCase& c : kFieldCases) {
        // A new body for each row, so that no bytes of an earlier row remain in it.
        NaviBody body;
        c.fill(body);
        // The whole body is formatted for each row and one control's text picked out. EXPECT lets
        // the later rows run after a failure, and `c.what` tells which row failed.
        EXPECT_EQ(shownText(formatNavigation(body.bytes), c.controlId), c.shown) << c.what;
    }
}

// The texts are counted by control, so a control left out, or one given two texts in place of
// another, makes the size fall short of `kNavTextCount`.
TEST(NavigationFormat, EveryDisplayControlGetsOneText) {
    const auto texts = textMap(formatNavigation(NaviBody{}.bytes));
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(kNavTextCount));
    // An entry left without a control would appear under id 0.
    EXPECT_EQ(texts.count(0), 0u);
    EXPECT_EQ(texts.count(IDC_NAV_LOCAL_TIME_COVER), 0u);
}

// The ranges are the gaps that alignment leaves between fields, such as the four bytes between the
// int32 at 40 and the real at 48. A field read too wide or from a wrong offset would pick up 0xFF
// bytes there.
TEST(NavigationFormat, ReservedBytesAreNotRead) {
    NaviBody zero, filled;
    // Each range excludes its end: 48 is already the airspeed. A field added to the body inside
    // one of these gaps must be taken out of this list.
    for (auto [from, to] : {std::pair{44, 48},
                            {124, 128},
                            {308, 312},
                            {354, 356},
                            {370, 376},
                            {402, 404},
                            {418, 424}})
        filled.fill(from, to, 0xFF);
    EXPECT_EQ(textMap(formatNavigation(zero.bytes)), textMap(formatNavigation(filled.bytes)));
}

// A server of four slots with one admitted user in slot 2, which is also the selected slot. Using
// neither the first nor the last slot lets a mixed-up index show.
class NavigationViewTest : public ::testing::Test {
  protected:
    // The slots must be created before one can be allocated, and the slot allocated before it is
    // marked admitted. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(state.slots.create(4));
        state.gui = &gui;
        ASSERT_TRUE(allocateSlot(state.slots, 2, 500));
        state.slots.slot(2).admitted = kOn;
        // `openInstrumentView` is given no slot number, so the selection has to be made before
        // `openView` is called.
        state.slots.selectedSlot = 2;
    }

    // Opens the view as the User Manager does.
    std::unique_ptr<FakeDialog> openView() {
        // The new view is added at the back of `panel`, where the next line picks up its logic.
        // The fixture owns `panel`, so it outlives the dialog returned to the test.
        openInstrumentView(panel, state, SnapshotKind::Navigation);
        return std::make_unique<FakeDialog>(*panel.back().logic, kView);
    }
    // The slot's own buffer, not a copy: a test writes `kNavBodySize` bytes here and then calls
    // `snapshotReady`, which takes no data itself.
    unsigned char* navSnapshot() { return state.slots.slot(2).snapshots.navSnapshot; }

    // The open view is recorded in three places: the view flag, the dialog handle and the slot's
    // window entry. All three must be reset.
    void expectCleared() {
        EXPECT_EQ(state.views.navigationViewOpen, kOff);
        EXPECT_EQ(state.dialogs.navigationView, 0u);
        // The slot may be gone after a release, so its window entry is looked at only while it is
        // allocated.
        if (state.slots.isAllocated(2)) {
            EXPECT_EQ(state.slots.slot(2).windows[kNavigationViewEntry], 0u);
        }
    }

    static constexpr WindowHandle kView = 0x5000;
    ServerState state;
    // Takes a reference to `state`, so it must be declared after it; `SetUp` closes the circle by
    // pointing `state.gui` back here.
    FakeGui gui{state};
    // A handle of its own, so that the owner is not mistaken for the view.
    FakeOwner panel{kView - 1};
};

TEST_F(NavigationViewTest, ASnapshotReplacesEveryValueButAWeekDayOutOfRange) {
    auto view = openView();
    NaviBody body;
    body.real(8, 10001750.0);
    // The high half is set too, so the expected "  4" shows that it is dropped on this path as
    // well.
    body.int64(376, (std::int64_t{1} << 32) + 4);
    // Days count from Monday as 0, so 4 is Friday.
    body.word(396, 4);
    std::memcpy(navSnapshot(), body.bytes, kNavBodySize);
    view->snapshotReady();
    EXPECT_EQ(view->texts[IDC_NAV_LATITUDE], "90.000\xB0");
    EXPECT_EQ(view->texts[IDC_NAV_TIME_FACTOR], "  4");
    EXPECT_EQ(view->texts[IDC_NAV_WEEK_DAY], "Friday");
    EXPECT_EQ(view->texts.count(IDC_NAV_LOCAL_TIME_COVER), 0u);

    // The next snapshot replaces every value, except a week day out of range.
    body.real(8, -10001750.0);
    // One past Sunday, which is 6. The formatter gives no new day text for it, so Friday from the
    // first snapshot must remain while the latitude changes sign.
    body.word(396, 7);
    std::memcpy(navSnapshot(), body.bytes, kNavBodySize);
    view->snapshotReady();
    EXPECT_EQ(view->texts[IDC_NAV_LATITUDE], "-90.000\xB0");
    EXPECT_EQ(view->texts[IDC_NAV_WEEK_DAY], "Friday");
}

TEST_F(NavigationViewTest, AReleaseOfTheSlotClosesTheView) {
    auto view = openView();
    FakeDialog* v = view.get();
    // Ties closing the fake window to the dialog's close command: the release closes `kView`
    // through `gui`, which runs this lambda, and the view then clears its own records. It holds a
    // bare pointer, so `view` must live until the release is over.
    gui.addWindow(kView, [v] { v->command(kCloseCommandId); });
    releaseSlot(state.slots, gui, 2, ReleaseWay::Delete);
    // Exactly one close, and of this window only; a second close of the same handle would lengthen
    // the list.
    EXPECT_EQ(gui.closed(), std::vector<WindowHandle>{kView});
    EXPECT_TRUE(view->closed);
    expectCleared();
}

}  // namespace
