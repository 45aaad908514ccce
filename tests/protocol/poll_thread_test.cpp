// The poll thread on loopback: which tags the selected user receives, in which order, how often.
#include "views/poll_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/cycle/send_cycle.h"
#include "test_client.h"
#include "test_server.h"

namespace {

class PollTest : public ::testing::Test {
  protected:
    void SetUp() override {
        client = std::make_unique<TestClient>(server.port);
        ASSERT_EQ(admit(*client, "ABC").size(), 8u);
        ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
        server.state.slots.selectedSlot = 0;
    }

    // Everything the client has received within the time.
    std::string drain(int timeoutMs = 100) { return client->read(1 << 16, timeoutMs); }

    TestServer server{2};
    std::unique_ptr<TestClient> client;
};

TEST_F(PollTest, SendsTheTagsOfTheOpenViewsInOrder) {
    ViewFlags& v = server.state.views;
    pollTurn(server.state);
    EXPECT_EQ(drain(), "");  // no view open
    v.navigationViewOpen = kOn;
    v.radioViewOpen = kOn;
    pollTurn(server.state);
    EXPECT_EQ(drain(), "radinavi");
    v.electricsViewOpen = kOn;
    v.gpsViewOpen = kOn;
    pollTurn(server.state);
    EXPECT_EQ(drain(), "radielecgpsonavi");
}

TEST_F(PollTest, SendsNothingToABusyFreeOrDisconnectedSlot) {
    server.state.views.gpsViewOpen = kOn;
    UserSlot& s = server.state.slots.slot(0);
    s.sendBusy = kOn;  // an operator command is sending
    pollTurn(server.state);
    EXPECT_EQ(drain(), "");
    endSendCycle(s);
    server.state.slots.selectedSlot = 1;  // a free slot
    pollTurn(server.state);
    EXPECT_EQ(drain(), "");
    server.state.slots.selectedSlot = 0;
    pollTurn(server.state);
    EXPECT_EQ(drain(), "gpso");
    client->close();
    // The disconnect ends its sending cycle right after it marks the user disconnected.
    ASSERT_TRUE(
        TestServer::waitFor([&] { return s.connState == kDisconnected && s.sendBusy == kOff; }));
    pollTurn(server.state);  // must not write to the closed socket
    EXPECT_EQ(s.sendBusy, kOff);
}

TEST_F(PollTest, ThreadAsksAboutFourTimesASecondAndEndsWithinATurn) {
    server.state.views.navigationViewOpen = kOn;
    server.state.pollRun = kOn;
    std::thread poller(pollThreadBody, &server.state);
    const std::string got = client->read(1 << 16, 1100);
    server.state.views.navigationViewOpen = kOff;
    const auto stop = std::chrono::steady_clock::now();
    server.state.pollRun = kOff;
    poller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stop,
              std::chrono::milliseconds(2 * kPollPeriodMs));
    const std::size_t requests = got.size() / 4;
    EXPECT_EQ(got.size() % 4, 0u);
    for (std::size_t k = 0; k < requests; ++k) EXPECT_EQ(got.substr(4 * k, 4), "navi");
    EXPECT_GE(requests, 3u);
    EXPECT_LE(requests, 6u);
}

}  // namespace
