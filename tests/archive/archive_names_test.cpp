// The alerts log's lines in both their time forms, and the names of the files kes-archive reads.
#include <gtest/gtest.h>

#include <string>

#include "alert_line.h"
#include "user_data.h"

namespace {

// Checks the text rules by which log lines and file names are recognised, with tables of accepted
// and refused inputs. The AlertLine tests run parseAlertLine on one line at a time and compare
// either the fields it filled in or the exact error text. The last test does the same for
// isFlightLogName and lessonSheetName, whose answers rest on the name alone. No test opens a file
// or depends on another.
TEST(AlertLine, ReadsEachFormOfTheLine) {
    struct Case {
        const char* line;
        const char* time;
        // Fields stand three spaces apart, yet a call-sign may hold such a gap: in "A   B   g
        // start" the piece just before "start" is the alert, and what lies between the time and
        // that piece is the call-sign.
        const char* callSign;
        const char* kind;
        // Without a value, 0 and an empty unit are expected, also when a reason such as "quit"
        // follows "end".
        bool start, hasValue;
        double value;
        const char* unit;
    } const cases[] = {
        {"2026-03-07 09:05:04   ALPHA   stall   start   45.00 kt", "2026-03-07 09:05:04", "ALPHA",
         "stall", true, true, 45.0, "kt"},
        {"2026-03-07 09:05:06   ALPHA   bank   end   -61.50 deg", "2026-03-07 09:05:06", "ALPHA",
         "bank", false, true, -61.5, "deg"},
        {"2026-03-07 09:07:12   ALPHA   engine 1   start", "2026-03-07 09:07:12", "ALPHA",
         "engine 1", true, false, 0, ""},
        {"2027-01-05T04:10:12.345Z   BRAVO   no data   end", "2027-01-05T04:10:12.345Z", "BRAVO",
         "no data", false, false, 0, ""},
        {"2027-01-05T04:10:12Z   B_1   sink   start   1650.00 ft/min", "2027-01-05T04:10:12Z",
         "B_1", "sink", true, true, 1650.0, "ft/min"},
        // The end of an alert still on at a quit, or when the server stopped.
        {"2027-01-05T04:10:12.345Z   BRAVO   bank   end   quit", "2027-01-05T04:10:12.345Z",
         "BRAVO", "bank", false, false, 0, ""},
        {"2027-01-05T04:10:13.000Z   BRAVO   stall   end   server stopped",
         "2027-01-05T04:10:13.000Z", "BRAVO", "stall", false, false, 0, ""},
        // A call-sign that holds three spaces in a row.
        {"2026-03-07 09:05:04   A   B   g   start   4.10 g", "2026-03-07 09:05:04", "A   B", "g",
         true, true, 4.1, "g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Made anew for each case, so a value or unit from the line before cannot satisfy a check.
        AlertLine a;
        std::string error;
        ASSERT_TRUE(parseAlertLine(c.line, a, error)) << error;
        EXPECT_EQ(a.time, c.time);
        EXPECT_EQ(a.callSign, c.callSign);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.start, c.start);
        EXPECT_EQ(a.hasValue, c.hasValue);
        EXPECT_DOUBLE_EQ(a.value, c.value);
        EXPECT_EQ(a.unit, c.unit);
    }
}

// A scenario's line in the alerts log is no alert: read, and marked to be passed over.
TEST(AlertLine, AScenariosLineIsPassedOver) {
    AlertLine a;
    std::string error;
    // This line has neither "start" nor "end" and still parses, so a true result alone does not
    // mean an alert: the scenario flag has to be looked at too.
    ASSERT_TRUE(parseAlertLine(
        "2027-01-05T04:10:12.345Z   KES1   scenario   zone 2 face 1: fail engine 1", a, error));
    EXPECT_TRUE(a.scenario);
}

TEST(AlertLine, SaysWhatIsWrongWithALine) {
    struct Case {
        const char* line;
        // Compared whole, including the quoted part of the line.
        const char* error;
    } const cases[] = {
        {"2026-13-07 09:05:04   ALPHA   stall   start", "not a time: \"2026-13-07 09:05:04\""},
        {"2027-01-05T04:10:12.345   ALPHA   stall   start",
         "not a time: \"2027-01-05T04:10:12.345\""},
        {"2026-03-07 09:05:04   ALPHA   stall   begun",
         "no \"start\" or \"end\" after the call-sign and the alert"},
        {"2026-03-07 09:05:04   ALPHA   stall   start   fast kt",
         "not a value and its unit: \"fast kt\""},
        {"2026-03-07 09:05:04   stall   start",
         "no \"start\" or \"end\" after the call-sign and the alert"},
        {"2026-03-07 09:05:04   ALPHA",
         "no \"start\" or \"end\" after the call-sign and the alert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        AlertLine a;
        std::string error;
        EXPECT_FALSE(parseAlertLine(c.line, a, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(UserDataNames, TellsTheFilesItReads) {
    // The bare name or one digit from 1 to 9, case-sensitive.
    for (const char* name : {"Regflt", "Regflt1", "Regflt9"}) EXPECT_TRUE(isFlightLogName(name));
    for (const char* name : {"Regflt.cols", "Regflt0", "Regflt10", "regflt", "Regflt.time"})
        EXPECT_FALSE(isFlightLogName(name)) << name;

    std::string lesson, time;
    ASSERT_TRUE(lessonSheetName("Lesson-Steep turns-20270105-0410.csv", lesson, time));
    EXPECT_EQ(lesson, "Steep turns");
    EXPECT_EQ(time, "2027-01-05 04:10");
    // The lesson itself may hold a hyphen, so the name cannot simply be cut at the first one after
    // "Lesson-".
    ASSERT_TRUE(lessonSheetName("Lesson-a-b-20270105-0410.csv", lesson, time));
    EXPECT_EQ(lesson, "a-b");
    // Refused in turn: an empty lesson, another extension, a seven-digit date, a three-digit time
    // and another prefix.
    for (const char* name :
         {"Lesson--20270105-0410.csv", "Lesson-x-20270105-0410.txt", "Lesson-x-2027010-50410.csv",
          "Lesson-x-20270105-041.csv", "Lessons-x-20270105-0410.csv"})
        EXPECT_FALSE(lessonSheetName(name, lesson, time)) << name;
}

}  // namespace
