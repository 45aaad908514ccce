// The User Manager panel through the fake dialog port: its fields, Go out, Delete, Checksum.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "fake_dialog.h"
#include "fake_gui.h"
#include "net/hub/checksum_statistics_dialog.h"
#include "net/hub/user_manager_dialog.h"
#include "resource.h"
#include "shell/slots/server_state.h"

namespace {

// Drives the User Manager panel against a real socket pair, so that what Go out sends can be read
// at the client's end. SetUp puts one connected, admitted user in slot 2, openPanel opens the
// panel on it, and the tests press buttons by control identifier. They then look at the message
// boxes, the slot, the go-out list and the window entries in the shared server state. The panel's
// handle must agree in the owner, the fake dialog and the fake gui port, because Delete closes
// windows through that port.
class UserManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(state.slots.create(4));
        state.gui = &gui;
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        // The slot takes pair[0] as the server's end, and the test keeps pair[1] to play the
        // client.
        ASSERT_TRUE(allocateSlot(state.slots, 2, static_cast<SocketHandle>(pair[0])));
        UserSlot& s = slot();
        std::strcpy(s.callsign, "ABC");
        std::strcpy(s.userType, "student");
        std::strcpy(s.aircraftMaker, "Cessna");
        std::strcpy(s.aircraftModel, "172");
        std::strcpy(s.engineType, "piston");
        s.userDir = "C:\\KES\\UserData\\ABC";
        // The panel adds one before dividing by 1024, so 102399 is shown as exactly 100 KB.
        s.bufferSize = 102399;
        s.transferRate = 5000;
        s.engineCount = 2;
        s.connState = kConnected;
        s.admitted = kOn;
        gui.refreshUserList();
    }
    void TearDown() override {
        ::close(pair[0]);
        // A test that closes the client's end itself sets pair[1] to -1, so that the descriptor is
        // not closed twice.
        if (pair[1] >= 0) ::close(pair[1]);
    }

    UserSlot& slot() { return state.slots.slot(2); }

    // Opens the panel for slot 2 as the main window does, with the fake gui port able to close it.
    std::unique_ptr<FakeDialog> openPanel() {
        openUserManager(owner, state, 2, slot().serial);
        auto panel = std::make_unique<FakeDialog>(*owner.back().logic, 0x2000);
        FakeDialog* p = panel.get();
        // The closer holds a bare pointer to the panel, so the returned panel must outlive any
        // close of window 0x2000 through the gui port.
        gui.addWindow(0x2000, [p] { p->command(IDC_UM_CLOSE); });
        return panel;
    }

    std::string peerRead() {
        char buf[64];
        // MSG_DONTWAIT keeps a test that expects no message from blocking. An empty string stands
        // for nothing waiting, a closed peer or a failed read.
        const auto n = ::recv(pair[1], buf, sizeof buf, MSG_DONTWAIT);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
    }

    // The state comes before the gui because the gui is built from it and so must also be
    // destroyed first.
    ServerState state;
    FakeGui gui{state};
    int pair[2] = {-1, -1};
    FakeOwner owner{0x1fff};  // the main window: its first dialog is 0x2000
};

TEST_F(UserManagerTest, FieldsAreFilledWhenItOpens) {
    auto panel = openPanel();
    EXPECT_EQ(slot().windows[kUserManagerEntry], 0x2000u);
    const std::map<int, std::string> expected = {
        {IDC_UM_CALLSIGN, "ABC"},
        {IDC_UM_BUFFER, "     100 KB"},
        {IDC_UM_RATE, "    5000 B/s"},
        {IDC_UM_TYPE, "student"},
        {IDC_UM_USER_DIR, "C:\\KES\\UserData\\ABC"},
        {IDC_UM_PROC, ""},
        {IDC_UM_STATUS, "CONNECTED"},
        {IDC_UM_MANUFACT, "Cessna"},
        {IDC_UM_MODEL, "172"},
        {IDC_UM_NUM_ENG, "2"},
        {IDC_UM_TYPE_ENG, "piston"},
    };
    // Comparing the whole map also catches a field that was left unfilled or one filled
    // unexpectedly; IDC_UM_PROC has to be there although its text is empty.
    EXPECT_EQ(panel->texts, expected);
}

// The figure is bufferSize plus one, divided by 1024 and cut towards zero: 1022 gives 1023 / 1024
// = 0, 1023 gives 1, and -2000 gives -1999 / 1024 = -1. INT32_MAX wraps to -2147483648 when one is
// added, hence -2097152. The number is padded to eight characters.
TEST_F(UserManagerTest, BufferIsShownInWholeKilobytes) {
    const struct {
        std::int32_t bufferSize;
        const char* shown;
    } cases[] = {
        {1022, "       0 KB"}, {1023, "       1 KB"},  {2046, "       1 KB"},
        {-1, "       0 KB"},   {-2000, "      -1 KB"}, {INT32_MAX, "-2097152 KB"},
    };
    for (const auto& c : cases) {
        slot().bufferSize = c.bufferSize;
        slot().connState = kDisconnected;
        auto panel = openPanel();
        EXPECT_EQ(panel->texts[IDC_UM_BUFFER], c.shown) << c.bufferSize;
        EXPECT_EQ(panel->texts[IDC_UM_STATUS], "DISCONNECTED");
    }
}

TEST_F(UserManagerTest, GoOutSendsQuitOnceAndClosesThePanel) {
    auto panel = openPanel();
    EXPECT_TRUE(panel->command(IDC_UM_GO_OUT));
    EXPECT_EQ(peerRead(), "quit");
    EXPECT_TRUE(panel->closed);
    EXPECT_EQ(state.dialogs.userManager, 0u);
    EXPECT_EQ(slot().windows[kUserManagerEntry], 0u);
    // The entry stays in the go-out list after the panel has closed, and it is what tells the
    // second Go out that "quit" was already sent.
    EXPECT_GE(goOutFind(state.slots, slot().socket), 0);

    auto again = openPanel();
    EXPECT_TRUE(again->command(IDC_UM_GO_OUT));
    EXPECT_EQ(peerRead(), "");  // already sent away: only closes
    EXPECT_TRUE(again->closed);
    EXPECT_TRUE(again->boxes.empty());
}

TEST_F(UserManagerTest, GoOutOnADisconnectedUserDoesNothing) {
    slot().connState = kDisconnected;
    auto panel = openPanel();
    panel->command(IDC_UM_GO_OUT);
    EXPECT_FALSE(panel->closed);
    EXPECT_EQ(goOutFind(state.slots, slot().socket), -1);
    EXPECT_EQ(peerRead(), "");
}

// Covers a busy sender and a broken connection. In both cases the socket must be out of the go-out
// list afterwards, because an entry left there would make the next Go out close the panel without
// sending anything.
TEST_F(UserManagerTest, GoOutFailuresTellTheOperatorAndEmptyTheEntry) {
    {
        auto panel = openPanel();
        slot().sendBusy = kOn;
        panel->command(IDC_UM_GO_OUT);
        ASSERT_EQ(panel->boxes.size(), 1u);
        EXPECT_EQ(panel->boxes[0].text, "Sending cycle is actually busy wait a moment and retry");
        EXPECT_EQ(panel->boxes[0].caption, "Error");
        EXPECT_EQ(panel->boxes[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(panel->closed);
        EXPECT_EQ(goOutFind(state.slots, slot().socket), -1);
        EXPECT_EQ(peerRead(), "");
        // The flag is cleared so that the second case gets past the busy check and fails in the
        // send itself.
        slot().sendBusy = kOff;
    }
    {
        ::close(pair[1]);  // the connection is gone: the send fails
        // Marks the end as closed for TearDown.
        pair[1] = -1;
        auto panel = openPanel();
        panel->command(IDC_UM_GO_OUT);
        ASSERT_EQ(panel->boxes.size(), 1u);
        EXPECT_EQ(panel->boxes[0].text, "Cannot send all data to User");
        EXPECT_EQ(panel->boxes[0].caption, "Errore");
        EXPECT_EQ(panel->boxes[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(panel->closed);
        EXPECT_EQ(goOutFind(state.slots, slot().socket), -1);
    }
}

// Without a free entry the user cannot be recorded as sent away, so no "quit" goes out, and the
// panel closes as it does for a user already listed.
TEST_F(UserManagerTest, GoOutWithAFullListOnlyCloses) {
    for (int k = 0; k < kGoOutEntries; ++k) ASSERT_GE(goOutAdd(state.slots, 5000 + k), 0);
    auto panel = openPanel();
    panel->command(IDC_UM_GO_OUT);
    EXPECT_TRUE(panel->closed);
    EXPECT_EQ(peerRead(), "");
}

// The refusal leaves everything as it was: the panel stays open, and the slot remains allocated
// with its user admitted.
TEST_F(UserManagerTest, DeleteIsRefusedWhileConnected) {
    auto panel = openPanel();
    panel->command(IDC_UM_DELETE);
    ASSERT_EQ(panel->boxes.size(), 1u);
    EXPECT_EQ(panel->boxes[0].text,
              "L' User is actually connected isn' t possible to free the slot, use GoOut if you "
              "want to exit the user");
    EXPECT_EQ(panel->boxes[0].caption, "Error");
    EXPECT_EQ(panel->boxes[0].icon, MessageIcon::Information);
    EXPECT_FALSE(panel->closed);
    EXPECT_EQ(state.slots.slotState[2], kSlotAllocated);
    EXPECT_EQ(slot().admitted, kOn);
}

TEST_F(UserManagerTest, DeleteOfADisconnectedUserFreesTheSlotAndClosesEveryWindow) {
    slot().connState = kDisconnected;
    auto panel = openPanel();
    slot().windows[kFlightRecorderEntry] = 0x3000;
    gui.addWindow(0x3000, [this] { slot().windows[kFlightRecorderEntry] = 0; });
    panel->command(IDC_UM_DELETE);
    // The order matters here: the user's other window goes first and the panel that runs the
    // Delete goes last.
    EXPECT_EQ(gui.closed(), (std::vector<WindowHandle>{0x3000, 0x2000}));
    EXPECT_TRUE(panel->closed);
    EXPECT_EQ(state.dialogs.userManager, 0u);
    EXPECT_EQ(state.slots.slotState[2], kSlotFree);
    EXPECT_TRUE(gui.rows().empty());
}

// The second press opens nothing because the first window is still recorded in state.dialogs. The
// figure shown stays at 1234 when the counter moves on to 5000, so it is not refreshed while the
// window is open. Cancel does not close this window; OK does, and it also clears the record.
TEST_F(UserManagerTest, ChecksumStatisticsOpensOnceWithTheCountOfThatMoment) {
    state.commErrorBytes = 1234;
    auto panel = openPanel();
    panel->command(IDC_UM_CHECKSUM);
    panel->command(IDC_UM_CHECKSUM);
    ASSERT_EQ(panel->opened.size(), 1u);
    EXPECT_EQ(panel->opened[0].resourceId, IDD_CHECKSUM_STATISTICS);
    FakeDialog stats(*panel->opened[0].logic, panel->opened[0].handle);
    EXPECT_EQ(stats.texts[IDC_CHECKSUM_VALUE], "    1234");
    state.commErrorBytes = 5000;
    EXPECT_FALSE(stats.command(kCancelCommandId));
    EXPECT_EQ(stats.texts[IDC_CHECKSUM_VALUE], "    1234");
    EXPECT_TRUE(stats.command(kOkCommandId));
    EXPECT_TRUE(stats.closed);
    EXPECT_EQ(state.dialogs.checksumStatistics, 0u);
}

}  // namespace
