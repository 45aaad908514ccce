// The connection loop on loopback: the 64-socket read set, disconnects, Go out and send time-outs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "net/cycle/send_cycle.h"
#include "test_client.h"
#include "test_server.h"

namespace {

using Rows = std::vector<std::string>;

// Takes one copy of the rows and checks the bound first, so polling for a row that is not in the
// list yet gives false instead of reading past the end.
bool rowIs(TestServer& server, std::size_t row, const std::string& text) {
    auto rows = server.gui.rows();
    return row < rows.size() && rows[row] == text;
}

TEST(ConnectionLoop, DisconnectKeepsTheSlotAndClosesOnlyLiveWindows) {
    TestServer server(2);
    auto client = admitted(server, "ABC");
    ASSERT_TRUE(TestServer::waitFor([&] { return rowIs(server, 0, "ABC    (CONNECT)"); }));
    UserSlot& s = server.state.slots.slot(0);
    // Handles follow the entry: 0 gets 0x10, 5 gets 0x15 and 32 gets 0x30. Each close callback
    // clears its own entry, so an entry that still holds its handle afterwards was left open.
    for (int e : {0, 5, 32}) {
        s.windows[e] = 0x10 + e;
        server.gui.addWindow(0x10 + e, [&s, e] { s.windows[e] = 0; });
    }
    client->close();
    ASSERT_TRUE(TestServer::waitFor([&] { return rowIs(server, 0, "ABC    (DISCONNECT)"); }));
    // Checked without waiting, so the windows must be closed before the list shows DISCONNECT.
    EXPECT_EQ(server.gui.closed(), (std::vector<WindowHandle>{0x15}));
    EXPECT_EQ(s.windows[kUserManagerEntry],
              0x10u);  // the User Manager shows the user until it is closed
    EXPECT_EQ(s.windows[kFlightRecorderEntry], 0x30u);
    EXPECT_EQ(server.state.slots.slotState[0], kSlotAllocated);
}

TEST(ConnectionLoop, DisconnectAfterGoOutFreesTheSlot) {
    TestServer server(2);
    auto client = admitted(server, "ABC");
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
    UserSlot& s = server.state.slots.slot(0);
    // Copied while the user is connected, because the last lookup in the go-out list needs the
    // socket's value after the slot has been freed.
    const SocketHandle socket = s.socket;
    s.windows[kFlightRecorderEntry] = 0x99;
    server.gui.addWindow(0x99, [&s] { s.windows[kFlightRecorderEntry] = 0; });
    // Must come before the client closes: the socket's place in this list turns the disconnect
    // into a release, which also closes the flight recorder window that a plain disconnect leaves
    // open.
    ASSERT_GE(goOutAdd(server.state.slots, socket), 0);
    client->close();
    ASSERT_TRUE(TestServer::waitFor([&] { return server.state.slots.slotState[0] == kSlotFree; }));
    EXPECT_EQ(server.gui.closed(), (std::vector<WindowHandle>{0x99}));
    // An entry left behind could match a later connection that the system gives the same socket
    // number.
    EXPECT_EQ(goOutFind(server.state.slots, socket), -1);
    EXPECT_TRUE(TestServer::waitFor([&] { return server.gui.rows().empty(); }));
}

// The set holds 64 sockets and the listener takes one, so with all 70 connected slots 0 to 62 are
// watched. Once U0 to U6 are gone, slots 7 to 69 are exactly 63 users and the last one fits.
TEST(ConnectionLoop, WatchesAtMost63UsersBesideTheListener) {
    TestServer server(70);
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int k = 0; k < 70; ++k) clients.push_back(admitted(server, numbered("U", k)));
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 70; }));
    // Slot 69 is beyond the read set: its disconnect goes unnoticed...
    clients[69]->close();
    // Nothing signals that a disconnect went unnoticed, so the test gives the loop time to run
    // before it looks at the row.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(server.gui.rows()[69], "U69    (CONNECT)");
    // ...until earlier users drop out and make room for it (63 users fit beside the listener).
    for (int k = 0; k < 7; ++k) clients[k]->close();
    EXPECT_TRUE(TestServer::waitFor([&] { return rowIs(server, 69, "U69    (DISCONNECT)"); }));
    EXPECT_TRUE(rowIs(server, 0, "U0    (DISCONNECT)"));
}

TEST(ConnectionLoop, SendToAClientThatStopsReadingTimesOut) {
    TestServer server(1);
    auto client = admitted(server, "ABC");
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
    UserSlot& s = server.state.slots.slot(0);
    const std::string block(1 << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    SendResult result = SendResult::Sent;
    // The client never reads, so the 1 MiB blocks fill the socket buffers until a send falls
    // short. The cap of 64 blocks ends the loop even if none does.
    for (int k = 0; k < 64 && result == SendResult::Sent; ++k)
        result = sendInCycle(s, block.data(), static_cast<int>(block.size()));
    EXPECT_EQ(result, SendResult::Short);
    // Each blocked send gives up after kSendTimeoutMs; a cycle may meet a few of them.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(5 * kSendTimeoutMs));
    // The cycle was given back (the disconnect that follows takes it only for a moment).
    EXPECT_TRUE(TestServer::waitFor([&] { return s.sendBusy == kOff; }));
}

TEST(ConnectionLoop, BusySendingCycleSendsNothing) {
    TestServer server(1);
    auto client = admitted(server, "ABC");
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
    UserSlot& s = server.state.slots.slot(0);
    // Plays another sender in the middle of its cycle. Only this thread clears the flag, so a
    // sendInCycle that waited for it would never return.
    s.sendBusy = kOn;
    EXPECT_EQ(sendInCycle(s, "quit", 4), SendResult::Busy);
    s.sendBusy = kOff;
    EXPECT_EQ(sendInCycle(s, "quit", 4), SendResult::Sent);
    EXPECT_EQ(client->read(4), "quit");
}

TEST(ConnectionLoop, ShutdownEndsTheLoopWithoutAMessage) {
    TestServer server(1);
    auto client = admitted(server, "ABC");
    const auto start = std::chrono::steady_clock::now();
    // Stops with a user still connected, so the loop has to end without any client closing first.
    server.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(server.gui.boxes().empty());
}

}  // namespace
