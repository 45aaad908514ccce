// Bursts of new connections on loopback: every client of a burst is greeted and answered at once,
// and the users list is rebuilt once for a turn's admissions, not once for each.
#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/admission.h"
#include "net/connection_loop.h"
#include "test_client.h"
#include "test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Outcome {
    std::string greeting, reply;
    Clock::duration greetedIn{}, answeredIn{};
};

// `clients` clients, each on a thread of its own, connect and (unless `silent`) send INITUSER at
// the same moment; each keeps its connection until all have their answer (a silent one, until
// all are greeted).
std::vector<Outcome> burst(TestServer& server, int clients, bool silent = false) {
    std::vector<Outcome> out(static_cast<std::size_t>(clients));
    std::latch start(clients), done(clients);
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; ++k) {
        threads.emplace_back([&, k] {
            Outcome& o = out[static_cast<std::size_t>(k)];
            start.arrive_and_wait();
            const auto since = Clock::now();
            TestClient c(server.port);
            if (!silent) c.send(initUser(numbered("B", k)));
            o.greeting = c.greeting();
            o.greetedIn = Clock::now() - since;
            if (!silent) o.reply = c.read(8);
            o.answeredIn = Clock::now() - since;
            done.arrive_and_wait();
        });
    }
    for (auto& t : threads) t.join();
    return out;
}

// A burst of 63 (every socket a wait can watch beside the listener) against 50 slots: each
// client is greeted within 1 s and gets its key or "error001" within 2 s. These are the bounds
// the operator is promised; on loopback the whole burst takes a few milliseconds, so they hold
// with a wide margin on a loaded machine or under a sanitizer too. A listen backlog of 10 and
// one accept a turn left clients waiting for the system's retry of their connection (1 s, 3 s
// and more).
TEST(ConnectionBurst, EveryClientIsGreetedAtOnceAndAnsweredWithinTwoSeconds) {
    TestServer server(50);
    const std::vector<Outcome> out = burst(server, 63);
    int admitted = 0, full = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(out[k].greeting, std::string(kGreeting, kGreetingSize));
        EXPECT_LT(out[k].greetedIn, std::chrono::seconds(1));
        EXPECT_LT(out[k].answeredIn, std::chrono::seconds(2));
        if (out[k].reply == "error001")
            ++full;
        else if (out[k].reply.size() == 8)
            ++admitted;
    }
    EXPECT_EQ(admitted, 50);
    EXPECT_EQ(full, 13);
    // The 50 users all went into the list; the 13 refused ones left nothing behind.
    EXPECT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 50; }));
    EXPECT_EQ(findFreeSlot(server.state.slots), -1);
}

// Clients that connect together and say nothing are greeted together too (a backlog of 10 left
// a third of 40 such clients waiting a second for the system's retry).
TEST(ConnectionBurst, SilentClientsAreAllGreetedAtOnce) {
    TestServer server(4);
    const std::vector<Outcome> out = burst(server, 40, true);
    for (std::size_t k = 0; k < out.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(out[k].greeting, std::string(kGreeting, kGreetingSize));
        EXPECT_LT(out[k].greetedIn, std::chrono::seconds(1));
    }
}

// The turns run by the test: the clients' connections and INITUSERs are all there before the
// first turn, which takes in every one of them; the next turn admits or refuses them all and
// rebuilds the users list once. Each turn rebuilds it at most once.
TEST(ConnectionBurst, OneTurnAdmitsTheWholeBurstWithOneRefreshOfTheList) {
    TestServer server(6, "", TestServer::Loop::ByTest);
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int k = 0; k < 8; ++k) {  // fewer than any listen backlog holds
        clients.push_back(std::make_unique<TestClient>(server.port));
        ASSERT_TRUE(clients.back()->connected());
        clients.back()->send(initUser(numbered("T", k)));
    }
    Handshakes handshakes;
    ASSERT_TRUE(connectionTurn(server.state, handshakes));
    EXPECT_EQ(handshakes.count, 8);
    EXPECT_EQ(server.gui.refreshes(), 0);  // greeted, nobody admitted yet
    ASSERT_TRUE(connectionTurn(server.state, handshakes));
    EXPECT_EQ(handshakes.count, 0);
    EXPECT_EQ(server.gui.refreshes(), 1);
    EXPECT_EQ(server.gui.rows().size(), 6u);
    int keys = 0, full = 0;
    for (auto& c : clients) {
        const std::string all = c->read(kGreetingSize + 8, 1000);
        const std::string reply = all.size() > kGreetingSize ? all.substr(kGreetingSize) : "";
        keys += reply.size() == 8 && reply != "error001";
        full += reply == "error001";
    }
    EXPECT_EQ(keys, 6);
    EXPECT_EQ(full, 2);
    // A turn in which nothing changes leaves the list alone; two disconnects in one turn cost one
    // refresh.
    ASSERT_TRUE(connectionTurn(server.state, handshakes));
    EXPECT_EQ(server.gui.refreshes(), 1);
    clients[0]->close();
    clients[1]->close();
    ASSERT_TRUE(TestServer::waitFor([&] {
        EXPECT_TRUE(connectionTurn(server.state, handshakes));
        const std::vector<std::string> rows = server.gui.rows();
        return rows.size() == 6 && rows[1] == "T1    (DISCONNECT)";
    }));
    EXPECT_EQ(server.gui.rows()[0], "T0    (DISCONNECT)");
    EXPECT_EQ(server.gui.refreshes(), 2);
    dropHandshakes(handshakes);
}

}  // namespace
