// The engine console through the fake dialog port: the launcher, the Engine controls' buttons,
// its message boxes, the acknowledgements it shows and the forcings each user keeps.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/controls_launcher_dialog.h"
#include "console/engine_controls_dialog.h"
#include "fake_dialog.h"
#include "fake_gui.h"
#include "intake/snapshots.h"
#include "net/hub/user_manager_dialog.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "wire_bytes.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kUsers = 2;  // slots 1 and 2, both connected

// Public, so that the cases of a table can arrange the fixture.
class EngineControlsTest : public ::testing::Test {
  public:
    // User u lives in slot u + 1, so slots 0 and 3 stay unallocated. Each user gets a connected
    // socket pair: end 0 is the slot's connection, end 1 is where the tests read what the console
    // sent.
    void SetUp() override {
        ASSERT_TRUE(state.slots.create(4));
        state.gui = &gui;
        for (int u = 0; u < kUsers; ++u) {
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pairs[u]), 0);
            ASSERT_TRUE(allocateSlot(state.slots, u + 1, static_cast<SocketHandle>(pairs[u][0])));
            UserSlot& s = state.slots.slot(u + 1);
            s.connState = kConnected;
            s.admitted = kOn;
        }
        // The last test opens its windows without openConsole, so it relies on the selection made
        // here.
        state.slots.selectedSlot = 2;
    }
    // An end of -1 was never opened or was closed by a test. A test that closes an end itself must
    // store -1, or the descriptor would be closed a second time here.
    void TearDown() override {
        for (auto& pair : pairs)
            for (int fd : pair)
                if (fd >= 0) ::close(fd);
    }

    // The chain an operator goes through: User Manager, "Failures generator", "Engine". Each
    // window is registered with the fake gui port, so that a close command reaches it.
    FakeDialog& openConsole(int slot = 2) {
        // Each step takes the newest entry of the opener's list with back(), because these lists
        // keep earlier openings too. The serial passed on is the one the slot has at this moment.
        state.slots.selectedSlot = slot;
        openUserManager(mainWindow, state, slot, state.slots.slot(slot).serial);
        panel = run(*mainWindow.back().logic, mainWindow.back().handle);
        panel->command(IDC_UM_FAILURES);
        launcher = run(*panel->opened.back().logic, panel->opened.back().handle);
        launcher->command(IDC_CO_ENGINE);
        console = run(*launcher->opened.back().logic, launcher->opened.back().handle);
        return *console;
    }

    // Building the FakeDialog already starts the logic: a console can have texts, or even be
    // closed, when this returns. The lambda holds the raw pointer, which stays good when the
    // unique_ptr is moved to the caller but only while the dialog lives, so the handle must not be
    // closed through the gui after a reset.
    std::unique_ptr<FakeDialog> run(DialogLogic& logic, WindowHandle handle) {
        auto dialog = std::make_unique<FakeDialog>(logic, handle);
        FakeDialog* d = dialog.get();
        gui.addWindow(handle, [d] { d->command(kCloseCommandId); });
        return dialog;
    }

    // Closes what openConsole opened, innermost first, as Windows does with owned windows.
    void closeAll() {
        // The null checks let a partly opened chain be closed. All three are closed before the
        // first is destroyed, and the inner ones go first because each runs on logic found through
        // its opener's list.
        if (console) console->close();
        if (launcher) launcher->close();
        if (panel) panel->close();
        console.reset();
        launcher.reset();
        panel.reset();
    }

    // Takes up to 64 waiting bytes without blocking; nothing waiting, an error and a closed
    // connection all give an empty result. It is a stream, so orders left unread come back joined
    // in one read, which lets a test show that a refused order added nothing.
    Bytes received(int slot = 2) {
        unsigned char buf[64];
        const auto n = ::recv(pairs[slot - 1][1], buf, sizeof buf, MSG_DONTWAIT);
        return n > 0 ? Bytes(buf, buf + n) : Bytes{};
    }

    UserSlot& user(int slot = 2) { return state.slots.slot(slot); }

    // The fake does not clear the other radio buttons by itself, so all three are cleared before
    // one is set. This writes the check states directly and sends the console no command.
    void checkMode(int id) {
        for (int mode : {IDC_EC_SET, IDC_EC_FORCE, IDC_EC_UNFORCE}) console->checks[mode] = false;
        console->checks[id] = true;
    }

    // The order of these members matters: gui is built on state, and the dialogs are declared from
    // the outermost to the innermost, so that destruction runs console, launcher, panel and only
    // then the main window and the state.
    ServerState state;
    FakeGui gui{state};
    int pairs[kUsers][2] = {{-1, -1}, {-1, -1}};
    FakeOwner mainWindow{0x1fff};
    std::unique_ptr<FakeDialog> panel, launcher, console;
};

TEST_F(EngineControlsTest, EachKindOpensOnceAndTheConsoleRegistersInEntryFour) {
    openConsole();
    // A second press while the launcher is open adds nothing to the list. The launcher's handle is
    // kept once for the whole server, in state.dialogs, while the console's is kept in its user's
    // slot.
    panel->command(IDC_UM_FAILURES);
    EXPECT_EQ(panel->opened.size(), 1u);
    EXPECT_EQ(panel->opened[0].resourceId, IDD_CONTROLS_OPEN);
    EXPECT_EQ(state.dialogs.controlsOpen, launcher->handle());

    launcher->command(IDC_CO_ENGINE);
    EXPECT_EQ(launcher->opened.size(), 1u);
    EXPECT_EQ(launcher->opened[0].resourceId, IDD_ENGINE_CONTROLS);
    EXPECT_EQ(user().windows[kEngineControlsEntry], console->handle());

    // Opened, Set is the checked mode and every status text is the template's empty one.
    EXPECT_TRUE(console->isChecked(IDC_EC_SET));
    EXPECT_FALSE(console->isChecked(IDC_EC_FORCE));
    EXPECT_FALSE(console->isChecked(IDC_EC_UNFORCE));
    EXPECT_TRUE(console->texts.empty());

    // Closing each clears its place, and it opens again.
    console->command(kCloseCommandId);
    EXPECT_TRUE(console->closed);
    EXPECT_EQ(user().windows[kEngineControlsEntry], 0u);
    // The list keeps the closed console, so a size of 2 means a second opening. That second
    // console is not passed to run, so its logic never starts here.
    launcher->command(IDC_CO_ENGINE);
    EXPECT_EQ(launcher->opened.size(), 2u);
    launcher->command(IDC_CO_CLOSE);
    EXPECT_TRUE(launcher->closed);
    EXPECT_EQ(state.dialogs.controlsOpen, 0u);
    panel->command(IDC_UM_FAILURES);
    EXPECT_EQ(panel->opened.size(), 2u);
}

TEST_F(EngineControlsTest, EveryOrderButtonSendsItsOrderAndShowsTheWaitText) {
    // The status controls are given by number, which shows who shares one: Unfail 1 and Fail 1
    // both write to 1171, while Start 1 has 1175 to itself.
    struct Button {
        int id;
        const char* tag;
        unsigned char action;
        int statusId;
        bool alwaysSet;  // the starts
    };
    const Button buttons[] = {
        {IDC_EC_UNFAIL_1, "eng1", 1, 1171, false},
        {IDC_EC_FAIL_1, "eng1", 0, 1171, false},
        {IDC_EC_UNFAIL_2, "eng2", 1, 1172, false},
        {IDC_EC_FAIL_2, "eng2", 0, 1172, false},
        {IDC_EC_UNFAIL_3, "eng3", 1, 1173, false},
        {IDC_EC_FAIL_3, "eng3", 0, 1173, false},
        {IDC_EC_UNFAIL_4, "eng4", 1, 1174, false},
        {IDC_EC_FAIL_4, "eng4", 0, 1174, false},
        {IDC_EC_START_1, "eng1", 2, 1175, true},
        {IDC_EC_START_2, "eng2", 2, 1176, true},
        {IDC_EC_START_3, "eng3", 2, 1177, true},
        {IDC_EC_START_4, "eng4", 2, 1178, true},
        {IDC_EC_VALVE_OPEN_1, "eng1", 3, 1179, false},
        {IDC_EC_VALVE_CLOSE_1, "eng1", 4, 1179, false},
        {IDC_EC_VALVE_OPEN_2, "eng2", 3, 1180, false},
        {IDC_EC_VALVE_CLOSE_2, "eng2", 4, 1180, false},
        {IDC_EC_VALVE_OPEN_3, "eng3", 3, 1181, false},
        {IDC_EC_VALVE_CLOSE_3, "eng3", 4, 1181, false},
        {IDC_EC_VALVE_OPEN_4, "eng4", 3, 1182, false},
        {IDC_EC_VALVE_CLOSE_4, "eng4", 4, 1182, false},
        {IDC_EC_AUTO_START, "engt", 0, 1183, true},
    };
    // The wire value does not follow the order of the radio buttons: Force is 0, Set is 1 and
    // Unforce is 2.
    struct Mode {
        int radio;
        unsigned char wire;
        const char* waitText;
    };
    const Mode modes[] = {
        {IDC_EC_SET, 1, "Setting, wait"},
        {IDC_EC_FORCE, 0, "Forcing, wait"},
        {IDC_EC_UNFORCE, 2, "Unforcing, wait"},
    };
    openConsole();
    // All 21 buttons are pressed in each of the 3 modes. Fail 3 under Unforce sends "eng3", 2, 0
    // and writes "Unforcing, wait" to 1173; Start 3 under Force still sends mode 1, as "eng3", 1,
    // 2, and writes "Starting, wait" to 1177.
    for (const Mode& m : modes) {
        checkMode(m.radio);
        for (const Button& b : buttons) {
            SCOPED_TRACE(std::to_string(b.id) + " in mode " + std::to_string(m.wire));
            // Emptied before each press, so that a size of 1 afterwards proves the button wrote to
            // one status text and no other.
            console->texts.clear();
            EXPECT_TRUE(console->command(b.id));
            EXPECT_EQ(received(), wire::engineOrder(b.tag, b.alwaysSet ? 1 : m.wire, b.action));
            EXPECT_EQ(console->texts.size(), 1u);
            EXPECT_EQ(console->getText(b.statusId), b.alwaysSet ? "Starting, wait" : m.waitText);
            EXPECT_TRUE(console->boxes.empty());
            // Without this, the Unfail 1 forced just before would make Fail 1 end in a message box
            // instead of an order.
            user().forcing = {};  // each Force on its own
        }
    }
}

TEST_F(EngineControlsTest, AcknowledgementsFillTheirStatusTextsAndReleaseForcings) {
    openConsole();
    checkMode(IDC_EC_FORCE);
    console->command(IDC_EC_FAIL_3);
    EXPECT_EQ(console->getText(IDC_EC_ENGINE_STATUS_3), "Forcing, wait");
    // The forcing tables count from 0, so engine 3 is index 2. The flag is set as soon as the
    // order is sent, before any acknowledgement.
    EXPECT_EQ(user().forcing.failForced[2], 1);

    // The intake routes the client's "cont" to this user's entry 4.
    routeAcknowledgement(state, 2, 106);
    // The fake gui only records the posted message, so the test hands it to the console itself.
    // Further down, slotNotify is called directly and the routing is skipped.
    ASSERT_EQ(gui.privates().size(), 1u);
    const auto [window, message, wParam, lParam] = gui.privates()[0];
    EXPECT_EQ(window, console->handle());
    EXPECT_EQ(message, WM_SLOT_NOTIFY);
    EXPECT_TRUE(console->slotNotify(wParam, lParam));
    EXPECT_EQ(console->getText(IDC_EC_ENGINE_STATUS_3), "Forced Failed");
    EXPECT_EQ(user().forcing.failForced[2], 1);  // a forced state is not its release

    checkMode(IDC_EC_SET);
    console->command(IDC_EC_UNFAIL_3);
    ASSERT_EQ(console->boxes.size(), 1u);
    EXPECT_EQ(console->boxes[0].text, "There is already a forcing on execution");
    // The bytes of the Force sent at the start are still unread here. Had the refused Set gone out
    // as well, both orders would come back in this read and the comparison would fail.
    EXPECT_TRUE(received() == wire::engineOrder("eng3", 0, 0)) << "only the Force went out";

    checkMode(IDC_EC_UNFORCE);
    // Unforce gets past the held forcing that has just refused a Set. Code 110 then names the
    // released state and brings the flag back to 0.
    console->command(IDC_EC_FAIL_3);
    EXPECT_EQ(received(), wire::engineOrder("eng3", 2, 0));
    EXPECT_EQ(console->getText(IDC_EC_ENGINE_STATUS_3), "Unforcing, wait");
    console->slotNotify(0, 110);
    EXPECT_EQ(console->getText(IDC_EC_ENGINE_STATUS_3), "Unforced Failed");
    EXPECT_EQ(user().forcing.failForced[2], 0);

    struct Case {
        long code;
        int statusId;
        const char* text;
    };
    const Case shown[] = {
        {137, IDC_EC_VALVE_STATUS_2, "Opened"},    {161, IDC_EC_VALVE_STATUS_2, "No Engine"},
        {132, IDC_EC_START_STATUS_1, "No Engine"}, {165, IDC_EC_AUTO_STATUS, "No engine to start"},
        {164, IDC_EC_AUTO_STATUS, "Started"},
    };
    // The flags are written straight into the table, without an order, so that both are held at
    // once. Index 1 is valve 2, the valve that codes 137 and 161 report on.
    user().forcing.openForced[1] = user().forcing.closeForced[1] = 1;
    for (const Case& c : shown) {
        console->slotNotify(0, c.code);
        EXPECT_EQ(console->getText(c.statusId), c.text) << c.code;
    }
    EXPECT_EQ(user().forcing.openForced[1], 0);  // 161 released both forcings of valve 2
    EXPECT_EQ(user().forcing.closeForced[1], 0);

    // Codes that belong to no status, among them 166, just above the highest one shown, must
    // change no text at all.
    const auto before = console->texts;
    for (long code : {99L, 166L, 1000L}) console->slotNotify(0, code);
    EXPECT_EQ(console->texts, before);
}

TEST_F(EngineControlsTest, RefusalsShowTheirBoxAndLeaveEverythingAsItWas) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas can capture nothing and are given the fixture
        // as their argument.
        void (*arrange)(EngineControlsTest&);
        const char* text;
        const char* caption;
        MessageIcon icon;
    };
    // The "short" case has to stay last. The loop restores the connection state, the busy flag and
    // the forcings, but not the closed socket, so a case after it could no longer send to slot 2.
    const Case cases[] = {
        {"disconnected", [](EngineControlsTest& t) { t.user().connState = kDisconnected; },
         "User is actually disconnected", "", MessageIcon::Warning},
        {"forcing", [](EngineControlsTest& t) { t.user().forcing.unfailForced[0] = 1; },
         "There is already a forcing on execution", "Info", MessageIcon::Information},
        {"busy", [](EngineControlsTest& t) { t.user().sendBusy = kOn; },
         "Sending cycle is actually busy wait a moment and retry", "Error", MessageIcon::Warning},
        {"short",
         [](EngineControlsTest& t) {
             ::close(t.pairs[1][1]);  // the connection is gone: the send falls short
             t.pairs[1][1] = -1;
         },
         "Cannot send all data to User", "Error", MessageIcon::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openConsole();
        // A known text is put in first, so that a wait text written in spite of the refusal would
        // be noticed.
        console->setText(IDC_EC_ENGINE_STATUS_1, "Failed");
        c.arrange(*this);
        checkMode(IDC_EC_FORCE);
        // Copied after arrange has run, because a case may set forcings itself. The comparison
        // then shows that a refused or failed Force is not recorded as held.
        const ForcingTable before = user().forcing;
        console->command(IDC_EC_FAIL_1);
        ASSERT_EQ(console->boxes.size(), 1u);
        EXPECT_EQ(console->boxes[0].text, c.text);
        EXPECT_EQ(console->boxes[0].caption, c.caption);
        EXPECT_EQ(console->boxes[0].icon, c.icon);
        EXPECT_EQ(console->getText(IDC_EC_ENGINE_STATUS_1), "Failed");
        EXPECT_EQ(user().forcing.failForced[0], before.failForced[0]);
        if (pairs[1][1] >= 0) {
            EXPECT_TRUE(received().empty());
        }
        user().connState = kConnected;
        user().sendBusy = kOff;
        user().forcing = {};
        closeAll();
    }
}

TEST_F(EngineControlsTest, EachUserKeepsItsOwnForcingsAcrossItsConsoles) {
    openConsole(1);  // pilot A
    checkMode(IDC_EC_FORCE);
    console->command(IDC_EC_FAIL_2);
    EXPECT_EQ(received(1), wire::engineOrder("eng2", 0, 0));
    closeAll();

    // Pilot B's engine 2 is free, and B's release of engine 2 leaves A's forcing alone.
    openConsole(2);
    // No mode is chosen because a new console starts in Set, hence the 1 in the order. The same
    // button under Force then sends 0 and gives this user a forcing of its own on engine 2.
    console->command(IDC_EC_FAIL_2);
    EXPECT_EQ(received(2), wire::engineOrder("eng2", 1, 0));
    EXPECT_TRUE(console->boxes.empty());
    checkMode(IDC_EC_FORCE);
    console->command(IDC_EC_FAIL_2);
    EXPECT_EQ(received(2), wire::engineOrder("eng2", 0, 0));
    routeAcknowledgement(state, 1, 109);  // from A, whose console is closed: dropped
    EXPECT_TRUE(gui.privates().empty());
    // The same code given to slot 2's console releases slot 2's flag only. Slot 1's is still 1, so
    // the acknowledgement dropped above did not release it either.
    console->slotNotify(0, 109);
    EXPECT_EQ(user(2).forcing.failForced[1], 0);
    EXPECT_EQ(user(1).forcing.failForced[1], 1);
    closeAll();

    // A's forcing outlived A's console: a Set on its engine 2 is still refused.
    openConsole(1);
    console->command(IDC_EC_FAIL_2);
    ASSERT_EQ(console->boxes.size(), 1u);
    EXPECT_EQ(console->boxes[0].text, "There is already a forcing on execution");
    EXPECT_TRUE(received(1).empty());
}

// A Force that the client never released (the pilot dropped before acknowledging) still
// refuses Set on its engine or valve: the console shows it when it opens, and only there.
TEST_F(EngineControlsTest, AReopenedConsoleShowsTheForcingsItsUserHolds) {
    openConsole();
    checkMode(IDC_EC_FORCE);
    console->command(IDC_EC_FAIL_3);
    console->command(IDC_EC_VALVE_CLOSE_1);
    ASSERT_TRUE(console->boxes.empty());
    closeAll();
    // The two kinds not forced through the buttons are set by hand, so each of the four tables
    // holds one flag. Index 1 shows up at engine 2 and index 3 at valve 4; comparing the whole map
    // proves that no other status has a text.
    user().forcing.unfailForced[1] = 1;
    user().forcing.openForced[3] = 1;

    openConsole();
    EXPECT_EQ(console->texts, (std::map<int, std::string>{
                                  {IDC_EC_ENGINE_STATUS_2, "Forcing held (Unfail)"},
                                  {IDC_EC_ENGINE_STATUS_3, "Forcing held (Fail)"},
                                  {IDC_EC_VALVE_STATUS_1, "Forcing held (Close)"},
                                  {IDC_EC_VALVE_STATUS_4, "Forcing held (Open)"},
                              }));
    EXPECT_TRUE(console->isChecked(IDC_EC_SET));
    // The held forcing is a Fail, yet Unfail is refused too: either one blocks a Set on the same
    // engine.
    console->command(IDC_EC_UNFAIL_3);
    ASSERT_EQ(console->boxes.size(), 1u);
    EXPECT_EQ(console->boxes[0].text, "There is already a forcing on execution");
    closeAll();

    // Another user's console shows none of them.
    openConsole(1);
    EXPECT_TRUE(console->texts.empty());
}

TEST_F(EngineControlsTest, ADisconnectClosesTheConsoleAndLaterAcknowledgementsAreDropped) {
    openConsole();
    // This reaches the console through the close callback that run registered. The launcher stays
    // open because its handle is not among the slot's windows.
    closeSlotWindows(state.slots, gui, 2, kFirstLiveEntry,
                     kLastLiveEntry);  // what the connection thread does
    EXPECT_TRUE(console->closed);
    EXPECT_FALSE(launcher->closed);
    EXPECT_EQ(user().windows[kEngineControlsEntry], 0u);
    routeAcknowledgement(state, 2, 104);
    EXPECT_TRUE(gui.privates().empty());
}

// The chain is opened step by step because the release has to begin between the launcher's opening
// and the console's. A console that registered after the release had passed its entry would be
// left open, so it must close itself on starting and leave the entry at 0.
TEST_F(EngineControlsTest, AConsoleForAUserBeingReleasedClosesAtOnce) {
    openUserManager(mainWindow, state, 2, user().serial);
    panel = run(*mainWindow.back().logic, mainWindow.back().handle);
    panel->command(IDC_UM_FAILURES);
    launcher = run(*panel->opened.back().logic, panel->opened.back().handle);
    user().releasing = kOn;  // the release has begun and closes windows one by one
    launcher->command(IDC_CO_ENGINE);
    console = run(*launcher->opened.back().logic, launcher->opened.back().handle);
    EXPECT_TRUE(console->closed);
    EXPECT_EQ(user().windows[kEngineControlsEntry], 0u);
}

}  // namespace
