// The Board: the texts of a user's row, the order a heading sorts the rows in, and the window's
// logic through a fake list: only changed cells set, the alert colour, sorting, the selection that
// follows its user, the double click.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board_columns.h"
#include "board/board_view.h"
#include "fake_board.h"
#include "fake_main_window.h"
#include "flight_snapshot.h"
#include "intake/snapshots.h"
#include "null_gui.h"
#include "resource.h"
#include "shell/main_window.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"

namespace {

std::int64_t clockNow = 0;
std::int64_t testClock() {
    return clockNow;
}

// A user's fix and flight values as a "navi" body gives them, arrived at timeMs.
BoardUser flyingUser(const Flight& flight, double headingDeg, std::int64_t timeMs) {
    auto body = naviBody(flight);
    le::putF64(body.data() + 280, headingDeg);  // true heading
    RadarTrack track;
    track.addNavi(body.data(), timeMs);
    BoardUser u;
    u.slot = 0;
    std::strcpy(u.callsign, "ALPHA");
    u.connected = true;
    u.hasFix = track.latest(u.fix, u.flight);
    return u;
}

std::vector<std::string> texts(const BoardRow& row) {
    return std::vector<std::string>(std::begin(row.text), std::end(row.text));
}

TEST(BoardRowTest, AFlyingUsersRowShowsItsSnapshotInTheBoardsUnits) {
    Flight f;
    f.altitudeFt = 3500;
    f.groundFt = 1200;
    f.airspeedKt = 96.4;
    f.verticalFtMin = -640;
    f.bankDeg = -25.25;
    f.g = 1.234;
    BoardUser u = flyingUser(f, 359.4, 10000);
    BoardRow row;
    formatBoardRow(u, 12900, row);
    EXPECT_EQ(texts(row), (std::vector<std::string>{"ALPHA", "connected", "3500", "2300", "96",
                                                    "359\xB0", "-640", "-25.2\xB0", "1.23", "no",
                                                    "off", "off", "2", "", "-", "-"}));
    EXPECT_FALSE(row.alert);
}

TEST(BoardRowTest, EachStateOfARowHasItsText) {
    struct Case {
        const char* what;
        void (*set)(BoardUser&);
        int column;
        const char* text;
    };
    const Case cases[] = {
        {"no data yet", [](BoardUser& u) { u.hasFix = false; }, kBoardAltitude, "-"},
        {"no data, no age", [](BoardUser& u) { u.hasFix = false; }, kBoardAge, "-"},
        {"gone", [](BoardUser& u) { u.connected = false; }, kBoardState, "disconnected"},
        {"on the ground", [](BoardUser& u) { u.flight.onGround = true; }, kBoardOnGround, "yes"},
        {"heading below north", [](BoardUser& u) { u.fix.headingDeg = -90; }, kBoardHeading,
         "270\xB0"},
        {"control byte", [](BoardUser& u) { u.callsign[1] = '\t'; }, kBoardCallsign, "A_PHA"},
        {"DEL", [](BoardUser& u) { u.callsign[4] = '\x7f'; }, kBoardCallsign, "ALPH_"},
        {"32 characters, the longest",
         [](BoardUser& u) { std::strcpy(u.callsign, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"); },
         kBoardCallsign, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
        {"registering", [](BoardUser& u) { u.recording = true; }, kBoardRecording, "registering"},
        {"one line",
         [](BoardUser& u) {
             u.recording = true;
             u.recordedLines = 1;
         },
         kBoardRecording, "1 line"},
        {"lines",
         [](BoardUser& u) {
             u.recording = true;
             u.recordedLines = 240;
         },
         kBoardRecording, "240 lines"},
        {"lines of a recording that ended", [](BoardUser& u) { u.recordedLines = 240; },
         kBoardRecording, "off"},
        {"active", [](BoardUser& u) { u.transitionActive = true; }, kBoardTransition,
         "active, 0 crossings"},
        {"crossings",
         [](BoardUser& u) {
             u.transitionActive = true;
             u.crossings = 3;
         },
         kBoardTransition, "active, 3 crossings"},
        {"zones held", [](BoardUser& u) { u.zonesHeld = 2; }, kBoardTransition, "off, 2 zones"},
        {"one alert", [](BoardUser& u) { u.alerts = 1u << kAlertStall; }, kBoardAlert, "stall"},
        {"alerts in their order",
         [](BoardUser& u) { u.alerts = 1u << kAlertEngine2 | 1u << kAlertBank; }, kBoardAlert,
         "bank, engine 2"},
        {"more than a cell holds", [](BoardUser& u) { u.alerts = 0x7FF; }, kBoardAlert,
         "stall, overspeed, bank, g, sink"},
    };
    for (const Case& c : cases) {
        BoardUser u = flyingUser(Flight(), 0, 10000);
        c.set(u);
        BoardRow row;
        formatBoardRow(u, 10000, row);
        EXPECT_STREQ(row.text[c.column], c.text) << c.what;
        EXPECT_EQ(row.alert, u.alerts != 0) << c.what;
    }
}

BoardRow rowOf(int slot, const char* callsign, double altitude, bool hasFix = true) {
    BoardUser u = flyingUser(Flight(), 0, 0);
    u.slot = slot;
    std::strcpy(u.callsign, callsign);
    u.fix.altitudeFt = altitude;
    u.hasFix = hasFix;
    BoardRow row;
    formatBoardRow(u, 0, row);
    return row;
}

std::vector<int> slotsOf(const std::vector<BoardRow>& rows) {
    std::vector<int> slots;
    for (const BoardRow& r : rows) slots.push_back(r.slot);
    return slots;
}

TEST(BoardRowTest, AHeadingSortsByNumberOrTextEitherWayWithUsersWithoutDataLast) {
    const std::vector<BoardRow> rows = {rowOf(0, "CHARLIE", 900), rowOf(1, "ALPHA", 12000),
                                        rowOf(2, "DELTA", 0, false), rowOf(3, "BRAVO", 900),
                                        rowOf(4, "ECHO", 2000)};
    struct Case {
        int column;
        bool descending;
        std::vector<int> slots;
    };
    const Case cases[] = {
        // 12000 after 900 and 2000: numbers, not their texts; equal ones keep slot order.
        {kBoardAltitude, false, {0, 3, 4, 1, 2}},
        {kBoardAltitude, true, {1, 4, 0, 3, 2}},
        {kBoardCallsign, false, {1, 3, 0, 2, 4}},
        {kBoardCallsign, true, {4, 2, 0, 3, 1}},
        {-1, false, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<BoardRow> sorted = rows;
        sortBoardRows(sorted, c.column, c.descending);
        EXPECT_EQ(slotsOf(sorted), c.slots) << c.column << (c.descending ? " down" : " up");
    }
}

TEST(BoardRowTest, RecordingSortsOffThenRegisteringThenByLines) {
    std::vector<BoardRow> rows;
    const int lines[] = {12, -1, 0, 3};  // -1: not recording
    for (int k = 0; k < 4; ++k) {
        BoardUser u = flyingUser(Flight(), 0, 0);
        u.slot = k;
        u.recording = lines[k] >= 0;
        u.recordedLines = lines[k] > 0 ? static_cast<std::uint32_t>(lines[k]) : 0;
        formatBoardRow(u, 0, rows.emplace_back());
    }
    sortBoardRows(rows, kBoardRecording, false);
    EXPECT_EQ(slotsOf(rows), (std::vector<int>{1, 2, 3, 0}));
}

TEST(LogStreamLinesTest, LinesWrittenCountsWholeTakesAndStartsAgainAtOpen) {
    TempDir dir;
    LogStream log;
    ASSERT_TRUE(log.open(dir.file("a.log").c_str()));
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(log.beginLine());
        log.write("x");
        log.endLine();
    }
    EXPECT_EQ(log.linesWritten(), 3u);
    ASSERT_TRUE(log.open(dir.file("b.log").c_str()));
    EXPECT_EQ(log.linesWritten(), 0u);
}

TEST(BoardColumns, TheRoomBeyondTheirOwnWidthsIsSharedAndNoneShrinks) {
    const std::vector<int> natural = {100, 50, 50};
    const struct {
        int listWidth;
        std::vector<int> widths;
    } cases[] = {
        {200, {100, 50, 50}},  // just room for them
        {120, {100, 50, 50}},  // narrower: their own widths, the list scrolls
        {400, {200, 100, 100}},
        {203, {101, 50, 52}},  // the last column takes what rounding leaves
    };
    for (const auto& c : cases)
        EXPECT_EQ(stretchedColumnWidths(natural, c.listWidth), c.widths) << c.listWidth;
    EXPECT_TRUE(stretchedColumnWidths({}, 500).empty());
}

// Three admitted users; slot 1 gone (disconnected).
class BoardViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        state.gui = &gui;
        ASSERT_TRUE(state.slots.create(4));
        clockNow = 100000;
        user(0, "ALPHA", 0, true);
        user(1, "BRAVO", 1, false);
        user(2, "CHARLIE", 2, true);
    }
    void user(int i, const char* callsign, int row, bool connected) {
        ASSERT_TRUE(allocateSlot(state.slots, i, 100 + i));
        UserSlot& s = state.slots.slot(i);
        std::strcpy(s.callsign, callsign);
        s.admitted = kOn;
        s.connState = connected ? kConnected : kDisconnected;
        s.listRow = row;
    }
    void snapshot(int i, const Flight& f) {
        const auto body = naviBody(f);
        storeSnapshot(state, i, SnapshotKind::Navigation, body.data());
    }

    NullGui gui;
    ServerState state;
    BoardView view{state, testClock};
};

TEST_F(BoardViewTest, OpeningRaisesTheBoardFlagShowsEveryUserAndEscapeClosesIt) {
    {
        FakeBoardWindow window(view);
        EXPECT_EQ(state.views.boardOpen, kOn);
        EXPECT_EQ(window.timerMs, kBoardRefreshMs);
        EXPECT_EQ(window.headings.size(), static_cast<std::size_t>(kBoardColumnCount));
        EXPECT_EQ(window.column(kBoardCallsign),
                  (std::vector<std::string>{"ALPHA", "BRAVO", "CHARLIE"}));
        EXPECT_EQ(window.column(kBoardState),
                  (std::vector<std::string>{"connected", "disconnected", "connected"}));
        EXPECT_TRUE(view.onCommand(window, kCancelCommandId));
        EXPECT_TRUE(window.closed);
    }
    EXPECT_EQ(state.views.boardOpen, kOff);
}

TEST_F(BoardViewTest, AlertLimitsOpensTheDialogModalOverTheBoard) {
    state.alerts.setLimits.bankDeg = 45;
    FakeBoardWindow window(view);
    EXPECT_TRUE(view.onCommand(window, IDC_BOARD_ALERT_LIMITS));
    ASSERT_EQ(window.opened.size(), 1u);
    EXPECT_EQ(window.opened[0].resourceId, IDD_ALERT_LIMITS);
    EXPECT_TRUE(window.opened[0].modal);
    EXPECT_FALSE(window.closed);
    FakeDialog dialog(*window.opened[0].logic, window.opened[0].handle);
    EXPECT_EQ(dialog.texts[IDC_AL_BANK], "45");
}

TEST_F(BoardViewTest, ARefreshSetsOnlyTheCellsThatChanged) {
    FakeBoardWindow window(view);
    EXPECT_EQ(window.holds, 1);  // the first rows: drawn in one piece
    snapshot(0, Flight());
    view.refresh(window);
    window.cellsSet = 0;
    view.refresh(window);
    EXPECT_EQ(window.cellsSet, 0);  // nothing changed: nothing set
    EXPECT_EQ(window.holds, 1);     // a few cells are drawn each on its own
    EXPECT_FALSE(window.held);

    Flight climbing;
    climbing.altitudeFt = 3100;
    snapshot(0, climbing);
    view.refresh(window);
    EXPECT_EQ(window.cellsSet, 2);  // altitude and height above the ground
    EXPECT_EQ(window.cells[0][kBoardAltitude], "3100");

    // A user that leaves takes its row; one that comes gets one.
    releaseSlot(state.slots, gui, 1, ReleaseWay::Delete);
    view.refresh(window);
    EXPECT_EQ(window.column(kBoardCallsign), (std::vector<std::string>{"ALPHA", "CHARLIE"}));
    user(3, "DELTA", 2, true);
    view.refresh(window);
    EXPECT_EQ(window.column(kBoardCallsign),
              (std::vector<std::string>{"ALPHA", "CHARLIE", "DELTA"}));
}

TEST_F(BoardViewTest, AStallingUsersRowTurnsToAlertAndBackWhenItClears) {
    state.alerts.ready = 1;  // no log open: the lines are dropped, the alerts still judged
    state.alerts.limits.onsetS = state.alerts.limits.clearS = 0;  // at the first snapshot
    FakeBoardWindow window(view);
    Flight stalling;
    stalling.stallWarning = 1;
    stalling.airspeedKt = 44;
    snapshot(2, stalling);
    view.refresh(window);
    EXPECT_EQ(window.alerts, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(window.cells[2][kBoardAlert], "stall");
    snapshot(2, Flight());
    view.refresh(window);
    EXPECT_EQ(window.alerts, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(window.cells[2][kBoardAlert], "");
}

TEST_F(BoardViewTest, AHeadingSortsTheRowsAndAgainTurnsThemRound) {
    Flight f;
    f.altitudeFt = 5000;
    snapshot(0, f);
    f.altitudeFt = 9000;
    snapshot(2, f);
    FakeBoardWindow window(view);
    view.onColumnClick(window, kBoardAltitude);
    EXPECT_EQ(window.column(kBoardCallsign),
              (std::vector<std::string>{"ALPHA", "CHARLIE", "BRAVO"}));  // no data: last
    const int holds = window.holds;
    view.onColumnClick(window, kBoardAltitude);
    EXPECT_TRUE(view.descending());
    EXPECT_EQ(window.holds, holds);  // two rows swapped: few cells
    EXPECT_EQ(window.column(kBoardCallsign),
              (std::vector<std::string>{"CHARLIE", "ALPHA", "BRAVO"}));
    view.onColumnClick(window, kBoardCallsign);  // another heading starts from the top
    EXPECT_FALSE(view.descending());
    EXPECT_EQ(window.column(kBoardCallsign),
              (std::vector<std::string>{"ALPHA", "BRAVO", "CHARLIE"}));
}

TEST_F(BoardViewTest, TheSelectionStaysWithItsUserAsTheRowsMoveAndGoesWhenTheUserLeaves) {
    Flight f;
    f.altitudeFt = 5000;
    snapshot(0, f);
    f.altitudeFt = 9000;
    snapshot(2, f);
    FakeBoardWindow window(view);
    view.onColumnClick(window, kBoardAltitude);  // ALPHA, CHARLIE, BRAVO
    window.click(0);
    ASSERT_EQ(window.selectedCallsign(), "ALPHA");

    // A refresh that reorders: ALPHA climbs above CHARLIE.
    f.altitudeFt = 12000;
    snapshot(0, f);
    view.refresh(window);
    EXPECT_EQ(window.column(kBoardCallsign),
              (std::vector<std::string>{"CHARLIE", "ALPHA", "BRAVO"}));
    EXPECT_EQ(window.selectedCallsign(), "ALPHA");
    EXPECT_EQ(window.focusedRow, window.selectedRow);

    // A heading that reorders; a double click on the selected row then opens ALPHA's.
    view.onColumnClick(window, kBoardCallsign);  // ALPHA, BRAVO, CHARLIE
    view.onColumnClick(window, kBoardCallsign);  // CHARLIE, BRAVO, ALPHA
    EXPECT_EQ(window.selectedRow, 2);
    EXPECT_EQ(window.focusedRow, 2);
    view.onDoubleClick(window, window.selectedRow);
    EXPECT_EQ(window.usersListRow, 0);

    // Another row picked; its user leaves with rows below it: no row is selected.
    window.click(1);
    view.onColumnClick(window, kBoardCallsign);  // ALPHA, BRAVO, CHARLIE
    ASSERT_EQ(window.selectedCallsign(), "BRAVO");
    releaseSlot(state.slots, gui, 1, ReleaseWay::Delete);
    view.refresh(window);
    EXPECT_EQ(window.column(kBoardCallsign), (std::vector<std::string>{"ALPHA", "CHARLIE"}));
    EXPECT_EQ(window.selectedRow, -1);
    EXPECT_EQ(window.focusedRow, -1);
    // Nor does the selection come back with a new user in the same slot.
    user(1, "BRAVO", 1, false);
    view.onColumnClick(window, kBoardCallsign);
    EXPECT_EQ(window.selectedRow, -1);

    // A click below the rows clears the selection; the rows' moves then leave it cleared.
    window.click(0);
    window.click(-1);
    view.onColumnClick(window, kBoardCallsign);
    EXPECT_EQ(window.selectedRow, -1);
}

TEST_F(BoardViewTest, AMovedSelectionStaysInViewIfItWasAndAnUnmovedOneCostsNothing) {
    Flight f;
    f.altitudeFt = 9000;
    snapshot(0, f);
    f.altitudeFt = 5000;
    snapshot(2, f);
    FakeBoardWindow window(view);
    window.rowsInView = 1;
    view.onColumnClick(window, kBoardCallsign);  // ALPHA, BRAVO, CHARLIE
    window.click(0);
    view.onColumnClick(window, kBoardCallsign);  // CHARLIE, BRAVO, ALPHA
    EXPECT_EQ(window.selectedRow, 2);
    EXPECT_EQ(window.topRow, 2);  // in view before, so scrolled to

    // Scrolled away from it, the list stays where the operator put it.
    window.topRow = 0;
    view.onColumnClick(window, kBoardAltitude);  // CHARLIE, ALPHA, BRAVO
    EXPECT_EQ(window.selectedRow, 1);
    EXPECT_EQ(window.topRow, 0);

    // BRAVO, without data, stays last whatever the others do: its row is never set again.
    window.click(2);
    const int selections = window.selectionsSet;
    view.refresh(window);
    f.altitudeFt = 1000;
    snapshot(0, f);
    window.cellsSet = 0;
    view.refresh(window);  // ALPHA, CHARLIE, BRAVO
    EXPECT_EQ(window.column(kBoardCallsign),
              (std::vector<std::string>{"ALPHA", "CHARLIE", "BRAVO"}));
    EXPECT_EQ(window.selectionsSet, selections);
    EXPECT_EQ(window.selectedCallsign(), "BRAVO");
    EXPECT_EQ(window.cellsSet, 2 * 3);  // call-sign, altitude and height of the two that swapped
}

TEST_F(BoardViewTest, ADoubleClickSelectsTheUserAndOpensItsUserManager) {
    FakeBoardWindow window(view);
    view.onColumnClick(window, kBoardCallsign);
    view.onColumnClick(window, kBoardCallsign);  // CHARLIE, BRAVO, ALPHA
    view.onDoubleClick(window, 0);
    EXPECT_EQ(window.usersListRow, 2);
    EXPECT_EQ(window.userManagerPresses, 1);

    // Its User Manager open already: brought to the front.
    state.slots.selectedSlot = 2;
    state.dialogs.userManager = 0x77;
    view.onDoubleClick(window, 0);
    EXPECT_EQ(window.front, (std::vector<WindowHandle>{0x77}));
    EXPECT_EQ(window.userManagerPresses, 1);

    // Another user's: closed, and the row's opened.
    view.onDoubleClick(window, 2);
    EXPECT_EQ(window.usersListRow, 0);
    EXPECT_EQ(window.closedWindows, (std::vector<WindowHandle>{0x77}));
    EXPECT_EQ(window.userManagerPresses, 2);

    // Off the rows, or on a user that left since the refresh: nothing.
    releaseSlot(state.slots, gui, 1, ReleaseWay::Delete);
    view.onDoubleClick(window, 1);
    view.onDoubleClick(window, 7);
    EXPECT_EQ(window.userManagerPresses, 2);
}

TEST_F(BoardViewTest, TheMenusBoardOpensOneBoardAndAgainBringsItToTheFront) {
    FakeMainWindow main;
    mainWindowCommand(state, main, ID_FILE_BOARD);
    mainWindowCommand(state, main, ID_FILE_BOARD);
    EXPECT_EQ(main.boards.size(), 1u);
    EXPECT_EQ(main.boardResourceId, IDD_BOARD);
    EXPECT_EQ(main.broughtToFront, (std::vector<WindowHandle>{0xA00}));
}

}  // namespace
