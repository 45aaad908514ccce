// The poll thread with the Radar (or the Board) open, on loopback: every connected user gets
// "navi" once a second in a cycle of its own, the selected user keeps its four turns a second, and
// with both closed the wire is as it was; a user flying a lesson is asked every turn.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "base/little_endian.h"
#include "board/board_view.h"
#include "fake_board.h"
#include "fake_radar.h"
#include "net/cycle/send_cycle.h"
#include "radar/radar_view.h"
#include "test_client.h"
#include "test_server.h"
#include "views/poll_thread.h"

namespace {

class RadarPollTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* const names[] = {"U0", "U1", "U2"};
        for (int k = 0; k < 3; ++k) {
            clients[k] = std::make_unique<TestClient>(server.port);
            ASSERT_EQ(admit(*clients[k], names[k]).size(), 8u);
            ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == k + 1u; }));
        }
        server.state.slots.selectedSlot = 0;
    }

    // Runs the turns of `seconds` seconds as the thread does, without its sleeps, and returns
    // what each client received.
    std::array<std::string, 3> turns(int seconds) {
        for (int t = 0; t < seconds * kRadarRoundTurns; ++t)
            pollTurn(server.state, t % kRadarRoundTurns == 0);
        std::array<std::string, 3> got;
        for (int k = 0; k < 3; ++k) got[k] = clients[k]->read(1 << 16, 100);
        return got;
    }

    static std::string times(const std::string& s, int n) {
        std::string r;
        for (int k = 0; k < n; ++k) r += s;
        return r;
    }

    TestServer server{4};
    std::unique_ptr<TestClient> clients[3];
};

TEST_F(RadarPollTest, ClosedRadarLeavesTheWireAsItWas) {
    server.state.views.navigationViewOpen = kOn;
    const auto got = turns(2);
    EXPECT_EQ(got[0], times("navi", 8));
    EXPECT_EQ(got[1], "");
    EXPECT_EQ(got[2], "");
    server.state.views.navigationViewOpen = kOff;
    EXPECT_EQ(turns(2), (std::array<std::string, 3>{"", "", ""}));
}

TEST_F(RadarPollTest, EveryOtherUserGetsNaviOnceASecondAndTheSelectedKeepsItsFour) {
    server.state.views.radarOpen = kOn;
    server.state.views.navigationViewOpen = kOn;
    auto got = turns(2);
    EXPECT_EQ(got[0], times("navi", 8));  // no fifth request a second
    EXPECT_EQ(got[1], "navinavi");
    EXPECT_EQ(got[2], "navinavi");

    // Another view open: the Radar's "navi" rides in one of the selected user's four cycles.
    server.state.views.navigationViewOpen = kOff;
    server.state.views.gpsViewOpen = kOn;
    got = turns(1);
    EXPECT_EQ(got[0], "gpsonavigpsogpsogpso");
    EXPECT_EQ(got[1], "navi");
    EXPECT_EQ(got[2], "navi");

    // No view open: the selected user is asked like the others.
    server.state.views.gpsViewOpen = kOff;
    got = turns(2);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], "navinavi") << k;
}

TEST_F(RadarPollTest, TheBoardSharesTheRoundAndBothClosedLeaveTheWireAsItWas) {
    server.state.views.navigationViewOpen = kOn;
    server.state.views.boardOpen = kOn;  // the Board alone asks as the Radar does
    auto got = turns(2);
    EXPECT_EQ(got[0], times("navi", 8));
    EXPECT_EQ(got[1], "navinavi");
    EXPECT_EQ(got[2], "navinavi");

    server.state.views.radarOpen = kOn;  // both open: still one round, one "navi" a second
    got = turns(2);
    EXPECT_EQ(got[0], times("navi", 8));
    EXPECT_EQ(got[1], "navinavi");
    EXPECT_EQ(got[2], "navinavi");

    server.state.views.radarOpen = kOff;
    server.state.views.boardOpen = kOff;
    got = turns(2);
    EXPECT_EQ(got[0], times("navi", 8));  // the selected user's view keeps its own rate
    EXPECT_EQ(got[1], "");
    EXPECT_EQ(got[2], "");
}

TEST_F(RadarPollTest, AUserFlyingALessonIsAskedEveryTurn) {
    server.state.views.boardOpen = kOn;
    server.state.slots.slot(1).lesson.active = kOn;
    auto got = turns(2);
    EXPECT_EQ(got[0], "navinavi");
    EXPECT_EQ(got[1], times("navi", 8));  // the lesson's four a second, the Board's among them
    EXPECT_EQ(got[2], "navinavi");

    server.state.views.boardOpen = kOff;  // the lesson's round goes on alone
    got = turns(1);
    EXPECT_EQ(got[0], "");
    EXPECT_EQ(got[1], times("navi", 4));
    EXPECT_EQ(got[2], "");

    // The selected user in a lesson, a view open: its "navi" rides in the view's cycle.
    server.state.slots.slot(0).lesson.active = kOn;
    server.state.views.gpsViewOpen = kOn;
    got = turns(1);
    EXPECT_EQ(got[0], times("gpsonavi", 4));
    EXPECT_EQ(got[1], times("navi", 4));

    server.state.views.gpsViewOpen = kOff;
    server.state.slots.slot(0).lesson.active = kOff;
    server.state.slots.slot(1).lesson.active = kOff;
    EXPECT_EQ(turns(1), (std::array<std::string, 3>{"", "", ""}));
}

TEST_F(RadarPollTest, BusyDisconnectedAndHandshakingUsersAreSkipped) {
    server.state.views.radarOpen = kOn;
    TestClient handshaking(server.port);  // greeted, never sends INITUSER
    handshaking.greeting();
    clients[2]->close();
    ASSERT_TRUE(
        TestServer::waitFor([&] { return server.state.slots.slot(2).connState == kDisconnected; }));
    UserSlot& busy = server.state.slots.slot(1);
    busy.sendBusy = kOn;  // an operator command is sending to U1
    auto got = turns(1);
    EXPECT_EQ(got[0], "navi");
    EXPECT_EQ(got[1], "");
    EXPECT_EQ(handshaking.read(1 << 16, 100), "");
    EXPECT_EQ(busy.sendBusy, kOn);  // the round left the operator's cycle alone
    endSendCycle(busy);
    got = turns(1);
    EXPECT_EQ(got[1], "navi");  // asked again in the next round
}

TEST_F(RadarPollTest, ThreadAsksEachUserAboutOnceASecond) {
    server.state.views.radarOpen = kOn;
    server.state.views.navigationViewOpen = kOn;
    server.state.pollRun = kOn;
    std::thread poller(pollThreadBody, &server.state);
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    server.state.pollRun = kOff;
    poller.join();
    const std::string selected = clients[0]->read(1 << 16, 100);
    EXPECT_GE(selected.size() / 4, 7u);
    EXPECT_LE(selected.size() / 4, 10u);
    for (int k : {1, 2}) {
        const std::string other = clients[k]->read(1 << 16, 100);
        EXPECT_GE(other.size() / 4, 2u) << k;  // rounds at 0, 1 and 2 s
        EXPECT_LE(other.size() / 4, 3u) << k;
    }
}

// A "navi" section with a latitude of lat degrees.
std::string naviAt(double lat) {
    std::string section = "navi" + std::string(424, '\0');
    le::putF64(reinterpret_cast<unsigned char*>(&section[4 + 8]), lat * 40007000 / 360);
    return section;
}

TEST_F(RadarPollTest, PositionsArriveOnTheConnectionThreadWhileTheRadarDraws) {
    RadarView view(server.state);
    FakeRadarWindow window(view, 600, 400);
    std::thread pilots([&] {
        for (int n = 1; n <= 50; ++n)
            for (int k = 0; k < 3; ++k) clients[k]->send(naviAt(10 * k + n / 100.0));
    });
    for (int n = 0; n < 200; ++n) view.paint(window);
    pilots.join();
    const auto last = [&] {
        const RadarPicture& p = view.paint(window);
        if (p.marks.size() != 3) return false;
        TrackCopy copy;
        for (int k = 0; k < 3; ++k) {
            server.state.slots.slot(k).track.copyTo(copy, threads::monotonicMs());
            if (copy.fix.latitudeDeg < 10 * k + 0.5 - 1e-9) return false;
        }
        return true;
    };
    EXPECT_TRUE(TestServer::waitFor(last));
}

TEST_F(RadarPollTest, PositionsArriveOnTheConnectionThreadWhileTheBoardRefreshes) {
    BoardView view(server.state);
    FakeBoardWindow window(view);
    std::thread pilots([&] {
        for (int n = 1; n <= 50; ++n)
            for (int k = 0; k < 3; ++k) clients[k]->send(naviAt(10 * k + n / 100.0));
    });
    for (int n = 0; n < 200; ++n) view.refresh(window);
    pilots.join();
    // Every row ends with its user's last position: the altitude of the bodies (0 ft) shown.
    EXPECT_TRUE(TestServer::waitFor([&] {
        view.refresh(window);
        return window.column(kBoardAltitude) == std::vector<std::string>{"0", "0", "0"};
    }));
}

}  // namespace
