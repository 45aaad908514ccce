// The alerts on loopback, in UserData/alerts.log of a server started as the program starts: a
// client's stalling "navi" sections, kes-pilot's scripted stall, limits changed in the Alert
// limits dialog while the connection thread judges, and a dropped connection until its RESUME.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "alerts/alert_limits_dialog.h"
#include "fake_dialog.h"
#include "filling_file.h"
#include "flight_snapshot.h"
#include "intake/notices.h"
#include "pilot.h"
#include "resource.h"
#include "shell/alerts_start.h"
#include "test_client.h"
#include "test_server.h"

namespace {

std::string navi(const Flight& f) {
    const auto body = naviBody(f);
    return "navi" + std::string(reinterpret_cast<const char*>(body.data()), body.size());
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// alerts.log on a disk that fills up and frees again, then in a spell when it cannot be written
// at all: the alerts of each spell are lost, whole, the operator is told once a spell, and the
// alerts after it are written.
TEST(AlertsProtocol, AlertsLogWritesOnAfterAFullDiskAndAReadOnlySpell) {
    TestServer server(2);
    // Each section judged at once: no onset or clear time.
    std::ofstream(server.dir + "/Alerts.txt") << "onset 0\nclear 0\n";
    startAlerts(server.state);
    ServerState& state = server.state;
    auto disk = std::make_shared<SpellDisk>();
    ASSERT_TRUE(state.alerts.log.open(std::make_unique<SpellFile>(disk)));
    auto client = admitted(server, "ALPHA");
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
    const std::atomic<std::uint32_t>& active = state.slots.slot(0).alerts.active;
    const auto told = [&] {
        int n = 0;
        for (const auto& box : server.gui.boxes())
            n += box.text.find("alerts.log") != std::string::npos;
        return n;
    };
    // The operator sees what is pending, as the GUI thread does when woken.
    const auto shownWhen = [&](const std::function<bool()>& condition) {
        return TestServer::waitFor([&] {
            showPendingNotices(state);
            return condition();
        });
    };
    // The bank alert starts and ends: two lines, unless a spell is on.
    const auto bankAlert = [&](double bankDeg) {
        Flight banked;
        banked.bankDeg = bankDeg;
        ASSERT_TRUE(client->send(navi(banked)));
        ASSERT_TRUE(TestServer::waitFor([&] { return active.load() != 0; }));
        ASSERT_TRUE(client->send(navi(Flight{})));
        ASSERT_TRUE(TestServer::waitFor([&] { return active.load() == 0; }));
    };
    // The file's lines past their times (24 characters, UTC), each ended by '|'; false while a
    // line is torn.
    const auto lines = [&](std::string& shown) {
        const std::string bytes = disk->contents();
        shown.clear();
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t end = bytes.find("\r\n", at);
            if (end == std::string::npos || end - at < 24) return false;
            shown += bytes.substr(at + 24, end - at - 24) + "|";
            at = end + 2;
        }
        return true;
    };
    std::string expected;
    int bank = 70;
    for (const SpellDisk::Mode spell : {SpellDisk::Full, SpellDisk::ReadOnly}) {
        const int toldBefore = told();
        disk->mode = spell;
        for (int k = 0; k < 3; ++k) {
            bankAlert(bank++);
            // Told once for the spell, however many alerts it loses.
            ASSERT_TRUE(shownWhen([&] { return told() == toldBefore + 1; })) << spell;
        }
        disk->mode = SpellDisk::Writable;
        bankAlert(bank);
        expected += "   ALPHA   bank   start   " + std::to_string(bank) +
                    ".00 deg|   ALPHA   bank   end   0.00 deg|";
        ++bank;
        std::string shown;
        EXPECT_TRUE(shownWhen([&] { return lines(shown) && shown == expected; })) << shown;
        EXPECT_EQ(told(), toldBefore + 1) << spell;
    }
}

TEST(AlertsProtocol, AStallingClientGetsItsStartAndEndLines) {
    TestServer server(2);
    // The three sections come at once: judged without an onset or a clear time.
    std::ofstream(server.dir + "/Alerts.txt") << "bank 45\nonset 0\nclear 0\n";
    startAlerts(server.state);
    auto client = admitted(server, "ALPHA");

    Flight stalling;
    stalling.stallWarning = 1;
    stalling.airspeedKt = 42;
    // Quiet flight, the stall in two sections, then flying on; one block may hold several.
    ASSERT_TRUE(client->send(navi(Flight{}) + navi(stalling) + navi(stalling)));
    const std::string log = server.dir + "/UserData/alerts.log";
    const std::regex start(
        "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z   ALPHA   stall   start   42\\.00 "
        "kt\r\n");
    ASSERT_TRUE(TestServer::waitFor([&] { return std::regex_match(readAll(log), start); }))
        << readAll(log);

    Flight banked;  // beyond the file's 45, within the default 60
    banked.bankDeg = 50;
    ASSERT_TRUE(client->send(navi(banked)));
    const std::regex both(
        "[^\r]*   ALPHA   stall   start   42\\.00 kt\r\n"
        "[^\r]*   ALPHA   stall   end   100\\.00 kt\r\n"
        "[^\r]*   ALPHA   bank   start   50\\.00 deg\r\n");
    EXPECT_TRUE(TestServer::waitFor([&] { return std::regex_match(readAll(log), both); }))
        << readAll(log);
}

TEST(AlertsProtocol, KesPilotsScriptedStallStartsAndEndsTheAlert) {
    TestServer server(2);
    std::ofstream(server.dir + "/Alerts.txt") << "onset 0.2\nclear 0.2\n";  // a stall of 1 s
    startAlerts(server.state);
    pilot::PilotOptions o;
    o.port = server.port;
    o.callsign = "ALPHA";
    o.loadRate = 40;  // every fourth section unasked is a "navi": ten a second
    o.flight.exceedances = {{pilot::ExceedKind::Stall, 0, 0.5, 1.5}};
    pilot::Pilot p(o);
    ASSERT_EQ(p.connect(), pilot::Outcome::Admitted);
    p.start(-1);
    const std::string log = server.dir + "/UserData/alerts.log";
    const std::regex stall(
        "[^\r]*   ALPHA   stall   start   40\\.00 kt\r\n"
        "[^\r]*   ALPHA   stall   end   100\\.00 kt\r\n");
    EXPECT_TRUE(TestServer::waitFor([&] { return std::regex_match(readAll(log), stall); }))
        << readAll(log);
    p.stop();
}

// The test's thread is the GUI thread: it presses OK while the connection thread judges the
// pilot's snapshots, banked about 5 degrees in its circuit.
TEST(AlertsProtocol, LimitsFromTheDialogJudgeTheNextSnapshots) {
    TestServer server(2);
    startAlerts(server.state);
    pilot::PilotOptions o;
    o.port = server.port;
    o.callsign = "ALPHA";
    o.loadRate = 40;
    pilot::Pilot p(o);
    ASSERT_EQ(p.connect(), pilot::Outcome::Admitted);
    p.start(-1);
    const auto setBank = [&](const char* bank) {
        FakeOwner board(0x700);
        openAlertLimitsDialog(board, server.state);
        FakeDialog dialog(*board.back().logic, board.back().handle);
        dialog.texts[IDC_AL_BANK] = bank;
        dialog.command(kOkCommandId);
        EXPECT_TRUE(dialog.closed && dialog.boxes.empty());
    };
    const std::string log = server.dir + "/UserData/alerts.log";
    setBank("3");
    const std::regex started("[^\r]*   ALPHA   bank   start   -5\\.\\d\\d deg\r\n");
    EXPECT_TRUE(TestServer::waitFor([&] { return std::regex_match(readAll(log), started); }))
        << readAll(log);
    setBank("60");
    const std::regex ended(
        "[^\r]*   ALPHA   bank   start   [^\r]*\r\n[^\r]*   ALPHA   bank   end   [^\r]*\r\n");
    EXPECT_TRUE(TestServer::waitFor([&] { return std::regex_match(readAll(log), ended); }))
        << readAll(log);
    p.stop();
    EXPECT_NE(readAll(server.dir + "/Alerts.txt").find("\r\nbank 60\r\n"), std::string::npos);
}

TEST(AlertsProtocol, ADroppedConnectionIsAnAlertUntilItsResume) {
    TestServer server(2);
    startAlerts(server.state);
    std::string key;
    auto client = admitted(server, "ALPHA", &key);
    const std::string log = server.dir + "/UserData/alerts.log";
    client->close();
    const std::regex dropped("[^\r]*   ALPHA   disconnected   start\r\n");
    ASSERT_TRUE(TestServer::waitFor([&] { return std::regex_match(readAll(log), dropped); }))
        << readAll(log);
    TestClient again(server.port);
    again.greeting();
    again.send(resume("ALPHA", getInt32(key, 0), getInt32(key, 4)));
    EXPECT_EQ(again.read(10), "resume_okk");
    const std::regex back(
        "[^\r]*   ALPHA   disconnected   start\r\n[^\r]*   ALPHA   disconnected   end\r\n");
    EXPECT_TRUE(TestServer::waitFor([&] { return std::regex_match(readAll(log), back); }))
        << readAll(log);
}

}  // namespace
