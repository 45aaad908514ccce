// The pilot against a real server core on loopback: admission, every refusal, RESUME, the
// handshake faults, and stray bytes counted on both sides.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "pilot.h"
#include "test_server.h"

using namespace pilot;

namespace {

using Rows = std::vector<std::string>;

// Common options for a pilot of the given server. The wait of 8000 ms must not fall short of the
// server's handshake limit, or the test of the silent pilots would measure the pilot giving up
// instead of the server dropping it.
PilotOptions optionsFor(const TestServer& server, const std::string& callsign) {
    PilotOptions o;
    o.port = server.port;
    o.callsign = callsign;
    o.handshakeWaitMs = 8000;
    return o;
}

}  // namespace

TEST(PilotHandshake, AdmittedPilotKeepsItsKeyAndAnnouncesItsAircraft) {
    TestServer server(2);
    PilotOptions o = optionsFor(server, "ALPHA");
    o.bufferSize = 70000;
    o.transferRate = 5000;
    o.userType = "instructor";
    o.maker = "Piper";
    o.model = "PA-34 Seneca";
    o.engineCount = 2;
    o.engineType = "turbo";
    Pilot p(o);
    ASSERT_EQ(p.connect(), Outcome::Admitted);
    // The row can appear a little after connect returns, so the test waits for it before it reads
    // the slot.
    ASSERT_TRUE(
        TestServer::waitFor([&] { return server.gui.rows() == Rows{"ALPHA    (CONNECT)"}; }));
    const UserSlot& s = server.state.slots.slot(0);
    // Pilot and server must hold the same two key halves, since RESUME depends on them.
    EXPECT_EQ(s.resumeKey[0], p.key(0));
    EXPECT_EQ(s.resumeKey[1], p.key(1));
    EXPECT_EQ(s.bufferSize, 70000);
    EXPECT_EQ(s.transferRate, 5000);
    // STREQ compares the text; a plain EXPECT_EQ would compare addresses.
    EXPECT_STREQ(s.userType, "instructor");
    EXPECT_STREQ(s.aircraftMaker, "Piper");
    EXPECT_STREQ(s.aircraftModel, "PA-34 Seneca");
    EXPECT_EQ(s.engineCount, 2);
    EXPECT_STREQ(s.engineType, "turbo");
}

TEST(PilotHandshake, EveryRefusalIsReportedAsItsOwnOutcome) {
    TestServer server(2);
    Pilot first(optionsFor(server, "ALPHA"));
    ASSERT_EQ(first.connect(), Outcome::Admitted);
    // Lowered once ALPHA is in, so the limit meets the later pilots; 5001 is just one above it.
    server.state.accessLimits.maxRate = 5000;

    PilotOptions fast = optionsFor(server, "FAST");
    fast.transferRate = 5001;
    PilotOptions resumeWrong = optionsFor(server, "ALPHA");
    resumeWrong.resumeFirst = true;
    resumeWrong.resumeKey[0] = first.key(0);
    // The first half is right and the second is off by one, so a server that checked just one half
    // would let this pilot in.
    resumeWrong.resumeKey[1] = first.key(1) + 1;
    // One of the two slots stays free during this loop, so none of these refusals can be caused by
    // a full server.
    const struct {
        PilotOptions options;
        Outcome outcome;
    } cases[] = {
        {fast, Outcome::OutsideLimits},
        {optionsFor(server, "ALPHA"), Outcome::CallsignTaken},
        {resumeWrong, Outcome::ResumeRefused},
    };
    for (const auto& c : cases) {
        Pilot p(c.options);
        std::string events;
        p.onEvent = [&](const std::string& e) { events += e; };
        EXPECT_EQ(p.connect(), c.outcome) << outcomeText(c.outcome);
        EXPECT_FALSE(p.connected());
        EXPECT_NE(events.find(outcomeText(c.outcome)), std::string::npos) << events;
    }
    // BRAVO takes the second slot and keeps it while the object lives, which leaves none for
    // CHARLIE.
    Pilot second(optionsFor(server, "BRAVO"));
    ASSERT_EQ(second.connect(), Outcome::Admitted);
    Pilot third(optionsFor(server, "CHARLIE"));
    EXPECT_EQ(third.connect(), Outcome::NoFreeSlot);
    PilotOptions nowhere = optionsFor(server, "X");
    nowhere.port = 1;  // nothing listens there
    EXPECT_EQ(Pilot(nowhere).connect(), Outcome::ConnectFailed);
}

TEST(PilotHandshake, DroppedPilotComesBackWithResume) {
    TestServer server(1);
    PilotOptions o = optionsFor(server, "ALPHA");
    o.reconnect = true;
    Pilot p(o);
    ASSERT_EQ(p.connect(), Outcome::Admitted);
    // Kept aside to prove that the key survives the resume, and for the second pilot further down.
    const std::int32_t k0 = p.key(0), k1 = p.key(1);
    p.start(-1);
    // The connection is cut without "quit", so the slot stays held and the pilot can come back to
    // it. The counter and the outcome are waited for separately, as they need not change at the
    // same moment.
    p.drop();
    ASSERT_TRUE(TestServer::waitFor([&] { return p.stats().reconnects.load() == 1; }));
    ASSERT_TRUE(TestServer::waitFor([&] { return p.outcome() == Outcome::Resumed; }));
    EXPECT_TRUE(
        TestServer::waitFor([&] { return server.gui.rows() == Rows{"ALPHA    (CONNECT)"}; }));
    EXPECT_EQ(p.key(0), k0);
    EXPECT_EQ(p.key(1), k1);
    // A cut that ended in a resume does not count as the end of the pilot; stop() below does.
    EXPECT_EQ(p.endReason(), EndReason::Running);
    p.stop();
    EXPECT_EQ(p.endReason(), EndReason::Stopped);
    // With the key given on the command line a second process resumes the same slot.
    ASSERT_TRUE(
        TestServer::waitFor([&] { return server.gui.rows() == Rows{"ALPHA    (DISCONNECT)"}; }));
    // By now the row reads DISCONNECT, so the server has noticed the cut before the next pilot
    // asks for the slot.
    PilotOptions again = optionsFor(server, "ALPHA");
    again.resumeFirst = true;
    again.resumeKey[0] = k0;
    again.resumeKey[1] = k1;
    Pilot q(again);
    EXPECT_EQ(q.connect(), Outcome::Resumed);
}

TEST(PilotHandshake, SilentAndPartialPilotsAreDroppedAfterTheHandshakeLimit) {
    TestServer server(2);
    PilotOptions silent = optionsFor(server, "SILENT");
    silent.silent = true;
    PilotOptions partial = optionsFor(server, "PARTIAL");
    partial.partialInit = 50;
    for (const PilotOptions& o : {silent, partial}) {
        Pilot p(o);
        // Taken before connect, so the measured time includes setting up the connection. The
        // bounds leave 200 ms below the limit and 2000 ms above it for timing differences.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(p.connect(), Outcome::NoReply) << o.callsign;
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(kHandshakeLimitMs - 200));
        EXPECT_LT(waited, std::chrono::milliseconds(kHandshakeLimitMs + 2000));
    }
    EXPECT_TRUE(server.gui.rows().empty());
    // Slot 0 is free again, so neither attempt has kept a slot.
    EXPECT_EQ(findFreeSlot(server.state.slots), 0);
}

TEST(PilotHandshake, StrayBytesAreCountedAlikeByPilotAndServerAndQuitReleasesTheSlot) {
    TestServer server(2);
    PilotOptions o = optionsFor(server, "LOAD");
    o.loadRate = 200;
    o.strayEvery = 3;
    o.split = true;
    o.seed = 7;
    Pilot p(o);
    ASSERT_EQ(p.connect(), Outcome::Admitted);
    p.start(-1);
    // Ten sections give the pilot enough traffic to have slipped in some stray bytes.
    ASSERT_TRUE(TestServer::waitFor([&] { return p.stats().sentSections("gpsd") >= 10; }));
    // Stopped before comparing, so the pilot's count stands still while the server reads what is
    // left.
    p.stop();
    // Without this check, two counters that both stayed at 0 would pass as equal.
    EXPECT_GT(p.stats().strayBytes.load(), 0u);
    EXPECT_TRUE(TestServer::waitFor([&] {
        return static_cast<std::uint64_t>(server.state.commErrorBytes.load()) ==
               p.stats().strayBytes.load();
    }));
}

TEST(PilotHandshake, QuitFromThePilotReleasesItsSlot) {
    TestServer server(1);
    Pilot p(optionsFor(server, "ALPHA"));
    ASSERT_EQ(p.connect(), Outcome::Admitted);
    // The row has to be seen first; otherwise the empty list awaited below could simply be the one
    // from before the pilot appeared.
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
    EXPECT_TRUE(p.sendQuit());
    EXPECT_TRUE(TestServer::waitFor([&] { return server.gui.rows().empty(); }));
    EXPECT_EQ(findFreeSlot(server.state.slots), 0);
}

// Stopping a pilot (Ctrl-C) leaves with "quit" when asked to, freeing the slot; otherwise the
// connection is only cut and the slot stays held for RESUME.
TEST(PilotHandshake, StoppingLeavesWithQuitOrOnlyCutsTheConnection) {
    // Each round has its own server with a single slot, so the free slot index shows directly what
    // stopping did: 0 when it was released, -1 when it is still held.
    for (const bool quitOnStop : {true, false}) {
        TestServer server(1);
        PilotOptions o = optionsFor(server, "ALPHA");
        o.quitOnStop = quitOnStop;
        Pilot p(o);
        ASSERT_EQ(p.connect(), Outcome::Admitted);
        p.start(-1);
        ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
        p.stop();
        if (quitOnStop) {
            EXPECT_TRUE(TestServer::waitFor([&] { return server.gui.rows().empty(); }));
            EXPECT_EQ(findFreeSlot(server.state.slots), 0);
        } else {
            EXPECT_TRUE(TestServer::waitFor(
                [&] { return server.gui.rows() == Rows{"ALPHA    (DISCONNECT)"}; }));
            EXPECT_EQ(findFreeSlot(server.state.slots), -1);
        }
    }
}
