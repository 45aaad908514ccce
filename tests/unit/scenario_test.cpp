// Scenarios: the file's lines read or refused with their line and reason, the path beside the
// zone file, an upload's actions numbered on from the zones held, and a crossing that writes its
// actions to alerts.log and fails an engine through the console's sending procedure.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "shell/slots/server_state.h"
#include "transition/scenario_actions.h"
#include "transition/scenario_file.h"
#include "transition/transition_commands.h"
#include "transition/zone_file.h"
#include "two_users.h"
#include "wire_bytes.h"

namespace {

using wire::i32;

const ZoneShape kTriangle{0, 1000, {{45.0, 8.0}, {45.0, 8.1}, {45.1, 8.05}}};
const std::vector<ZoneShape> kThreeZones{kTriangle, kTriangle, kTriangle};

TEST(ScenarioFile, EachActionReadsWithItsZoneFaceAndText) {
    const ScenarioRead r = parseScenario(
        "# the class of Tuesday\r\n"
        "zone 2 face 1: fail engine 1\r\n"
        "\r\n"
        "  zone 1:   alert \"entered the training area\"  \r\n"
        "zone 3: start preset Debrief\n"
        "zone 3 face 4: start preset Circuit_2-b",
        kThreeZones, "class.scenario");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.actions.size(), 4u);
    const ScenarioAction& fail = r.actions[0];
    EXPECT_EQ(fail.kind, ScenarioKind::FailEngine);
    EXPECT_EQ(fail.zone, 2);
    EXPECT_EQ(fail.face, 1);
    EXPECT_EQ(fail.engine, 1);
    EXPECT_STREQ(fail.line, "zone 2 face 1: fail engine 1");
    EXPECT_EQ(r.actions[1].kind, ScenarioKind::Alert);
    EXPECT_EQ(r.actions[1].face, -1);  // any
    EXPECT_STREQ(r.actions[1].text, "entered the training area");
    EXPECT_STREQ(r.actions[1].line, "zone 1:   alert \"entered the training area\"");
    EXPECT_EQ(r.actions[2].kind, ScenarioKind::StartPreset);
    EXPECT_STREQ(r.actions[2].text, "Debrief");
    EXPECT_EQ(r.actions[3].face, 4);  // the triangle's ceiling
    EXPECT_STREQ(r.actions[3].text, "Circuit_2-b");
}

TEST(ScenarioFile, AMalformedLineIsRefusedWithItsNumberAndReason) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"fail engine 1", "a line is zone N [face F]: ACTION"},
        {"zone two: fail engine 1", "a line is zone N [face F]: ACTION"},
        {"zone 2 fail engine 1", "a line is zone N [face F]: ACTION"},
        {"zone 4: fail engine 1", "zone 4 is not one of the zone file's 3 zones"},
        {"zone 0: fail engine 1", "zone 0 is not one of the zone file's 3 zones"},
        {"zone 2 face 5: fail engine 1", "zone 2 has faces 0 to 4"},
        {"zone 2 face: fail engine 1", "zone 2 has faces 0 to 4"},
        {"zone 2: fail engine 5", "fail engine takes an engine from 1 to 4"},
        {"zone 2: fail engine", "fail engine takes an engine from 1 to 4"},
        {"zone 2: fail engine 1 now", "fail engine takes an engine from 1 to 4"},
        {"zone 2: alert entered", "alert takes its text in double quotes: alert \"TEXT\""},
        {"zone 2: alert \"a\" \"b\"", "alert takes its text in double quotes: alert \"TEXT\""},
        {"zone 2: start preset ..\\..\\x",
         "a preset's name is letters, digits, spaces, '-' and '_'"},
        {"zone 2: start preset", "a preset's name is letters, digits, spaces, '-' and '_'"},
        {"zone 2: open valve 1",
         "unknown action \"open valve 1\": fail engine N, alert \"TEXT\" or start preset NAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ScenarioRead r = parseScenario(std::string("zone 1: alert \"ok\"\n") + c.line + "\n",
                                             kThreeZones, "class.scenario");
        EXPECT_EQ(r.error, std::string("class.scenario line 2: ") + c.error);
        EXPECT_TRUE(r.actions.empty());
    }
    const ScenarioRead longText =
        parseScenario("zone 1: alert \"" + std::string(80, 'x') + "\"", kThreeZones, "s.scenario");
    EXPECT_EQ(longText.error, "s.scenario line 1: an alert's text is at most 79 characters");
}

TEST(ScenarioFile, ItSitsBesideTheZoneFileUnderTheSameName) {
    EXPECT_EQ(scenarioPathFor("Z:\\classes\\class.bin"), "Z:\\classes\\class.scenario");
    EXPECT_EQ(scenarioPathFor("/tmp/a.b/zones"), "/tmp/a.b/zones.scenario");
    EXPECT_EQ(scenarioPathFor("east.sector.zones"), "east.sector.scenario");
    TempDir dir;
    // No scenario beside the zone file: nothing to do, nothing refused.
    const ScenarioRead none = readScenarioFile(dir.file("class.bin"), kThreeZones);
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.actions.empty());
}

void fixedTime(AlertTime& t) {
    t = {2027, 1, 5, 7, 8, 9};
}

// Two users; BRAVO (slot 1) holds two zones and has uploaded a file of three with a scenario.
struct ScenarioRun : ::testing::Test, TwoUsers {
    ScenarioRun() : TwoUsers(0x6000) {
        std::strcpy(slot().callsign, "BRAVO");
        state.alerts.clock = fixedTime;
        EXPECT_TRUE(state.alerts.log.open(dir.file("alerts.log").c_str()));
        state.alerts.ready = 1;
        const ScenarioRead r = parseScenario(
            "zone 1 face 1: fail engine 2\n"
            "zone 1: alert \"entered the training area\"\n"
            "zone 3: start preset Debrief\n",
            kThreeZones, "class.scenario");
        EXPECT_TRUE(r.ok());
        installScenario(slot(), 2, r.actions);
    }
    std::string alertsLog() {
        std::string text;
        files::readWholeFile(dir.file("alerts.log"), text);
        return text;
    }
};

TEST_F(ScenarioRun, AnUploadsActionsAreNumberedOnFromTheZonesHeld) {
    ASSERT_EQ(slot().scenario.actions.size(), 3u);
    EXPECT_EQ(slot().scenario.actions[0].zone, 2);
    EXPECT_EQ(slot().scenario.actions[2].zone, 4);
    // A later upload from zone 3 on keeps the actions of zones 0 to 2 and replaces the rest.
    const ScenarioRead r = parseScenario("zone 1: fail engine 4\n", {kTriangle}, "b.scenario");
    installScenario(slot(), 3, r.actions);
    ASSERT_EQ(slot().scenario.actions.size(), 3u);
    EXPECT_EQ(slot().scenario.actions[2].zone, 3);
    EXPECT_EQ(slot().scenario.actions[2].engine, 4);
}

TEST_F(ScenarioRun, ACrossingWritesItsActionsAndFailsTheEngineThroughTheConsole) {
    runCrossingScenario(state, 1, 2, 0);  // face 0: the alert only
    EXPECT_EQ(alertsLog(),
              "2027-01-05T07:08:09.000Z   BRAVO   scenario   zone 1: alert \"entered the training "
              "area\"\r\n");
    EXPECT_EQ(state.scenarioRuns.count, 0);
    EXPECT_EQ(gui.wakes(), 0);

    runCrossingScenario(state, 1, 2, 1);
    EXPECT_EQ(state.scenarioRuns.count, 1);
    EXPECT_EQ(gui.wakes(), 1);
    runQueuedScenarioActions(state);
    EXPECT_EQ(received(12), "eng2" + i32(1) + i32(0));  // Set, fail
    EXPECT_TRUE(gui.boxes().empty());
    EXPECT_NE(alertsLog().find("BRAVO   scenario   zone 1 face 1: fail engine 2\r\n"),
              std::string::npos);

    // Another user's crossing of that zone number starts nothing of BRAVO's.
    runCrossingScenario(state, 0, 2, 1);
    EXPECT_EQ(state.scenarioRuns.count, 0);
}

TEST_F(ScenarioRun, ABusyCycleIsWaitedForThenRefusedAsTheConsoleRefusesIt) {
    slot().sendBusy = kOn;
    runCrossingScenario(state, 1, 2, 1);
    runQueuedScenarioActions(state);
    // Kept for the next wake while the second lasts.
    ASSERT_EQ(state.scenarioRuns.count, 1);
    EXPECT_EQ(gui.wakes(), 2);
    state.scenarioRuns.runs[state.scenarioRuns.first].giveUpMs = 0;
    runQueuedScenarioActions(state);
    EXPECT_EQ(state.scenarioRuns.count, 0);
    ASSERT_EQ(gui.boxes().size(), 1u);
    EXPECT_EQ(gui.boxes()[0].text,
              "BRAVO: scenario zone 1 face 1: fail engine 2: Sending cycle is actually busy wait a "
              "moment and retry");
    slot().sendBusy = kOff;
    EXPECT_EQ(received(), "");
}

// "start preset Debrief" starts the debrief recording for the user who crossed, with Register's
// rules (a second start while it records is refused as Register refuses it); a user gone from the
// slot gets nothing.
TEST_F(ScenarioRun, APresetStartsAsRegisterDoesAndAGoneUserGetsNothing) {
    runCrossingScenario(state, 1, 4, 0);
    runQueuedScenarioActions(state);
    EXPECT_TRUE(gui.boxes().empty());
    EXPECT_EQ(received().substr(0, 4), "regs");

    runCrossingScenario(state, 1, 4, 0);
    runQueuedScenarioActions(state);
    ASSERT_EQ(gui.boxes().size(), 1u);
    EXPECT_EQ(gui.boxes()[0].text.rfind("BRAVO: scenario zone 3: start preset Debrief: ", 0), 0u)
        << gui.boxes()[0].text;

    runCrossingScenario(state, 1, 2, 1);
    slot().serial += 1;  // another user in the slot now
    runQueuedScenarioActions(state);
    EXPECT_EQ(received(), "");
    EXPECT_EQ(gui.boxes().size(), 1u);
}

// A scenario that does not read refuses the upload: nothing goes out.
TEST_F(ScenarioRun, AMalformedScenarioStopsTheBoardsUpload) {
    const std::string path = dir.file("class.bin");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const std::string bytes = wire::zoneFile(1);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    f = std::fopen(dir.file("class.scenario").c_str(), "wb");
    std::fputs("zone 1: fail engine 1\nzone 2: fail engine 1\n", f);
    std::fclose(f);
    slot().transitionsHeld = 0;
    const TransitionMessage m = uploadAndActivate(state, 1, path, kCollision);
    EXPECT_EQ(m.text, "class.scenario line 2: zone 2 is not one of the zone file's 1 zone");
    EXPECT_EQ(received(), "");
    EXPECT_FALSE(slot().transitionLogFile.isOpen());
}

}  // namespace
