// Misbehaving clients on loopback: one that stops reading, handshakes that hang, a first message
// with data behind it, a connection lost in the middle of a section, a failing wait, and a burst
// larger than one receive.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <ostream>
#include <thread>

#include "fake_dialog.h"
#include "fake_main_window.h"
#include "flight_recording.h"
#include "intake/intake.h"
#include "net/admission.h"
#include "net/connection_loop.h"
#include "net/cycle/send_cycle.h"
#include "net/hub/user_manager_dialog.h"
#include "resource.h"
#include "test_client.h"
#include "test_server.h"
#include "views/poll_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
using Rows = std::vector<std::string>;

std::string naviSection(unsigned char fill) {
    return "navi" + std::string(kNavBodySize, static_cast<char>(fill));
}

// Fills the server's side of slot i's connection until nothing more fits, without blocking.
void stuffConnection(TestServer& server, int i) {
    const int fd = static_cast<int>(server.state.slots.slot(i).socket.load());
    const std::string block(1 << 16, 'x');
    while (::send(fd, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
    }
}

// A server on loopback for the test, and its users' connections.
class LoopbackServerTest : public ::testing::Test {
  protected:
    // The test's server with `slots` slots, in place of the one before (which stops first).
    TestServer& startServer(int slots) {
        server_.reset();
        server_ = std::make_unique<TestServer>(slots);
        return *server_;
    }

    // A new connection, greeted, that sends RESUME of callsign with the key of its admission and
    // `behind` in the same send.
    std::unique_ptr<TestClient> resumeOnNewConnection(const std::string& callsign,
                                                      const std::string& key,
                                                      const std::string& behind = "") {
        auto again = std::make_unique<TestClient>(server_->port);
        again->greeting();
        again->send(resume(callsign, getInt32(key, 0), getInt32(key, 4)) + behind);
        return again;
    }

  private:
    std::unique_ptr<TestServer> server_;
};

class StalledClientTest : public LoopbackServerTest {
  protected:
    void SetUp() override {
        client = admitted(server, "ABC", &key);
        ASSERT_TRUE(
            TestServer::waitFor([&] { return server.gui.rows() == Rows{"ABC    (CONNECT)"}; }));
        server.state.slots.selectedSlot = 0;
        stuffConnection(server, 0);
    }

    // The connection ends as a disconnect soon after the failed send, and RESUME gives it back.
    void expectDisconnectedAndResumable() {
        EXPECT_TRUE(TestServer::waitFor(
            [&] { return server.gui.rows() == Rows{"ABC    (DISCONNECT)"}; }, 2000));
        EXPECT_TRUE(server.state.slots.isAllocated(0));
        const auto again = resumeOnNewConnection("ABC", key);
        EXPECT_EQ(again->read(10), "resume_okk");
        EXPECT_TRUE(
            TestServer::waitFor([&] { return server.gui.rows() == Rows{"ABC    (CONNECT)"}; }));
    }

    TestServer& server = startServer(2);
    std::unique_ptr<TestClient> client;
    std::string key;
};

TEST_F(StalledClientTest, ATimedOutPollEndsTheConnection) {
    server.state.views.navigationViewOpen = kOn;
    const auto start = Clock::now();
    pollTurn(server.state);  // its send times out
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kSendTimeoutMs + 1000));
    expectDisconnectedAndResumable();
    // The poll gave its cycle back (the disconnects take it only for a moment).
    EXPECT_TRUE(TestServer::waitFor([&] { return server.state.slots.slot(0).sendBusy == kOff; }));
}

TEST_F(StalledClientTest, GoOutThatCannotSendTellsTheOperatorAndTheSlotWaitsForResume) {
    FakeOwner mainWindow{0x1fff};
    openUserManager(mainWindow, server.state, 0, server.state.slots.slot(0).serial);
    FakeDialog panel(*mainWindow.back().logic, 0x2000);
    panel.command(IDC_UM_GO_OUT);
    ASSERT_EQ(panel.boxes.size(), 1u);
    EXPECT_EQ(panel.boxes[0].text, "Cannot send all data to User");
    EXPECT_EQ(panel.boxes[0].caption, "Errore");
    EXPECT_TRUE(panel.closed);
    expectDisconnectedAndResumable();
}

// Watches how the admitted user's sections reach its view while `disturb` runs; returns the
// longest time without a new one.
Clock::duration longestGap(TestServer& server, TestClient& pilot,
                           const std::function<void()>& disturb) {
    server.state.slots.slot(0).windows[kNavigationViewEntry] = 0x55;
    std::atomic<bool> flying{true};
    std::thread sender([&] {
        for (unsigned char n = 1; flying; ++n) {
            pilot.send(naviSection(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::atomic<bool> watching{true};
    Clock::duration longest{};
    std::thread watcher([&] {
        std::size_t seen = server.gui.privates().size();
        auto last = Clock::now();
        while (watching) {
            const std::size_t now = server.gui.privates().size();
            if (now != seen) {
                longest = std::max(longest, Clock::now() - last);
                last = Clock::now();
                seen = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    disturb();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    watching = false;
    watcher.join();
    flying = false;
    sender.join();
    return longest;
}

class HandshakeFlood : public LoopbackServerTest {};
class FirstMessage : public LoopbackServerTest {};
class ResumeMidSection : public LoopbackServerTest {};
class UserManagerOpening : public LoopbackServerTest {};

TEST_F(HandshakeFlood, SilentClientsDoNotHoldBackAnAdmittedUsersData) {
    TestServer& server = startServer(2);
    auto pilot = admitted(server, "PILOT");
    const auto gap = longestGap(server, *pilot, [&] {
        // 100 silent connections, a few at a time, more than the wait can watch at once.
        std::vector<std::unique_ptr<TestClient>> silent;
        for (int k = 0; k < 100; ++k) {
            silent.push_back(std::make_unique<TestClient>(server.port));
            if (k % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // A new user in the middle of the flood is greeted and admitted before the silent ones
        // are even dropped: they do not hold the door either.
        const auto start = Clock::now();
        auto late = admitted(server, "LATE");
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kHandshakeLimitMs));
        std::this_thread::sleep_for(std::chrono::milliseconds(kHandshakeLimitMs));
    });
    EXPECT_LT(gap, std::chrono::milliseconds(kPollPeriodMs));
}

TEST_F(FirstMessage, BytesBehindItAreTheStartOfTheUsersStream) {
    TestServer& server = startServer(2);
    // INITUSER with a whole "navi" section in the same send; RESUME with the next one.
    TestClient client(server.port);
    client.greeting();
    client.send(initUser("ABC") + naviSection(7));
    const std::string key = client.read(8);
    ASSERT_EQ(key.size(), 8u);
    UserSlot& s = server.state.slots.slot(0);
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
    s.windows[kNavigationViewEntry] = 0x55;
    client.close();
    ASSERT_TRUE(TestServer::waitFor([&] { return s.connState == kDisconnected; }));
    const auto again = resumeOnNewConnection("ABC", key, naviSection(8));
    EXPECT_EQ(again->read(10), "resume_okk");
    EXPECT_TRUE(TestServer::waitFor([&] { return server.gui.privates().size() == 1; }));
    EXPECT_EQ(s.snapshots.navSnapshot[kNavBodySize - 1], 8);
    EXPECT_EQ(server.state.commErrorBytes, 0);
    EXPECT_EQ(server.gui.wakes(), 0);  // no "Server bad user command process"
}

// One flight-log sample of a recording of TICK18 alone (through the B button): "regd" and an int32.
std::string sample(std::int32_t value) {
    std::string section = "regd" + std::string(4, '\0');
    putInt32(section, 4, value);
    return section;
}

// A client that loses its connection in the middle of a section and comes back with RESUME
// starts a new stream: the half section goes with the old connection, and none of the new bytes
// are taken to finish it.
TEST_F(ResumeMidSection, TheNewConnectionStartsANewStream) {
    const struct {
        const char* where;
        std::string half;
    } cases[] = {
        {"inside a sample's value", sample(2).substr(0, 6)},
        {"inside a tag", "re"},
        {"inside a navi body", naviSection(1).substr(0, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TestServer& server = startServer(1);
        TestClient client(server.port);
        const std::string key = admit(client, "ABC");
        ASSERT_EQ(key.size(), 8u);
        ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
        registerRecording(server, 0, {{0, IDC_FR_ADD_B}}, 100, 10);
        // Read, so that the close below ends the connection in order rather than resetting it
        // with the half section unread.
        ASSERT_EQ(client.read(4 + sizeof(RecordingRequest)).substr(0, 4), "regs");
        UserSlot& s = server.state.slots.slot(0);
        const std::string log = std::string(s.userDir) + "/Regflt";
        client.send("regs" + sample(1));
        ASSERT_TRUE(TestServer::waitFor([&] { return logLines(log).size() == 1; }));
        // The half section goes out before the end of the connection, and is read before it.
        client.send(c.half);
        client.close();
        ASSERT_TRUE(TestServer::waitFor([&] { return s.connState == kDisconnected; }));

        const auto again = resumeOnNewConnection("ABC", key);
        ASSERT_EQ(again->read(10), "resume_okk");
        again->send(sample(2) + sample(3));
        EXPECT_TRUE(TestServer::waitFor([&] { return logLines(log).size() >= 3; }));
        EXPECT_EQ(logLines(log), (std::vector<std::string>{"1   ", "2   ", "3   "}));
        EXPECT_EQ(server.state.commErrorBytes, 0);
        EXPECT_EQ(server.gui.wakes(), 0);  // no "Server bad user command process"
    }
}

// The operator opens the User Manager just as the user's "quit" releases the slot: either the
// panel opens and the release closes it first, or it finds its user gone and closes at once.
TEST_F(UserManagerOpening, RacesAReleaseWithoutTouchingAFreedRecord) {
    TestServer& server = startServer(1);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto client = admitted(server, numbered("R", round));
        ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
        FakeMainWindow window;
        window.row = 0;
        std::unique_ptr<FakeDialog> panel;
        std::thread quitter([&] { client->send("quit"); });
        server.gui.onGuiThread([&] {
            mainWindowCommand(server.state, window, IDC_USER_MANAGER);
            if (window.opened.empty()) return;  // the row was gone already
            const WindowHandle h = window.opened[0].handle;
            panel = std::make_unique<FakeDialog>(*window.opened[0].logic, h);
            if (!panel->closed) server.gui.addWindow(h, [&] { panel->command(IDC_UM_CLOSE); });
        });
        quitter.join();
        ASSERT_TRUE(TestServer::waitFor([&] { return findFreeSlot(server.state.slots) == 0; }));
        server.gui.onGuiThread([&] {
            EXPECT_TRUE(panel == nullptr || panel->closed);
            EXPECT_EQ(server.state.dialogs.userManager, 0u);
        });
    }
}

// The connection thread's state built by hand, without a listener: one slot, a fake gui and a
// socket pair whose ends the test gives to the server and keeps as the client's.
class HandBuiltServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        state.gui = &gui;
        state.slots.create(1);
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    }
    void TearDown() override {
        for (int& end : pair) {
            if (end >= 0) ::close(end);
            end = -1;
        }
        state.listenSocket = kNoSocket;
    }

    // Closes one end of the pair now.
    void closeEnd(int k) {
        ::close(pair[k]);
        pair[k] = -1;
    }

    // Slot 0 as the handshake leaves an admitted user, on the server's end of the pair.
    bool admitOnServerEnd() {
        if (!allocateSlot(state.slots, 0, static_cast<SocketHandle>(pair[0]))) return false;
        state.slots.slot(0).connState = kConnected;
        state.slots.slot(0).admitted = kOn;
        return true;
    }

    ServerState state;
    FakeGui gui{state};
    int pair[2] = {-1, -1};
};

struct FailingWait {
    bool running;
    std::size_t boxes;
};

void PrintTo(const FailingWait& c, std::ostream* os) {
    *os << (c.running ? "running" : "stopping");
}

class ConnectionWait : public HandBuiltServerTest,
                       public ::testing::WithParamInterface<FailingWait> {};
class ConnectionTurn : public HandBuiltServerTest {};

// A wait that fails says so while the server runs, and nothing when the server is stopping.
TEST_P(ConnectionWait, FailureShowsErrorCriticOnlyWhileRunning) {
    const FailingWait& c = GetParam();
    state.listenSocket = static_cast<SocketHandle>(pair[0]);
    state.connectionRun = c.running ? kOn : kOff;
    closeEnd(0);  // the wait now fails
    Handshakes handshakes;
    EXPECT_FALSE(connectionTurn(state, handshakes));
    const auto boxes = gui.boxes();
    ASSERT_EQ(boxes.size(), c.boxes);
    if (c.boxes == 1) {
        EXPECT_EQ(boxes[0].caption, "Error critic");
        EXPECT_EQ(boxes[0].icon, MessageIcon::Error);
    }
}

INSTANTIATE_TEST_SUITE_P(RunningAndStopping, ConnectionWait,
                         ::testing::Values(FailingWait{true, 1}, FailingWait{false, 0}),
                         [](const ::testing::TestParamInfo<FailingWait>& info) {
                             return std::string(info.param.running ? "Running" : "Stopping");
                         });

TEST_F(ConnectionTurn, ALargeBurstIsReadInBlocksOfAtMost131062Bytes) {
    const int size = 1 << 20;
    ::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ASSERT_TRUE(admitOnServerEnd());
    const std::string burst(200000, 'x');  // unreadable bytes: each one is counted
    ASSERT_EQ(::send(pair[1], burst.data(), burst.size(), 0), 200000);
    // A receive takes at most kRecvBlockMax bytes into the user's area, nothing behind them.
    unsigned char* const area = state.slots.slot(0).framing.area;
    std::memset(area + kRecvBlockMax, 0x5A, kReceiveAreaSize - kRecvBlockMax);
    Handshakes handshakes;
    auto left = [&] {
        int n = -1;
        ::ioctl(pair[0], FIONREAD, &n);
        return n;
    };
    ASSERT_TRUE(connectionTurn(state, handshakes));
    EXPECT_EQ(left(), 200000 - kRecvBlockMax);
    for (int k = kRecvBlockMax; k < kReceiveAreaSize; ++k) ASSERT_EQ(area[k], 0x5A);
    ASSERT_TRUE(connectionTurn(state, handshakes));
    EXPECT_EQ(left(), 0);
    EXPECT_GT(state.commErrorBytes, 200000 - 8);  // all of it unreadable, up to a possible tag
    releaseSlot(state.slots, gui, 0, ReleaseWay::Refused);
}

}  // namespace
