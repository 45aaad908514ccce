// Transition zones on loopback with the real connection thread: the upload answered by the
// client's notices, crossing records in transition.dat, notices that arrive while the window is
// closed, and the transition log handed between the GUI and connection threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "fake_dialog.h"
#include "intake/notices.h"
#include "platform/files.h"
#include "recorder/variable_catalogue.h"
#include "resource.h"
#include "test_client.h"
#include "test_server.h"
#include "transition/scenario_actions.h"
#include "transition/transition_dialog.h"
#include "wire_bytes.h"

namespace {

using wire::f64;
using wire::i32;

constexpr int kAltitudeRow = 72;  // PLANE_ALTITUDE, identifier 73

// A "cont" transition notice: ackCode 1024 + notice, the parameter in the high half.
std::string notice(int code, int param = 0) {
    return "cont" + i32((1024 + code) | param << 16);
}
// Actions as a scenario file gives them (zones from 1), from the slot's (from 0).
std::vector<ScenarioAction> actionsFromOne(std::vector<ScenarioAction> actions) {
    for (ScenarioAction& a : actions) a.zone += 1;
    return actions;
}
std::string tran(int zone, int face, double x, const std::string& values) {
    return "tran" + i32(zone) + i32(face) + f64(x) + f64(-3.25) + f64(250) + values;
}

// One admitted client and the operator's Transition window for it, run on the test's thread as
// the GUI thread.
struct Operator {
    Operator() {
        client->greeting();
        client->send(initUser("ALPHA"));
        EXPECT_EQ(client->read(8).size(), 8u);
        EXPECT_TRUE(TestServer::waitFor([&] { return server.state.slots.isAllocated(0); }));
        server.state.slots.selectedSlot = 0;
        path = server.dir + "/gates.zones";
    }
    ~Operator() { closeWindow(); }

    UserSlot& slot() { return server.state.slots.slot(0); }
    // The user's transition.dat, "" while there is none.
    std::string log() {
        std::string text;
        files::readWholeFile(std::string(slot().userDir) + "/transition.dat", text);
        return text;
    }

    void openWindow() {
        server.gui.onGuiThread([&] {
            openTransition(owner, server.state);
            window = std::make_unique<FakeDialog>(*owner.back().logic, owner.back().handle);
        });
    }
    void closeWindow() {
        if (window) server.gui.onGuiThread([&] { window->command(IDC_TR_CLOSE); });
        window.reset();
    }
    void command(int id) {
        server.gui.onGuiThread([&] { window->command(id); });
    }
    // Opens a file of `zones` zones and gives its first zone one N variable.
    std::string openFileWithOneVariable(int zones) {
        const std::string file = wire::zoneFile(zones);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
        window->fileChoice = path;
        command(IDC_TR_OPEN);
        window->selection[IDC_TR_VAR_LIST] = kAltitudeRow;
        command(IDC_TR_ADD_N);
        return file;
    }
    // Add load, read by the client as it arrives, answered with the client's count.
    void upload(const std::string& file, int zones, int heldAfter) {
        command(IDC_TR_ADD_LOAD);
        const std::string got = client->read(4 + file.size() + 1028 * zones);
        EXPECT_EQ(got.substr(0, 4 + file.size()), "loat" + file);
        EXPECT_EQ(got.size(), 4 + file.size() + 1028 * zones);
        client->send(notice(4, heldAfter));
        EXPECT_TRUE(
            TestServer::waitFor([&] { return slot().transitionsHeld.load() == heldAfter; }));
    }
    void activate() {
        command(IDC_TR_ACTIVATE);
        EXPECT_EQ(client->read(8), "actt" + i32(0));
        client->send(notice(2));
        EXPECT_TRUE(TestServer::waitFor([&] { return slot().transitionActive.load() == kOn; }));
    }
    void deactivate() {
        client->send(notice(1));
        EXPECT_TRUE(TestServer::waitFor([&] { return slot().transitionActive.load() == kOff; }));
    }

    TestServer server{2};
    std::unique_ptr<TestClient> client = std::make_unique<TestClient>(server.port);
    FakeOwner owner{0x7000};
    std::unique_ptr<FakeDialog> window;
    std::string path;
};

TEST(TransitionProtocol, UploadActivateCrossingsAndDeactivate) {
    Operator op;
    op.openWindow();
    const std::string file = op.openFileWithOneVariable(2);
    op.upload(file, 2, 2);
    op.activate();
    // One report whole, one split inside its header and one inside its value.
    const std::string report = tran(0, 1, 12.5, f64(1523.4));
    op.client->send(report + report.substr(0, 10));
    op.client->send(report.substr(10) + report.substr(0, 40));
    op.client->send(report.substr(40) + tran(1, 2, 0.0, ""));
    const std::string line0 =
        "Transition Num: 0  Num face: 1  X: 12.50000000000  Y: -3.25000000000  Z: "
        "250.00000000000    Data  1523.400000   \r\n";
    const std::string line1 =
        "Transition Num: 1  Num face: 2  X: 0.00000000000e+00  Y: -3.25000000000  Z: "
        "250.00000000000    Data  \r\n";
    EXPECT_TRUE(TestServer::waitFor([&] { return op.log().size() >= 3 * line0.size(); }));
    op.deactivate();
    EXPECT_EQ(op.log(), line0 + line0 + line0 + line1);
    EXPECT_FALSE(op.slot().transitionLogFile.isOpen());
    // Reports after the off-notice are consumed and lost.
    op.client->send(report + notice(3));
    EXPECT_TRUE(TestServer::waitFor([&] { return op.slot().transitionsHeld.load() == 0; }));
    EXPECT_EQ(op.log(), line0 + line0 + line0 + line1);
    EXPECT_EQ(op.server.state.commErrorBytes, 0);
}

// A scenario beside the zone file: every crossing of zone 1 face 1 the connection thread frames
// logs its line and queues the engine order, which the GUI thread sends when woken, while the
// GUI thread also installs the same scenario anew (as a later upload of it would).
TEST(TransitionProtocol, AScenariosCrossingsLogTheirLinesAndFailTheEngine) {
    Operator op;
    ServerState& state = op.server.state;
    ASSERT_TRUE(state.alerts.log.open((op.server.dir + "/alerts.log").c_str()));
    state.alerts.ready = 1;
    std::FILE* f = std::fopen((op.server.dir + "/gates.scenario").c_str(), "wb");
    std::fputs("zone 1 face 1: fail engine 3\nzone 2: alert \"in\"\n", f);
    std::fclose(f);
    op.openWindow();
    const std::string file = op.openFileWithOneVariable(2);
    op.upload(file, 2, 2);
    op.activate();
    const std::vector<ScenarioAction> actions = op.slot().scenario.actions;
    ASSERT_EQ(actions.size(), 2u);

    constexpr int kCrossings = 10;
    std::string reports;
    for (int k = 0; k < kCrossings; ++k) reports += tran(0, 1, k, f64(1.0)) + tran(1, 0, k, "");
    op.client->send(reports);
    std::string orders;
    auto lines = [&] {
        std::string text;
        files::readWholeFile(op.server.dir + "/alerts.log", text);
        return std::count(text.begin(), text.end(), '\n');
    };
    EXPECT_TRUE(TestServer::waitFor([&] {
        op.server.gui.onGuiThread([&] {
            installScenario(op.slot(), 0, actionsFromOne(actions));
            runQueuedScenarioActions(state);
        });
        return lines() == 2 * kCrossings && state.scenarioRuns.count == 0;
    }));
    orders = op.client->read(12 * kCrossings);
    std::string expected;
    for (int k = 0; k < kCrossings; ++k) expected += "eng3" + i32(1) + i32(0);
    EXPECT_EQ(orders, expected);
}

TEST(TransitionProtocol, NoticesWhileTheWindowIsClosedStillReachTheSlot) {
    Operator op;
    op.openWindow();
    const std::string first = op.openFileWithOneVariable(2);
    op.command(IDC_TR_ADD_LOAD);
    op.closeWindow();
    op.client->read(4 + first.size() + 2056);
    op.client->send(notice(4, 2));
    ASSERT_TRUE(TestServer::waitFor([&] { return op.slot().transitionsHeld.load() == 2; }));
    // The window closed before the count came: the uploaded zone kept its list.
    EXPECT_EQ(op.slot().zoneActions[0].actionCount, 1);
    // The next upload numbers its zones after the two held ones.
    op.openWindow();
    const std::string second = op.openFileWithOneVariable(1);
    op.upload(second, 1, 3);
    EXPECT_EQ(op.slot().zoneFormats[0].zoneSampleSize, 8);  // the first upload's, kept
    EXPECT_EQ(op.slot().zoneFormats[2].zoneSampleSize, 8);
    EXPECT_EQ(op.slot().zoneActions[2].actionCount, 1);
    op.activate();
    op.closeWindow();
    op.client->send(tran(2, 0, 1, f64(7)) + notice(1));
    ASSERT_TRUE(TestServer::waitFor([&] { return op.slot().transitionActive.load() == kOff; }));
    EXPECT_FALSE(op.slot().transitionLogFile.isOpen());
    EXPECT_EQ(op.log(),
              "Transition Num: 2  Num face: 0  X: 1.00000000000  Y: -3.25000000000  Z: "
              "250.00000000000    Data  7.000000   \r\n");
}

TEST(TransitionProtocol, AnImpossibleZoneCountIsSaidOnceAndTheCountKept) {
    Operator op;
    op.openWindow();
    op.upload(op.openFileWithOneVariable(1), 1, 1);
    const int wakes = op.server.gui.wakes();
    op.client->send(notice(4, 65535) + notice(4, 129) + notice(4, 300));
    ASSERT_TRUE(TestServer::waitFor(
        [&] { return op.server.state.notices.pending[kNoticeBadZoneCount].load() == 1; }));
    // One wake-up for the three while the first is pending: the operator is told once.
    EXPECT_EQ(op.server.gui.wakes(), wakes + 1);
    EXPECT_EQ(op.slot().transitionsHeld, 1);
    // The routed notices show the count kept; the next file still opens for that user.
    ASSERT_TRUE(TestServer::waitFor([&] { return op.server.gui.privates().size() >= 4; }));
    op.server.gui.onGuiThread([&] {
        for (const auto& p : op.server.gui.privates())
            op.window->slotNotify(std::get<2>(p), std::get<3>(p));
    });
    EXPECT_EQ(op.window->texts[IDC_TR_TOT_TRANS], "Tot trans:   1");
    op.upload(op.openFileWithOneVariable(2), 2, 3);
    EXPECT_TRUE(op.window->boxes.empty());
    op.server.gui.onGuiThread([&] { showPendingNotices(op.server.state); });
    const auto boxes = op.server.gui.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "A user reported more than 128 transition zones: the count was ignored");
}

TEST(TransitionProtocol, LogHandedBetweenTheGuiAndConnectionThreads) {
    Operator op;
    op.openWindow();
    op.upload(op.openFileWithOneVariable(1), 1, 1);
    const std::string report = tran(0, 0, 1, f64(2));
    const std::string line =
        "Transition Num: 0  Num face: 0  X: 1.00000000000  Y: -3.25000000000  Z: "
        "250.00000000000    Data  2.000000   \r\n";
    std::string lines;
    for (int k = 0; k < 20; ++k) lines += line;
    for (int round = 0; round < 20; ++round) {
        op.activate();
        // Reports stream in while the operator's thread tries to activate again.
        for (int k = 0; k < 20; ++k) op.client->send(report);
        op.command(IDC_TR_ACTIVATE);
        op.deactivate();
        // Each activation's log holds its own reports, whole.
        EXPECT_EQ(op.log(), lines) << round;
    }
    ASSERT_EQ(op.window->boxes.size(), 20u);
    EXPECT_EQ(op.window->boxes.back().text, "Error during creation of transition zone file");
}

}  // namespace
