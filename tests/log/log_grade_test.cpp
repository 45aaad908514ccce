// kes-log's grading: the same flight graded live from its "navi" bodies and offline from its
// flight log gives the same sheets; a column the lesson needs and the log lacks is named.
#include "log_grade.h"

#include <gtest/gtest.h>

#include "lesson_log.h"
#include "lessons/navi_sample.h"

namespace {

const char* const kLesson =
    "lesson Check ride\n"
    "step hold altitude 3000 heading 90 speed 100 time 10\n"
    "step steep-turn side left\n"
    "step slow-flight speed 65 time 10\n"
    "step descend to 2500 at 65\n"
    "step approach vref 65\n"
    "step landing\n";

// The check ride: a hold, a steep turn a little late, slow flight with a short stall warning, a
// descent, an approach too fast for a while and a hard landing.
LessonFlight checkRide() {
    LessonFlight f;
    f.fly(11).roll(-45).turn(335).roll(0).fly(2);
    f.with([](LessonSample& s) { s.speedKt = 65; }).fly(3);
    f.with([](LessonSample& s) { s.stallWarning = true; }).fly(0.5);
    f.with([](LessonSample& s) { s.stallWarning = false; }).fly(8);
    f.climb(-500, 62).fly(11);
    f.climb(-700, 100);
    f.with([](LessonSample& s) { s.speedKt = 78; }).climb(-700, 3);
    f.with([](LessonSample& s) { s.speedKt = 66; }).climb(-700, 80);
    f.with([](LessonSample& s) {
         s.onGround = true;
         s.heightFt = 0;
         s.g = 1.7;
     }).fly(0.25);
    f.with([](LessonSample& s) {
         s.verticalSpeedFtMin = 0;
         s.g = 1;
     }).fly(4);
    return f;
}

SheetHeader header() {
    SheetHeader h;
    h.lessonFile = "check-ride.txt";
    h.callsign = "KES1";
    h.stamp = {2027, 1, 5, 6, 10};
    return h;
}

TEST(LogGrade, LiveAndOfflineGradesOfOneFlightGiveTheSameSheets) {
    const Lesson lesson = lessonOf(kLesson);
    ASSERT_EQ(lesson.steps.size(), 6u);
    const LessonFlight flight = checkRide();
    TempDir dir;

    // Live: each sample as the server reads it out of its "navi" body.
    std::vector<RecordedEvent> live;
    for (const FlightEvent& e : flight.events) {
        RecordedEvent r;
        lessonSampleOfNavi(naviOfSample(e.sample).data(), e.sample.timeMs, r.sample);
        live.push_back(r);
    }
    // Offline: the flight log the server wrote of the same samples.
    const std::string logPath = dir.file("Regflt");
    writeLessonLog(logPath, flight.events);
    const std::string columns = dir.read("Regflt.cols");
    const FlightLogContents log = readFlightLog(dir.read("Regflt"), &columns);
    ASSERT_TRUE(log.typed) << log.columnProblem;
    ASSERT_TRUE(log.bad.empty());
    std::vector<RecordedEvent> offline;
    std::string error;
    ASSERT_TRUE(lessonSamplesOfLog(log, lessonNeeds(lesson), offline, error)) << error;
    ASSERT_EQ(offline.size(), live.size());

    for (auto [events, name] : {std::pair{&live, "live"}, std::pair{&offline, "offline"}}) {
        LogStream text, csv;
        ASSERT_TRUE(text.open(dir.file(std::string(name) + ".txt").c_str()));
        ASSERT_TRUE(csv.open(dir.file(std::string(name) + ".csv").c_str()));
        LessonGrader grader;
        gradeRecordedFlight(lesson, *events, header(), text, csv, grader);
    }
    const std::string sheet = dir.read("live.csv");
    EXPECT_EQ(dir.read("offline.csv"), sheet);
    EXPECT_EQ(dir.read("offline.txt"), dir.read("live.txt"));
    // Every step graded; the approach (too fast for 3 s) and the landing (sinking 700 ft/min)
    // failed.
    EXPECT_NE(dir.read("live.txt").find("Result: failed 5/6 (4 passed, 2 failed, 0 ungraded)"),
              std::string::npos)
        << dir.read("live.txt");
}

TEST(LogGrade, AColumnTheLessonNeedsAndTheLogLacksIsNamed) {
    TempDir dir;
    LessonFlight flight;
    flight.fly(2);
    writeLessonLog(dir.file("Regflt"), flight.events);
    std::string columns = dir.read("Regflt.cols");
    // The airspeed's column renamed: the log no longer has it.
    const std::size_t at = columns.find("\tAIRSPEED\t");
    ASSERT_NE(at, std::string::npos);
    columns.replace(at, 10, "\tAIRSPEEX\t");
    const FlightLogContents log = readFlightLog(dir.read("Regflt"), &columns);
    std::vector<RecordedEvent> events;
    std::string error;
    EXPECT_TRUE(lessonSamplesOfLog(log, kNeedAltitude | kNeedHeading, events, error)) << error;
    events.clear();
    EXPECT_FALSE(lessonSamplesOfLog(log, kNeedAltitude | kNeedSpeed, events, error));
    EXPECT_EQ(error, "the log has no AIRSPEED column");

    const FlightLogContents untyped = readFlightLog(dir.read("Regflt"), nullptr);
    EXPECT_FALSE(lessonSamplesOfLog(untyped, kNeedAltitude, events, error));
    EXPECT_EQ(error, "the log has no column file to name its columns");
}

}  // namespace
