// The pilot's command line: the flags, their fields and the refused ones.
#include <gtest/gtest.h>

#include "options.h"
#include "stats.h"

using namespace pilot;

// One long command line is parsed and its fields are read back, then the default port, the help
// text and the numbering of pilots are checked, and last a list of lines that must be refused. A
// refusal shows only in `error`, which stays empty when the line is accepted.
TEST(PilotCommandLine, FlagsSetTheirFieldsAndBadOnesAreRefused) {
    const CliOptions c = parseArgs({"--host",
                                    "localhost",
                                    "--port",
                                    "2323",
                                    "--callsign",
                                    "ABC",
                                    "--pilots",
                                    "3",
                                    "--duration",
                                    "2.5",
                                    "--stats",
                                    "--engines",
                                    "4",
                                    "--flight",
                                    "track",
                                    "--resume",
                                    "0000abcd:ffffffff",
                                    "--split",
                                    "--stray-every",
                                    "5",
                                    "--partial-init",
                                    "20"},
                                   23);
    // Fatal on purpose: the field checks below mean nothing once the line has been refused.
    ASSERT_EQ(c.error, "");
    EXPECT_EQ(c.pilot.host, "localhost");
    EXPECT_EQ(c.pilot.port, 2323);
    EXPECT_EQ(c.pilots, 3);
    EXPECT_DOUBLE_EQ(c.durationS, 2.5);
    EXPECT_TRUE(c.stats);
    EXPECT_EQ(c.pilot.engineCount, 4);
    EXPECT_EQ(c.pilot.flight.kind, FlightKind::Track);
    EXPECT_TRUE(c.pilot.resumeFirst);
    EXPECT_EQ(c.pilot.resumeKey[0], 0xabcd);
    // Each half of the key is eight hex digits taken as a 32-bit pattern, so ffffffff comes out as
    // -1 in the signed field.
    EXPECT_EQ(c.pilot.resumeKey[1], -1);
    EXPECT_TRUE(c.pilot.split);
    EXPECT_EQ(c.pilot.strayEvery, 5);
    EXPECT_EQ(c.pilot.partialInit, 20);
    // Without --port the second argument stands; above, 2323 won over 23.
    EXPECT_EQ(parseArgs({}, 4321).pilot.port, 4321);
    // The help shows the port in force (from KES_PORT), not a fixed 23.
    EXPECT_NE(helpText(4321).find("--port P"), std::string::npos);
    EXPECT_NE(helpText(4321).find("[4321]"), std::string::npos);
    EXPECT_EQ(helpText(4321).find("[23]"), std::string::npos);
    // The index counts from 0 and the callsign from 1: index 1 of 3 gives ABC2. A lone pilot keeps
    // its callsign unchanged.
    EXPECT_EQ(pilotNumber(c.pilot, 1, 3).callsign, "ABC2");
    EXPECT_EQ(pilotNumber(c.pilot, 0, 1).callsign, "ABC");
    // "1:2" has both halves of a resume key and is still refused.
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--port"},
                                                                 {"--port", "0"},
                                                                 {"--engines", "5"},
                                                                 {"--flight", "loop"},
                                                                 {"--resume", "12"},
                                                                 {"--resume", "1:2"},
                                                                 {"--bogus"},
                                                                 {"--duration", "-1"}})
        EXPECT_NE(parseArgs(bad, 23).error, "") << bad[0];
}
