// The main window's commands, the About box and the Server Option dialog, through the fakes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "alerts/alert_limits.h"
#include "fake_dialog.h"
#include "fake_gui.h"
#include "fake_main_window.h"
#include "net/hub/user_manager_dialog.h"
#include "resource.h"
#include "shell/about_dialog.h"
#include "shell/main_window.h"
#include "shell/server_option_dialog.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"

namespace {

// Drives the main window's commands and its dialogs without a real window. A command goes to
// mainWindowCommand, and FakeMainWindow records what it opened. A test then wraps the recorded
// logic and handle in a FakeDialog, which starts the dialog and lets the test send commands and
// read texts. Results are checked in the shared ServerState: the handle in state.dialogs is set
// while a dialog is open and zero again after it closes, and an open one is not opened a second
// time.
class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(state.slots.create(6));
        state.gui = &gui;
    }
    // Puts a user straight into slot i as connected and admitted, with no network involved. A
    // failed ASSERT here leaves only this helper, not the calling test.
    void admit(int i, const char* callsign) {
        ASSERT_TRUE(allocateSlot(state.slots, i, 100 + i));
        std::strcpy(state.slots.slot(i).callsign, callsign);
        state.slots.slot(i).connState = kConnected;
        state.slots.slot(i).admitted = kOn;
    }

    // Declared before gui, which is built from it and so must be destroyed first.
    ServerState state;
    FakeGui gui{state};
    FakeMainWindow window;
};

// Rows count the users in the list, not the slots: with slots 0, 2 and 5 taken, row 2 is slot 5.
TEST_F(ShellTest, UserManagerOpensForTheSelectedRowOnce) {
    admit(0, "A");
    admit(2, "B");
    admit(5, "C");
    gui.refreshUserList();
    mainWindowCommand(state, window, IDC_USER_MANAGER);  // no selection: nothing
    EXPECT_TRUE(window.opened.empty());
    window.row = 7;  // a row without a slot
    mainWindowCommand(state, window, IDC_USER_MANAGER);
    EXPECT_TRUE(window.opened.empty());
    window.row = 2;
    mainWindowCommand(state, window, IDC_USER_MANAGER);
    ASSERT_EQ(window.opened.size(), 1u);
    EXPECT_EQ(window.opened[0].resourceId, IDD_USER_MANAGER);
    EXPECT_EQ(state.slots.selectedSlot, 5);
    EXPECT_NE(state.dialogs.userManager, 0u);
    // Row 0 would be slot 0, so selectedSlot staying at 5 shows that a refused opening leaves the
    // selection alone too.
    window.row = 0;
    mainWindowCommand(state, window, IDC_USER_MANAGER);  // already open
    EXPECT_EQ(window.opened.size(), 1u);
    EXPECT_EQ(state.slots.selectedSlot, 5);
}

TEST_F(ShellTest, UserManagerRegistersInEntryZeroAndClearsItOnClose) {
    admit(1, "A");
    gui.refreshUserList();
    window.row = 0;
    mainWindowCommand(state, window, IDC_USER_MANAGER);
    ASSERT_EQ(window.opened.size(), 1u);
    const WindowHandle panel = window.opened[0].handle;
    // Building the FakeDialog starts the panel's logic, after which the user's own windows entry
    // holds the panel's handle.
    FakeDialog dialog(*window.opened[0].logic, panel);
    EXPECT_EQ(state.slots.slot(1).windows[kUserManagerEntry], panel);
    EXPECT_EQ(state.dialogs.userManager, panel);
    EXPECT_FALSE(dialog.command(3001 + 1000));  // not a command of this panel
    EXPECT_TRUE(dialog.command(IDC_UM_CLOSE));
    EXPECT_TRUE(dialog.closed);
    EXPECT_EQ(state.slots.slot(1).windows[kUserManagerEntry], 0u);
    EXPECT_EQ(state.dialogs.userManager, 0u);
}

// The row was picked, then the user went (and another may have come) before the panel opened:
// the panel closes at once without touching the record.
TEST_F(ShellTest, UserManagerForAUserWhoWentClosesAtOnce) {
    admit(1, "A");
    gui.refreshUserList();
    // The serial is taken while A still holds the slot. Slot number 1 alone could not tell A from
    // B, who gets the same slot later.
    std::uint32_t serial = 0;
    ASSERT_EQ(slotForListRow(state.slots, 0, &serial), 1);
    releaseSlot(state.slots, gui, 1, ReleaseWay::Delete);
    // The first pass finds the slot empty, the second finds B in it; the serial kept from A must
    // match neither.
    for (bool another : {false, true}) {
        SCOPED_TRACE(another);
        if (another) admit(1, "B");
        FakeOwner owner{0x1fff};
        openUserManager(owner, state, 1, serial);
        FakeDialog panel(*owner.back().logic, 0x2000);
        EXPECT_TRUE(panel.closed);
        EXPECT_TRUE(panel.texts.empty());
        EXPECT_EQ(state.dialogs.userManager, 0u);
        if (another) {
            EXPECT_EQ(state.slots.slot(1).windows[kUserManagerEntry], 0u);
        }
    }
}

TEST_F(ShellTest, MenuCommandsOpenEachDialogAtMostOnce) {
    // Each command is sent twice, yet opened ends with two entries, About and Server Option,
    // because the Radar and the Graph are recorded in lists of their own.
    for (int k = 0; k < 2; ++k) mainWindowCommand(state, window, ID_ABOUT);
    for (int k = 0; k < 2; ++k) mainWindowCommand(state, window, ID_SERVER_OPTION);
    for (int k = 0; k < 2; ++k) mainWindowCommand(state, window, IDC_RADAR);
    mainWindowCommand(state, window, ID_FILE_GRAPH);
    ASSERT_EQ(window.opened.size(), 2u);
    EXPECT_EQ(window.radars.size(), 1u);  // the Radar is a window of its own, opened once
    EXPECT_EQ(window.radarResourceId, IDD_RADAR);
    EXPECT_EQ(window.graphs.size(), 1u);  // so is the Graph
    EXPECT_EQ(window.opened[0].resourceId, IDD_ABOUT);
    EXPECT_EQ(window.opened[1].resourceId, IDD_SERVER_OPTION);
    // Read before and after ID_FILE_CLOSE, so the change to 0 can come only from that command.
    EXPECT_EQ(window.quitCode, -100);
    mainWindowCommand(state, window, ID_FILE_CLOSE);
    EXPECT_EQ(window.quitCode, 0);
}

TEST_F(ShellTest, AboutClosesOnAnyCommand) {
    openAbout(window, state);
    ASSERT_EQ(window.opened.size(), 1u);
    FakeDialog dialog(*window.opened[0].logic, window.opened[0].handle);
    EXPECT_EQ(state.dialogs.about, window.opened[0].handle);
    EXPECT_TRUE(dialog.command(12345));
    EXPECT_TRUE(dialog.closed);
    EXPECT_EQ(state.dialogs.about, 0u);
}

TEST(ServerOption, ShowsSlotCountAndLimitsAndReadsThemBack) {
    ServerState state;
    ASSERT_TRUE(state.slots.create(256));
    state.accessLimits.maxRate = 5000;
    state.accessLimits.minBufferKB = -3;
    FakeMainWindow window;
    openServerOption(window, state);
    ASSERT_EQ(window.opened.size(), 1u);
    FakeDialog dialog(*window.opened[0].logic, window.opened[0].handle);
    EXPECT_EQ(dialog.texts[IDC_MAX_SLOTS_LABEL], "MAX Number of User:      256");
    // The numbers are left-aligned and padded with spaces to eight characters.
    EXPECT_EQ(dialog.texts[IDC_MAX_RATE], "5000    ");
    EXPECT_EQ(dialog.texts[IDC_MIN_BUFFER], "-3      ");
    EXPECT_EQ(dialog.texts[IDC_MIN_RATE], "0       ");

    EXPECT_FALSE(dialog.command(kCancelCommandId));  // the close box does nothing
    EXPECT_FALSE(dialog.closed);

    // Input is converted, not refused: no leading number gives 0, leading spaces and trailing
    // letters are skipped so "  12kb" gives 12, a minus sign is kept, and a value too large for 32
    // bits stops at INT32_MAX.
    dialog.texts[IDC_MAX_RATE] = "abc";
    dialog.texts[IDC_MAX_BUFFER] = "  12kb";
    dialog.texts[IDC_MIN_RATE] = "-40";
    dialog.texts[IDC_MIN_BUFFER] = "99999999999";
    EXPECT_TRUE(dialog.command(kOkCommandId));
    EXPECT_TRUE(dialog.closed);
    EXPECT_EQ(state.dialogs.serverOption, 0u);
    EXPECT_EQ(state.accessLimits.maxRate, 0);
    EXPECT_EQ(state.accessLimits.maxBufferKB, 12);
    EXPECT_EQ(state.accessLimits.minRate, -40);
    EXPECT_EQ(state.accessLimits.minBufferKB, INT32_MAX);

    // A new dialog takes its texts from the state, so the "abc" typed earlier comes back as 0.
    ServerOptionDialog again(state);
    FakeDialog reopened(again);
    EXPECT_EQ(reopened.texts[IDC_MAX_RATE], "0       ");
}

// "Watch every user": shown as start-up read it, in force at once when changed and kept in
// Alerts.txt with the limits in force; unchanged, the file is not written.
TEST(ServerOption, WatchEveryUserIsTakenAndKeptInAlertsTxt) {
    TempDir dir;
    ServerState state;
    state.serverDir = dir.path;
    ASSERT_TRUE(state.slots.create(2));
    // A limit the dialog is not used to change here; finding 45 in the file later proves that the
    // limits in force were written along with the check box.
    state.alerts.setLimits.bankDeg = 45;
    state.views.watchEveryUser = kOn;
    FakeMainWindow window;
    openServerOption(window, state);
    FakeDialog dialog(*window.opened[0].logic, window.opened[0].handle);
    EXPECT_TRUE(dialog.isChecked(IDC_SO_WATCH_EVERY_USER));
    EXPECT_TRUE(dialog.command(kOkCommandId));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Alerts.txt")));

    // Emptied so that index 0 is the dialog opened next.
    window.opened.clear();
    openServerOption(window, state);
    FakeDialog second(*window.opened[0].logic, window.opened[0].handle);
    second.setChecked(IDC_SO_WATCH_EVERY_USER, false);
    EXPECT_TRUE(second.command(kOkCommandId));
    EXPECT_TRUE(second.boxes.empty());
    // The change must reach both the running view setting and the alert limits, which are also
    // marked as set.
    EXPECT_EQ(state.views.watchEveryUser.load(), kOff);
    EXPECT_FALSE(state.alerts.setLimits.watchEveryUser);
    EXPECT_EQ(state.alerts.limitsSet.load(), 1);
    // Parsed back with the program's own reader, so the test depends on the values kept and not on
    // the file's layout.
    AlertLimits kept;
    ASSERT_TRUE(parseAlertLimits(dir.read("Alerts.txt"), kept));
    EXPECT_FALSE(kept.watchEveryUser);
    EXPECT_EQ(kept.bankDeg, 45);
}

}  // namespace
