// The slot table: finding slots, the users list rows and the four ways of release.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "fake_gui.h"
#include "net/cycle/send_cycle.h"
#include "net/user_list.h"
#include "shell/slots/server_state.h"

namespace {

// Each test gets a fresh table of six slots and a fake GUI bound to the same state, so a release
// under test and the checks after it see the same slots, window entries and list.
class SlotTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(state.slots.create(6));
        state.gui = &gui;
    }

    // An admitted user in slot i.
    UserSlot& admit(int i, const char* callsign, bool connected = true,
                    SocketHandle socket = 1000) {
        // The slot number is added to the socket, so users admitted with the default get distinct
        // ones: slot 3 has 1003. EXPECT is used because ASSERT returns without a value, which a
        // function returning a reference cannot do.
        EXPECT_TRUE(allocateSlot(state.slots, i, socket + static_cast<SocketHandle>(i)));
        UserSlot& s = state.slots.slot(i);
        std::strcpy(s.callsign, callsign);
        s.connState = connected ? kConnected : kDisconnected;
        s.admitted = kOn;
        return s;
    }

    // Registers fake dialogs in the given entries of slot i; each clears its entry on close.
    void openWindows(int i, std::initializer_list<int> entries) {
        for (int e : entries) {
            // Slot 0 entry 33 gives 0x100 + 33. The i + 1 keeps slot 0 entry 0 from getting handle
            // 0, which marks an empty entry.
            const WindowHandle w = 0x100 * static_cast<WindowHandle>(i + 1) + e;
            state.slots.slot(i).windows[e] = w;
            // i and e are captured by value because the callback runs after this loop has ended.
            gui.addWindow(w, [this, i, e] { state.slots.slot(i).windows[e] = 0; });
        }
    }

    ServerState state;
    // Declared after state, which it refers to, so that it is built after it and destroyed before
    // it.
    FakeGui gui{state};
};

TEST(SlotTableCreate, NegativeCountGivesAnEmptyTable) {
    SlotTable table;
    ASSERT_TRUE(table.create(-5));
    EXPECT_EQ(table.slotCount, 0);
    EXPECT_EQ(findFreeSlot(table), -1);
}

TEST_F(SlotTableTest, FindsTheLowestFreeSlot) {
    EXPECT_EQ(findFreeSlot(state.slots), 0);
    admit(0, "A");
    admit(1, "B");
    EXPECT_EQ(findFreeSlot(state.slots), 2);
    for (int i = 2; i < 6; ++i) admit(i, "X");
    EXPECT_EQ(findFreeSlot(state.slots), -1);
}

TEST_F(SlotTableTest, CallsignsAndResumeKeysCountOnlyAdmittedSlots) {
    UserSlot& a = admit(0, "ABC", false);
    a.resumeKey[0] = 11;
    a.resumeKey[1] = 22;
    UserSlot& b = admit(1, "XYZ");
    // The slot stays allocated and keeps its call-sign; only the admitted flag hides it from the
    // lookups below.
    b.admitted = kOff;                               // still admitting
    EXPECT_TRUE(callsignInUse(state.slots, "ABC"));  // disconnected users count too
    EXPECT_FALSE(callsignInUse(state.slots, "abc"));
    EXPECT_FALSE(callsignInUse(state.slots, "XYZ"));
    EXPECT_EQ(findResumeSlot(state.slots, 11, 22, "ABC"), 0);
    EXPECT_EQ(findResumeSlot(state.slots, 11, 23, "ABC"), -1);
    EXPECT_EQ(findResumeSlot(state.slots, 11, 22, "XYZ"), -1);
    // The first admitted slot with the call-sign decides.
    UserSlot& c = admit(3, "DUP");
    c.resumeKey[0] = 1;
    UserSlot& d = admit(4, "DUP");
    d.resumeKey[0] = 2;
    // Slot 4 holds key 2, but slot 3 comes first with the same call-sign, and its mismatch ends
    // the search. The second key word is never set here, so the lookups with 0 rely on it being 0
    // in a newly allocated slot.
    EXPECT_EQ(findResumeSlot(state.slots, 2, 0, "DUP"), -1);
    EXPECT_EQ(findResumeSlot(state.slots, 1, 0, "DUP"), 3);
}

TEST_F(SlotTableTest, ListShowsAdmittedSlotsInSlotOrder) {
    admit(0, "ALPHA");
    admit(2, "BRAVO", false);
    admit(5, "ECHO");
    ASSERT_TRUE(allocateSlot(state.slots, 3, 77));  // admitting: not listed
    EXPECT_EQ(userListRows(state.slots),
              (std::vector<std::string>{"ALPHA    (CONNECT)", "BRAVO    (DISCONNECT)",
                                        "ECHO    (CONNECT)"}));
    EXPECT_EQ(state.slots.slot(3).listRow, -1);
    // Rows skip unlisted slots: slots 0, 2 and 5 take rows 0, 1 and 2, so row 3 is past the end.
    EXPECT_EQ(slotForListRow(state.slots, 2), 5);
    EXPECT_EQ(slotForListRow(state.slots, 3), -1);
}

// The selected user, taken before each rebuild of the list and looked up after it, keeps its
// row's text across twenty joins and drops of others; once it has left, no row is selected.
TEST_F(SlotTableTest, TheSelectedUserIsFoundAgainAfterEachRebuild) {
    admit(3, "KEPT");
    userListRows(state.slots);
    int row = state.slots.slot(3).listRow;
    for (int k = 0; k < 20; ++k) {
        // Slots 1, 4 and 5 take turns: k = 0 to 2 fills them, 3 to 5 empties them, and so on. KEPT
        // in slot 3 thus moves between row 1, while slot 1 is listed, and row 0.
        const int other = k % 3 == 0 ? 1 : k % 3 == 1 ? 4 : 5;  // the fixture has slots 0 to 5
        // Taken before the join or drop, while row still matches the list last built.
        const ListedUser selected = listedUserAt(state.slots, row);
        if (state.slots.isAllocated(other))
            releaseSlot(state.slots, gui, other, ReleaseWay::Quit);  // drops
        else {
            const char name[] = {'P', static_cast<char>('A' + k), '\0'};
            admit(other, name, k % 2 == 0);  // joins
        }
        const std::vector<std::string> rows = userListRows(state.slots);
        row = rowOfListedUser(state.slots, selected);
        ASSERT_GE(row, 0) << k;
        EXPECT_EQ(rows[static_cast<std::size_t>(row)], "KEPT    (CONNECT)") << k;
    }
    const ListedUser selected = listedUserAt(state.slots, row);
    releaseSlot(state.slots, gui, 3, ReleaseWay::Quit);
    // The newcomer has the same slot, call-sign and socket 1003, so the lookup has to tell the two
    // apart by something that changes with each occupancy.
    admit(3, "KEPT");  // another user in the same slot
    userListRows(state.slots);
    EXPECT_EQ(rowOfListedUser(state.slots, selected), -1);
    EXPECT_EQ(listedUserAt(state.slots, -1).slot, -1);
}

TEST_F(SlotTableTest, CloseSlotWindowsGoesInTheGivenDirection) {
    admit(0, "A");
    openWindows(0, {0, 3, 33});
    // The first bound is where the walk starts: from last to first, the entries close as 33, 3, 0,
    // and the empty ones between them are passed over.
    closeSlotWindows(state.slots, gui, 0, kLastWindowEntry, kFirstWindowEntry);
    EXPECT_EQ(gui.closed(), (std::vector<WindowHandle>{0x100 + 33, 0x100 + 3, 0x100 + 0}));
}

TEST_F(SlotTableTest, ReleasesCloseWindowsInTheirOrderAndFreeTheSlot) {
    // The GUI thread's Delete refreshes the users list at once; the connection thread's releases
    // leave it to the one refresh at the end of its turn.
    const struct {
        ReleaseWay way;
        // These are window entries, turned into handles below by adding 0x100. After a go-out, 32
        // and 33 close ahead of the others, which then go upwards; the other two ways go strictly
        // downwards.
        std::vector<int> closeOrder;
        bool refreshes;
    } cases[] = {
        {ReleaseWay::AfterGoOut, {32, 33, 0, 1, 5}, false},
        {ReleaseWay::Delete, {33, 32, 5, 1, 0}, true},
        {ReleaseWay::Quit, {33, 32, 5, 1, 0}, false},
    };
    for (const auto& c : cases) {
        ServerState st;
        ASSERT_TRUE(st.slots.create(2));
        FakeGui g(st);
        st.gui = &g;
        ASSERT_TRUE(allocateSlot(st.slots, 1, 4242));
        UserSlot& s = st.slots.slot(1);
        std::strcpy(s.callsign, "ABC");
        s.admitted = kOn;
        for (int e : {0, 1, 5, 32, 33}) {
            s.windows[e] = 0x100 + e;
            g.addWindow(0x100 + e, [&st, e] { st.slots.slot(1).windows[e] = 0; });
        }
        // Puts the socket on the go-out list so that the check below can show that each of these
        // releases takes it off.
        goOutAdd(st.slots, 4242);
        releaseSlot(st.slots, g, 1, c.way);
        std::vector<WindowHandle> expected;
        for (int e : c.closeOrder) expected.push_back(0x100 + e);
        EXPECT_EQ(g.closed(), expected) << static_cast<int>(c.way);
        EXPECT_EQ(st.slots.slotState[1], kSlotFree);
        EXPECT_EQ(goOutFind(st.slots, 4242), -1);
        EXPECT_EQ(g.refreshes() > 0, c.refreshes);
        // Read before refreshStaleUserList, whose result tells whether a refresh was still owed. A
        // release either refreshes at once or leaves the stale flag on, not both.
        EXPECT_EQ(st.slots.userListStale == kOn, !c.refreshes);
        EXPECT_EQ(refreshStaleUserList(st), !c.refreshes);
        EXPECT_TRUE(g.rows().empty());
        EXPECT_EQ(findFreeSlot(st.slots), 0);
    }
}

TEST_F(SlotTableTest, RefusedAdmissionOnlyGivesTheSlotBack) {
    ASSERT_TRUE(allocateSlot(state.slots, 0, 99));
    // The slot was allocated but not admitted, so it has no list row to remove and no refresh is
    // due.
    releaseSlot(state.slots, gui, 0, ReleaseWay::Refused);
    EXPECT_EQ(state.slots.slotState[0], kSlotFree);
    EXPECT_EQ(gui.refreshes(), 0);
    EXPECT_TRUE(gui.closed().empty());
}

TEST_F(SlotTableTest, ClosedDialogsGetNoCloseCommandOnRelease) {
    admit(0, "ABC", false);
    openWindows(0, {0, 1});
    gui.closeWindow(0x101);  // the operator closed the Radio view; its entry is cleared
    releaseSlot(state.slots, gui, 0, ReleaseWay::Delete);
    // 0x101 appears once, from the operator's close; a second close command on release would add
    // it again.
    EXPECT_EQ(gui.closed(), (std::vector<WindowHandle>{0x101, 0x100}));
}

TEST_F(SlotTableTest, ReleaseWaitsForARunningSendingCycle) {
    UserSlot& s = admit(0, "ABC", false);
    // The exchange returns the old value, so kOff proves that this thread took the busy flag and
    // the release has to wait for it.
    ASSERT_EQ(s.sendBusy.exchange(kOn), kOff);  // another thread owns the connection
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        releaseSlot(state.slots, gui, 0, ReleaseWay::Delete);
        released = true;
    });
    // Gives the other thread time to reach its wait. A slow start cannot fail the checks below,
    // since the slot is still held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(released);
    EXPECT_EQ(state.slots.slotState[0], kSlotAllocated);
    // Has to come before the join, which would otherwise wait forever for a release that is itself
    // waiting for the flag.
    endSendCycle(s);
    releaser.join();
    EXPECT_TRUE(released);
    EXPECT_EQ(state.slots.slotState[0], kSlotFree);
}

TEST(GoOutList, FillsTheFirstEmptyEntryUntilFull) {
    // No create call: the go-out list works without slots.
    SlotTable table;
    for (int k = 0; k < kGoOutEntries; ++k) ASSERT_EQ(goOutAdd(table, 10 + k), k);
    EXPECT_EQ(goOutAdd(table, 5000), -1);
    // Socket 17 sits in entry 7, so its removal leaves the one gap in a full list, and the next
    // add lands there.
    goOutRemove(table, 10 + 7);
    EXPECT_EQ(goOutAdd(table, 5000), 7);
    EXPECT_EQ(goOutFind(table, 5000), 7);
    EXPECT_EQ(goOutFind(table, kNoSocket), -1);
}

}  // namespace
