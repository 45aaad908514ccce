// The admission handshake on loopback: admission, every refusal, RESUME and the handshake bound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "base/spin_lock.h"
#include "net/admission.h"
#include "test_client.h"
#include "test_server.h"
#include "wire/first_message.h"

namespace {

using Rows = std::vector<std::string>;

// Connects, reads the greeting and sends the message in the given pieces.
std::unique_ptr<TestClient> connectAndSend(TestServer& server, const std::string& message,
                                           std::size_t piece = 0) {
    auto client = std::make_unique<TestClient>(server.port);
    EXPECT_TRUE(client->connected());
    EXPECT_EQ(client->greeting(), "KESTRELSKYDECK SERVER v1.00 betaTest");
    // A piece of 0 sends the message whole. With an empty message the piece stays 0, but the loop
    // below then never runs, so nothing is sent and the client just stays connected and silent.
    if (piece == 0) piece = message.size();
    for (std::size_t at = 0; at < message.size(); at += piece) {
        client->send(message.substr(at, piece));
        // TCP keeps no message boundaries; the pause makes it likely that the server sees the
        // pieces as separate arrivals and has to put them together.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return client;
}

TEST(Handshake, InitUserInSmallPiecesIsAdmittedWithItsData) {
    TestServer server(3);
    auto client = connectAndSend(server, initUser("ABC", 102399, 5000), 7);
    // Success has no text code: the reply is the bare 8-byte resume key, two 32-bit numbers at
    // offsets 0 and 4.
    const std::string key = client->read(8);
    ASSERT_EQ(key.size(), 8u);
    // The key reaching the client does not say that the users list is up to date, so the row is
    // polled for before the slot is read.
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows() == Rows{"ABC    (CONNECT)"}; }));
    UserSlot& s = server.state.slots.slot(0);
    EXPECT_EQ(s.resumeKey[0], getInt32(key, 0));
    EXPECT_EQ(s.resumeKey[1], getInt32(key, 4));
    EXPECT_EQ(s.bufferSize, 102399);
    EXPECT_EQ(s.transferRate, 5000);
    EXPECT_STREQ(s.userType, "student");
    EXPECT_STREQ(s.aircraftMaker, "Cessna");
    EXPECT_STREQ(s.aircraftModel, "172 Skyhawk");
    EXPECT_EQ(s.engineCount, 1);
    EXPECT_STREQ(s.engineType, "piston");
    EXPECT_EQ(std::string(s.userDir), server.dir + "/UserData/ABC");
    EXPECT_TRUE(server.folderExists("ABC"));
}

TEST(Handshake, TheUsersFolderKeepsAServerFolderOfAnyLength) {
    // Beyond MAX_PATH and beyond the user record's old 256 characters.
    const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e');
    TestServer server(1, deep);
    // The subfolder alone brings 200 + 1 + 200 = 401 characters. It is split in two names because
    // common file systems cap a single name at 255. Without this check a shortened folder would
    // let the test pass on an ordinary path.
    ASSERT_GT(server.dir.size(), 400u);
    auto client = admitted(server, "ABC");
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
    EXPECT_EQ(server.state.slots.slot(0).userDir, server.dir + "/UserData/ABC");
    EXPECT_TRUE(server.folderExists("ABC"));
}

TEST(Handshake, TextsThatFillTheirFieldsAreKeptWhole) {
    TestServer server(1);
    std::string m = initUser("");
    using namespace initUserLayout;
    // The callsign and the model take every byte of their fields, so no terminating zero follows
    // them and the server has to stop at the field's end by its size.
    putText(m, kCallsign, kCallsignSize, std::string(kCallsignSize, 'C'));
    putText(m, kModel, kModelSize, std::string(kModelSize, 'M'));
    putText(m, kEngineType, kEngineTypeSize, "12345678");
    auto client = connectAndSend(server, m);
    ASSERT_EQ(client->read(8).size(), 8u);
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
    UserSlot& s = server.state.slots.slot(0);
    // The lengths are written out here while the message is built from the layout's constants, so
    // a changed field size fails the test.
    EXPECT_EQ(std::string(s.callsign), std::string(32, 'C'));
    EXPECT_EQ(std::string(s.aircraftModel), std::string(36, 'M'));
    EXPECT_STREQ(s.engineType, "12345678");
}

TEST(Handshake, RefusalsSendTheirCodeAndCloseWithoutKeepingASlot) {
    TestServer server(2);
    auto first = connectAndSend(server, initUser("ABC"));
    ASSERT_EQ(first->read(8).size(), 8u);
    // The limits are set only once ABC is in, so they are tried on the later clients alone. A
    // minimum of 100 KB puts the border one byte below 100 * 1024 = 102400: 102398 is refused and
    // 102399 is let in.
    server.state.accessLimits.minBufferKB = 100;
    server.state.accessLimits.maxRate = 5000;

    // Each message has one reason to be refused: LOW is one byte short, FAST has enough buffer but
    // a rate one above the maximum, and the second ABC is within the buffer limit but its callsign
    // is taken.
    const struct {
        std::string message;
        std::string reply;
    } cases[] = {
        {initUser("LOW", 102398), "error002"},
        {initUser("FAST", 102399, 5001), "error002"},
        {initUser("ABC", 102399), "error003"},
    };
    for (const auto& c : cases) {
        auto client = connectAndSend(server, c.message);
        EXPECT_EQ(client->read(8), c.reply);
        EXPECT_TRUE(client->closedByServer());
        // The slot is given back right after the connection is closed.
        EXPECT_TRUE(TestServer::waitFor([&] { return findFreeSlot(server.state.slots) == 1; }))
            << c.reply;
    }
    // XYZ takes the last slot with the smallest accepted buffer, so FULL, with the same buffer and
    // an unused callsign, can be refused only for want of a slot.
    auto second = connectAndSend(server, initUser("XYZ", 102399));
    ASSERT_EQ(second->read(8).size(), 8u);
    auto third = connectAndSend(server, initUser("FULL", 102399));
    EXPECT_EQ(third->read(8), "error001");
    EXPECT_TRUE(third->closedByServer());
    EXPECT_EQ(server.gui.rows(), (Rows{"ABC    (CONNECT)", "XYZ    (CONNECT)"}));
}

TEST(Handshake, MalformedFirstMessagesGetNoReply) {
    TestServer server(2);
    const std::string cases[] = {
        "HELLO",
        // They start like INITUSER and RESUME and have their sizes, but are not them.
        std::string("I") + std::string(initUserLayout::kSize - 1, 'x'),
        std::string("R") + std::string(resumeLayout::kSize - 1, 'x'),
    };
    for (const auto& m : cases) {
        auto client = connectAndSend(server, m);
        EXPECT_TRUE(client->closedByServer()) << m.substr(0, 8);
    }
    // Three bad connections went through a server of two slots, so slot 0 being free shows that
    // they do not use the slots up.
    EXPECT_EQ(findFreeSlot(server.state.slots), 0);
    EXPECT_TRUE(server.gui.rows().empty());
}

TEST(Handshake, CallsignStaysTakenAfterDisconnectAndResumeGivesTheSlotBack) {
    TestServer server(2);
    auto client = connectAndSend(server, initUser("ABC"));
    const std::string key = client->read(8);
    ASSERT_EQ(key.size(), 8u);
    client->close();
    // The steps below need a user who is already gone: a RESUME that came before the disconnect
    // was noticed would take over a live connection, which is another case with its own test.
    ASSERT_TRUE(
        TestServer::waitFor([&] { return server.gui.rows() == Rows{"ABC    (DISCONNECT)"}; }));

    auto again = connectAndSend(server, initUser("ABC"));
    EXPECT_EQ(again->read(8), "error003");

    const std::int32_t k0 = getInt32(key, 0), k1 = getInt32(key, 4);
    // Only the second half of the key is off, by one, so a server that compared just the first
    // half would fail here. The next attempt has the right key under a callsign nobody uses.
    auto wrong = connectAndSend(server, resume("ABC", k0, k1 + 1));
    EXPECT_EQ(wrong->read(10), "resume_err");
    EXPECT_TRUE(wrong->closedByServer());
    auto unknown = connectAndSend(server, resume("NOBODY", k0, k1));
    EXPECT_EQ(unknown->read(10), "resume_err");

    // The failed attempts have not used up the key, and a RESUME cut into pieces of 5 bytes is put
    // together like an INITUSER.
    auto back = connectAndSend(server, resume("ABC", k0, k1), 5);
    EXPECT_EQ(back->read(10), "resume_okk");
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows() == Rows{"ABC    (CONNECT)"}; }));
    // The resumed connection is the slot's: closing it disconnects the user again.
    back->close();
    EXPECT_TRUE(
        TestServer::waitFor([&] { return server.gui.rows() == Rows{"ABC    (DISCONNECT)"}; }));
}

TEST(Handshake, ResumeOfAConnectedUserClosesTheEarlierConnection) {
    // The user to be resumed holds the only slot, so this passes only if RESUME needs no free slot
    // of its own.
    TestServer server(1);
    auto client = connectAndSend(server, initUser("ABC"));
    const std::string key = client->read(8);
    auto back = connectAndSend(server, resume("ABC", getInt32(key, 0), getInt32(key, 4)));
    EXPECT_EQ(back->read(10), "resume_okk");
    EXPECT_TRUE(client->closedByServer());
    EXPECT_EQ(server.gui.rows(), Rows{"ABC    (CONNECT)"});
}

TEST(Handshake, ResumeWaitsForARunningSendingCycleWithTheRecordLockFree) {
    TestServer server(1);
    auto client = connectAndSend(server, initUser("ABC"));
    const std::string key = client->read(8);
    client->close();
    ASSERT_TRUE(
        TestServer::waitFor([&] { return server.gui.rows() == Rows{"ABC    (DISCONNECT)"}; }));
    UserSlot& s = server.state.slots.slot(0);
    s.sendBusy = kOn;  // another sender owns the connection
    auto back = connectAndSend(server, resume("ABC", getInt32(key, 0), getInt32(key, 4)));
    // Gives the RESUME time to arrive and start waiting for the cycle; checked earlier, the lock
    // could be free merely because the handshake had not got that far.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The GUI thread's users list needs the record lock meanwhile.
    std::atomic<bool> locked{false};
    // The lock is taken on a second thread so that a handshake holding it shows up as a failed
    // wait and does not hang the test.
    std::thread gui([&] {
        SpinGuard guard(server.state.slots.recordLock);
        locked = true;
    });
    EXPECT_TRUE(TestServer::waitFor([&] { return locked.load(); }, 1000));
    // The connection is swapped only inside the cycle.
    EXPECT_EQ(s.connState.load(), kDisconnected);
    // The cycle has to be freed before the join: if the handshake held the record lock while
    // waiting, the thread could get it only after this, and joining first would never return.
    s.sendBusy = kOff;
    gui.join();
    EXPECT_EQ(back->read(10), "resume_okk");
    EXPECT_TRUE(TestServer::waitFor([&] { return server.gui.rows() == Rows{"ABC    (CONNECT)"}; }));
}

TEST(Handshake, ANewUserWithTheSameCallsignGetsTheNextFolder) {
    TestServer server(1);
    // Each round leaves its folder behind, so the third finds ABC and ABC1 taken and gets ABC2,
    // although slot and callsign are free again.
    for (const char* expected : {"ABC", "ABC1", "ABC2"}) {
        auto client = connectAndSend(server, initUser("ABC"));
        ASSERT_EQ(client->read(8).size(), 8u);
        ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
        UserSlot& s = server.state.slots.slot(0);
        EXPECT_EQ(std::string(s.userDir), server.dir + "/UserData/" + expected);
        EXPECT_EQ(s.userDirBase, server.dir + "/UserData/ABC");  // where the Graph looks first
        // Sent away: its disconnect frees the slot for the next one.
        goOutAdd(server.state.slots, s.socket);
        // The close must come after goOutAdd: a plain disconnect keeps slot and callsign, and the
        // next round would be refused with error003.
        client->close();
        ASSERT_TRUE(
            TestServer::waitFor([&] { return server.state.slots.slotState[0] == kSlotFree; }));
    }
}

TEST(Handshake, UnsafeCallsignsGetFoldersInsideUserData) {
    TestServer server(5);
    // The six characters of "../../" become six underscores. CON is a device name on Windows,
    // which also drops a dot at the end of a name, and an empty callsign still needs a folder
    // name.
    const struct {
        const char* callsign;
        const char* folder;
    } cases[] = {{"../../x", "______x"}, {"CON", "_CON"}, {"a/b", "a_b"}, {"x.", "x_"}, {"", "_"}};
    // Keeps all the clients connected to the end, so that the five rows can be checked together.
    std::vector<std::unique_ptr<TestClient>> clients;
    for (const auto& c : cases) {
        clients.push_back(connectAndSend(server, initUser(c.callsign)));
        ASSERT_EQ(clients.back()->read(8).size(), 8u) << c.callsign;
        EXPECT_TRUE(server.folderExists(c.folder)) << c.callsign;
    }
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 5; }));
    EXPECT_EQ(server.gui.rows()[0], "../../x    (CONNECT)");  // shown as sent
    EXPECT_EQ(server.gui.rows()[4], "    (CONNECT)");
}

// A client stuck in its handshake holds back nobody: the next one is greeted and admitted at once,
// and the stuck one is dropped when its own time is up.
TEST(Handshake, SilentAndPartialClientsAreDroppedWhileOthersAreAdmitted) {
    TestServer server(2);
    // The length 10 is given because the text ends in a zero byte, which a plain C string would
    // lose. The empty text stands for a client that sends nothing.
    for (const std::string& partial : {std::string(), std::string("INITUSER\x10\x00", 10)}) {
        const auto start = std::chrono::steady_clock::now();
        auto stuck = connectAndSend(server, partial);
        // NEXT1 keeps its callsign after its connection ends, so the second round needs another
        // name.
        auto next = connectAndSend(server, initUser(partial.empty() ? "NEXT1" : "NEXT2"));
        EXPECT_EQ(next->read(8).size(), 8u);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
        EXPECT_TRUE(stuck->closedByServer(kHandshakeLimitMs + 2000));
        // The lower bound shows that the stuck client got its time and was not dropped early; 200
        // ms are allowed for timing.
        EXPECT_GE(std::chrono::steady_clock::now() - start,
                  std::chrono::milliseconds(kHandshakeLimitMs - 200));
    }
    // Both slots belong to NEXT1 and NEXT2. In the second round just one was free, so NEXT2 got in
    // only because the stuck client did not hold it.
    EXPECT_EQ(findFreeSlot(server.state.slots), -1);
}

TEST(Handshake, ConcurrentClientsGetDistinctKeys) {
    TestServer server(16);
    std::vector<std::string> keys(16);
    std::vector<std::thread> pilots;
    for (int k = 0; k < 16; ++k) {
        pilots.emplace_back([&, k] {
            TestClient c(server.port);
            c.greeting();
            c.send(initUser(numbered("P", k)));
            // Every thread writes its own element of a vector sized beforehand, so no lock is
            // needed; the keys are read after the joins.
            keys[k] = c.read(8);
            // Holds the connection open for a while so that the sessions overlap.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
    }
    for (auto& t : pilots) t.join();
    std::set<std::string> distinct(keys.begin(), keys.end());
    EXPECT_EQ(distinct.size(), 16u);
    // The set would count one empty reply as a distinct key, so the lengths are checked too.
    for (const auto& k : keys) EXPECT_EQ(k.size(), 8u);
    EXPECT_TRUE(TestServer::waitFor([&] {
        // One local list is used so that both iterators below belong to it. Disconnected users
        // keep their rows, so the count can reach 16.
        auto rows = server.gui.rows();
        return std::count_if(rows.begin(), rows.end(), [](const std::string& r) {
                   return r.find("(DISCONNECT)") != std::string::npos;
               }) == 16;
    }));
}

}  // namespace
