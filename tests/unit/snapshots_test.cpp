// The snapshot store, the acknowledgement router and the framing notices, through the fake gui.
#include "intake/snapshots.h"

#include <gtest/gtest.h>

#include "fake_gui.h"
#include "intake/intake.h"
#include "intake/notices.h"
#include "net/user_list.h"
#include "shell/slots/instrument_kinds.h"
#include "shell/slots/server_state.h"
#include "wire_bytes.h"

namespace {

using Private = std::tuple<WindowHandle, unsigned, std::uintptr_t, std::intptr_t>;

// Feeds raw bytes to intakeReceive on behalf of one of two connected users and checks where each
// section ends up. Snapshot bodies are stored in the sender's own areas and announced to the open
// view with WM_SNAPSHOT_READY, "cont" values are routed to one of two windows as WM_SLOT_NOTIFY,
// and "quit" releases the slot. Unknown commands become notices that wait in the state until
// showPendingNotices puts them on screen. The fake GUI records each message, so the tests compare
// handles and arguments directly.
class IntakeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(state.slots.create(3));
        state.gui = &gui;
        // Two users, so that a test can tell the sender's record from a bystander's.
        for (int i : {0, 1}) {
            ASSERT_TRUE(allocateSlot(state.slots, i, 500 + i));
            state.slots.slot(i).admitted = kOn;
            state.slots.slot(i).connState = kConnected;
        }
    }

    // Receives the bytes for slot i as one block.
    void receive(int i, const std::string& bytes) {
        // The length is passed along with the pointer because the bytes may contain zeros, as the
        // four-byte number after "cont" does.
        intakeReceive(state, i, reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int>(bytes.size()));
    }

    ServerState state;
    FakeGui gui{state};
};

TEST_F(IntakeTest, SnapshotsAreStoredWhetherOrNotTheViewIsOpen) {
    receive(0, "gpsd" + std::string(kGpsBodySize, '\x11'));
    const SnapshotAreas& a = state.slots.slot(0).snapshots;
    EXPECT_EQ(a.gpsSnapshot[0], 0x11);
    EXPECT_EQ(a.gpsSnapshot[kGpsBodySize - 1], 0x11);
    EXPECT_TRUE(gui.privates().empty());

    // For the router a view is open when its entry holds a handle; no window needs to be added to
    // the fake for that.
    state.slots.slot(0).windows[kNavigationViewEntry] = 0x77;
    receive(
        0, "navi" + std::string(kNavBodySize, '\x01') + "navi" + std::string(kNavBodySize, '\x02'));
    // Two sections in one block give two messages but share one area, so a view that acts on the
    // first message may already find the second body there.
    EXPECT_EQ(a.navSnapshot[0], 0x02);  // the second one stays
    EXPECT_EQ(gui.privates(), (std::vector<Private>{{0x77, WM_SNAPSHOT_READY, 0, 0},
                                                    {0x77, WM_SNAPSHOT_READY, 0, 0}}));
}

// Each user's body goes into that user's area, and only that user's view of the kind hears of it.
TEST_F(IntakeTest, SnapshotsStayWithTheUserWhoSentThem) {
    auto areaOf = [](SnapshotAreas& a, SnapshotKind k) -> unsigned char* {
        switch (k) {
            case SnapshotKind::Navigation:
                return a.navSnapshot;
            case SnapshotKind::Radio:
                return a.radioSnapshot;
            case SnapshotKind::Electrics:
                return a.elecSnapshot;
            case SnapshotKind::Gps:
                return a.gpsSnapshot;
        }
        // Reached just by a value outside the four kinds; with no default case above, a compiler
        // can warn when a kind is added.
        return nullptr;
    };
    const struct {
        SnapshotKind kind;
        const char* tag;
        int size;
        WindowEntry entry;
    } cases[] = {{SnapshotKind::Navigation, "navi", kNavBodySize, kNavigationViewEntry},
                 {SnapshotKind::Radio, "radi", kRadioBodySize, kRadioViewEntry},
                 {SnapshotKind::Electrics, "elec", kElecBodySize, kElectricsViewEntry},
                 {SnapshotKind::Gps, "gpsd", kGpsBodySize, kGpsViewEntry}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Messages pile up over the cases and the entries set by earlier rows stay set, so each
        // row counts from here.
        const std::size_t before = gui.privates().size();
        state.slots.slot(0).windows[c.entry] = 0xA0;  // user 0 watches this kind
        receive(1, c.tag + std::string(static_cast<std::size_t>(c.size), '\x5B'));
        EXPECT_EQ(areaOf(state.slots.slot(1).snapshots, c.kind)[c.size - 1], 0x5B);
        // User 0's area is still zero, and although that user's view is open it hears nothing,
        // because the body came from user 1.
        EXPECT_EQ(areaOf(state.slots.slot(0).snapshots, c.kind)[0], 0);
        EXPECT_EQ(gui.privates().size(), before);
        state.slots.slot(1).windows[c.entry] = 0xB1;
        // The new fill byte tells this body from the first one. With the sender's own view open,
        // exactly one message is due, to 0xB1 and not to 0xA0.
        receive(1, c.tag + std::string(static_cast<std::size_t>(c.size), '\x5C'));
        ASSERT_EQ(gui.privates().size(), before + 1);
        EXPECT_EQ(gui.privates().back(), (Private{0xB1, WM_SNAPSHOT_READY, 0, 0}));
    }
}

// The views' table against the framing's own tag table: each row's answer is a section the framing
// knows, with the row's body length, so the section after it is read whole and nothing is skipped.
TEST_F(IntakeTest, EachInstrumentKindsAnswerIsFramedWithItsBodySize) {
    UserSlot& s = state.slots.slot(0);
    s.windows[kEngineControlsEntry] = 0x40;
    for (const InstrumentKind& k : kInstrumentKinds) {
        SCOPED_TRACE(k.replyTag);
        const std::size_t before = gui.privates().size();
        // The "cont" section is a probe behind the body: if bodySize differed from the framing's
        // length, the tag would be looked for in the wrong place and the 7 would not arrive.
        receive(0, k.replyTag + std::string(static_cast<std::size_t>(k.bodySize), '\x3C') + "cont" +
                       wire::u32(7));
        EXPECT_EQ(snapshotArea(s.snapshots, k)[k.bodySize - 1], 0x3C);
        EXPECT_EQ(state.commErrorBytes, 0);
        ASSERT_EQ(gui.privates().size(), before + 1);
        EXPECT_EQ(gui.privates().back(), (Private{0x40, WM_SLOT_NOTIFY, 0, 7}));
    }
}

TEST_F(IntakeTest, AcknowledgementsGoToTheSendingUsersWindows) {
    state.slots.slot(0).windows[kEngineControlsEntry] = 0x40;
    state.slots.slot(0).windows[kTransitionEntry] = 0x41;
    state.slots.slot(1).windows[kEngineControlsEntry] = 0x50;
    // The low 16 bits choose the window. Up to 1024 goes to the Engine Controls as it is, without
    // the high half. From 1025 to 2048 goes to the Transition window as the low half less 1024,
    // with the high half beside it: (3 << 16) | 1025 arrives as 1 and 3. Anything above 2048 is
    // dropped, as is a value whose window is not open.
    const struct {
        int slot;
        std::uint32_t value;
        std::vector<Private> sent;
    } cases[] = {
        {0, (3u << 16) | 1025u, {{0x41, WM_SLOT_NOTIFY, 1, 3}}},
        {0, (3u << 16) | 1024u, {{0x40, WM_SLOT_NOTIFY, 0, 1024}}},
        {0, 2048u | (0xFFFFu << 16), {{0x41, WM_SLOT_NOTIFY, 1024, 0xFFFF}}},
        {0, 0u, {{0x40, WM_SLOT_NOTIFY, 0, 0}}},
        {0, 2049u, {}},
        {0, 0xFFFFu, {}},
        {1, 164u, {{0x50, WM_SLOT_NOTIFY, 0, 164}}},
        {1, 1026u, {}},  // slot 1 has no Transition window
    };
    std::size_t seen = 0;
    for (const auto& c : cases) {
        receive(c.slot, "cont" + wire::u32(c.value));
        const auto all = gui.privates();
        // Compares just the messages added by this case, since privates() keeps those of the
        // earlier ones; an empty list means that nothing was sent.
        EXPECT_EQ(std::vector<Private>(all.begin() + static_cast<long>(seen), all.end()), c.sent)
            << c.slot << ' ' << c.value;
        seen = all.size();
    }
}

TEST_F(IntakeTest, QuitReleasesTheSlotAndClosesItsWindows) {
    UserSlot& s = state.slots.slot(1);
    s.windows[kUserManagerEntry] = 0x90;
    s.windows[kTransitionEntry] = 0x91;
    gui.addWindow(0x90, [&s] { s.windows[kUserManagerEntry] = 0; });
    gui.addWindow(0x91, [&s] { s.windows[kTransitionEntry] = 0; });
    // Lists both users first, so that there is a row for the later refresh to drop.
    gui.refreshUserList();
    receive(1, "quit");
    EXPECT_EQ(state.slots.slotState[1], kSlotFree);
    // Quit closes from the last entry down, so the Transition window goes before the User Manager.
    EXPECT_EQ(gui.closed(), (std::vector<WindowHandle>{0x91, 0x90}));
    // The connection thread's turn ends with the refresh that drops the row.
    EXPECT_TRUE(refreshStaleUserList(state));
    EXPECT_EQ(gui.rows().size(), 1u);
}

TEST_F(IntakeTest, BadCommandNoticesDoNotWaitAndRepeatsAreShownOnce) {
    // The bytes of an unknown command come split over two blocks, three times over. As long as the
    // notice is pending, the repeats add neither a wake nor a box.
    for (int k = 0; k < 3; ++k) {
        receive(0, "ab");
        receive(0, "cdregs");
    }
    EXPECT_EQ(gui.wakes(), 1);
    EXPECT_TRUE(gui.boxes().empty());  // nothing was shown on the connection thread
    // Plays the GUI thread's answer to the wake.
    showPendingNotices(state);
    ASSERT_EQ(gui.boxes().size(), 1u);
    EXPECT_EQ(gui.boxes()[0].text, "Server bad user command process");
    EXPECT_EQ(gui.boxes()[0].caption, "Error");
    EXPECT_EQ(gui.boxes()[0].icon, MessageIcon::Error);
    // Once dismissed, the next one is shown again.
    receive(0, "ab");
    receive(0, "cd");
    EXPECT_EQ(gui.wakes(), 2);
    showPendingNotices(state);
    EXPECT_EQ(gui.boxes().size(), 2u);
}

}  // namespace
