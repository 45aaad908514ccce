// The grader of each manoeuvre on recorded sample streams (within, at the edge, a short excursion
// inside the grace, a long one, a roll-out off, a drop and RESUME in the middle), each with the
// exact sheet it gives; and the texts the Board shows during a lesson.
#include "lessons/lesson_grader.h"

#include <gtest/gtest.h>

#include <functional>

#include "lesson_flight.h"

namespace {

// Ten seconds to hold. The step names no tolerances, and the sheets below show 100 ft, 10 deg and
// 10 kt for it. The cases fly about 11 s, a little more than the step asks, so that the step
// completes and gets a grade.
constexpr const char* kHold = "step hold altitude 3000 heading 90 speed 100 time 10\n";

using Fly = std::function<void(LessonFlight&)>;

// Flies an altitude for some seconds and then puts 3000 ft, the target of the hold steps, back
// into the sample. The restore flies nothing itself, so the caller has to fly on for the grader to
// see the aircraft back inside and the excursion end.
void altitude(LessonFlight& f, double ft, double seconds) {
    f.with([&](LessonSample& s) { s.altitudeFt = ft; }).fly(seconds);
    f.with([](LessonSample& s) { s.altitudeFt = 3000; });
}

// A steep turn at a bank, entered from level flight: the roll-in and the roll-out turn 30 degrees
// between them, so it is rolled out `lateDeg` past the entry heading.
void steepTurn(LessonFlight& f, double bank, double lateDeg) {
    // At 45 degrees of bank the sum is 330 + 30 = 360, and the sheet reads -0.2 at the roll-out;
    // with 15 degrees late it reads +14.8, so plus means past the entry heading on either side.
    // The 30 degrees hold for that bank alone: at 53 the same call ends 16.6 degrees past, which
    // is why the overbanked case fails its roll-out too.
    f.fly(1).roll(bank).turn(330 + lateDeg).roll(0).fly(2);
}

// One recorded flight: the lesson text, the manoeuvres flown on a fresh LessonFlight, and the
// exact rows expected, one for each parameter of each step.
struct Case {
    const char* name;
    const char* lesson;
    Fly fly;
    const char* csv;  // without the header row
};

// Times in the rows count from the start of the step, not of the flight, and 2.25 s prints as 2.3.
// A parameter that got no sample has empty cells, as in the turn to the wrong side, which never
// starts its step. A step cut off by the end of the flight keeps its figures but reads ungraded.
// In the zone cases cross() counts from 0 and the lesson from 1: cross(4) is zone 5. Crossing zone
// 2, which the lesson does not list, costs nothing.
const Case kCases[] = {
    {"hold within its tolerances", kHold,
     [](LessonFlight& f) {
         // The altitude leaves the target at 3.0 s and the heading at 3 + 2 = 5.0 s, which are the
         // times in the "at" column. A deviation inside the tolerance is still reported as the
         // largest, with 0.0 s outside.
         f.fly(3);
         altitude(f, 3060, 2);
         f.with([](LessonSample& s) { s.headingDeg = 84; }).fly(6);
     },
     "1,hold,altitude,+/-100 ft,0.0,+60.0,3.0,0.0,pass\r\n"
     "1,hold,heading,+/-10 deg,0.0,-6.0,5.0,0.0,pass\r\n"
     "1,hold,speed,+/-10 kt,0.0,0.0,0.0,0.0,pass\r\n"},
    {"hold at the edge of its tolerances", kHold,
     [](LessonFlight& f) {
         // Each value sits exactly on its limit: 3000 - 100, 90 + 10 and 100 + 10. The limit
         // itself counts as inside, so nothing is outside for the whole hold.
         f.with([](LessonSample& s) {
              s.altitudeFt = 2900;
              s.headingDeg = 100;
              s.speedKt = 110;
          }).fly(11);
     },
     "1,hold,altitude,+/-100 ft,0.0,-100.0,0.0,0.0,pass\r\n"
     "1,hold,heading,+/-10 deg,0.0,+10.0,0.0,0.0,pass\r\n"
     "1,hold,speed,+/-10 kt,0.0,+10.0,0.0,0.0,pass\r\n"},
    {"hold with an excursion inside the grace", kHold,
     [](LessonFlight& f) {
         f.fly(2);
         // 140 ft is beyond the tolerance, but 1.5 s is shorter than the 2.0 s grace. The time
         // outside is reported and the row still passes.
         altitude(f, 3140, 1.5);
         f.fly(8);
     },
     "1,hold,altitude,+/-100 ft,1.5,+140.0,2.0,1.5,pass\r\n"
     "1,hold,heading,+/-10 deg,0.0,0.0,0.0,0.0,pass\r\n"
     "1,hold,speed,+/-10 kt,0.0,0.0,0.0,0.0,pass\r\n"},
    {"hold with an excursion of the grace", kHold,
     [](LessonFlight& f) {
         f.fly(2);
         // The same excursion for exactly 2.0 s fails, so the grace covers only what is shorter
         // than it.
         altitude(f, 3140, 2);
         f.fly(8);
     },
     "1,hold,altitude,+/-100 ft,2.0,+140.0,2.0,2.0,fail\r\n"
     "1,hold,heading,+/-10 deg,0.0,0.0,0.0,0.0,pass\r\n"
     "1,hold,speed,+/-10 kt,0.0,0.0,0.0,0.0,pass\r\n"},
    {"hold with a long excursion", kHold,
     [](LessonFlight& f) {
         f.fly(2);
         // The deviation is signed: 88 - 100 = -12. Only the speed row fails; the other parameters
         // of the step are judged on their own.
         f.with([](LessonSample& s) { s.speedKt = 88; }).fly(4);
         f.with([](LessonSample& s) { s.speedKt = 100; }).fly(5);
     },
     "1,hold,altitude,+/-100 ft,0.0,0.0,0.0,0.0,pass\r\n"
     "1,hold,heading,+/-10 deg,0.0,0.0,0.0,0.0,pass\r\n"
     "1,hold,speed,+/-10 kt,4.0,-12.0,2.0,4.0,fail\r\n"},
    {"hold with a drop and RESUME in the middle", kHold,
     [](LessonFlight& f) { f.fly(4).drop(30).fly(7); },
     "1,hold,altitude,+/-100 ft,0.0,0.0,0.0,0.0,pass\r\n"
     "1,hold,heading,+/-10 deg,0.0,0.0,0.0,0.0,pass\r\n"
     "1,hold,speed,+/-10 kt,0.0,0.0,0.0,0.0,pass\r\n"},
    {"hold with a drop in an excursion", kHold,
     [](LessonFlight& f) {
         f.fly(4);
         // Neither part of the excursion, 1 s before the drop and 1.5 s after it, would reach the
         // 2 s grace alone. The grader joins them into one and leaves out the 20 s off-line. The
         // drop also swallows one quarter-second interval, so the sum is 2.25 s, printed as 2.3,
         // and the row fails.
         f.with([](LessonSample& s) { s.altitudeFt = 3200; }).fly(1).drop(20).fly(1.5);
         f.with([](LessonSample& s) { s.altitudeFt = 3000; }).fly(6);
     },
     "1,hold,altitude,+/-100 ft,2.3,+200.0,4.0,2.3,fail\r\n"
     "1,hold,heading,+/-10 deg,0.0,0.0,0.0,0.0,pass\r\n"
     "1,hold,speed,+/-10 kt,0.0,0.0,0.0,0.0,pass\r\n"},
    {"steep turn within its tolerances", "step steep-turn side left bank 45\n",
     [](LessonFlight& f) { steepTurn(f, -45, 0); },
     "1,steep-turn,bank,+/-5 deg,0.0,-3.8,0.5,0.0,pass\r\n"
     "1,steep-turn,altitude,+/-100 ft,0.0,0.0,0.0,0.0,pass\r\n"
     "1,steep-turn,speed,+/-10 kt,0.0,0.0,0.0,0.0,pass\r\n"
     "1,steep-turn,roll-out,+/-10 deg,0.0,-0.2,36.5,0.0,pass\r\n"},
    {"steep turn rolled out late", "step steep-turn side left\n",
     [](LessonFlight& f) { steepTurn(f, -45, 15); },
     "1,steep-turn,bank,+/-5 deg,0.0,-3.8,0.5,0.0,pass\r\n"
     "1,steep-turn,altitude,+/-100 ft,0.0,0.0,0.0,0.0,pass\r\n"
     "1,steep-turn,speed,+/-10 kt,0.0,0.0,0.0,0.0,pass\r\n"
     "1,steep-turn,roll-out,+/-10 deg,0.0,+14.8,38.0,0.0,fail\r\n"},
    {"steep turn overbanked", "step steep-turn side right\n",
     [](LessonFlight& f) { steepTurn(f, 53, 0); },
     "1,steep-turn,bank,+/-5 deg,27.3,+8.0,1.5,27.3,fail\r\n"
     "1,steep-turn,altitude,+/-100 ft,0.0,0.0,0.0,0.0,pass\r\n"
     "1,steep-turn,speed,+/-10 kt,0.0,0.0,0.0,0.0,pass\r\n"
     "1,steep-turn,roll-out,+/-10 deg,0.0,+16.6,33.0,0.0,fail\r\n"},
    {"steep turn to the wrong side waits", "step steep-turn side right\n",
     [](LessonFlight& f) { steepTurn(f, -45, 0); },
     "1,steep-turn,bank,+/-5 deg,,,,,ungraded\r\n"
     "1,steep-turn,altitude,+/-100 ft,,,,,ungraded\r\n"
     "1,steep-turn,speed,+/-10 kt,,,,,ungraded\r\n"
     "1,steep-turn,roll-out,+/-10 deg,,,,,ungraded\r\n"},
    {"slow flight with a stall warning too long", "step slow-flight speed 60 time 10\n",
     [](LessonFlight& f) {
         // The first second at 100 kt is not graded: the step starts once the speed is down at 65,
         // so +5.0 stands at 0.0 s.
         f.fly(1).with([](LessonSample& s) { s.speedKt = 65; }).fly(3);
         f.with([](LessonSample& s) { s.stallWarning = true; }).fly(0.75);
         f.with([](LessonSample& s) { s.stallWarning = false; }).fly(2);
         // The second warning starts at 3 + 0.75 + 2 = 5.75 s of the step. Both warnings add up to
         // 2.25 s outside, but the 1.5 s of the longer one is what breaks the 1 s limit. It fails
         // although it is shorter than the 2 s grace, which does not apply to this row.
         f.with([](LessonSample& s) { s.stallWarning = true; }).fly(1.5);
         f.with([](LessonSample& s) { s.stallWarning = false; }).fly(6);
     },
     "1,slow-flight,altitude,+/-100 ft,0.0,0.0,0.0,0.0,pass\r\n"
     "1,slow-flight,speed,+10/-0 kt,0.0,+5.0,0.0,0.0,pass\r\n"
     "1,slow-flight,heading,+/-10 deg,0.0,0.0,0.0,0.0,pass\r\n"
     "1,slow-flight,stall,<= 1 s,2.3,+1.5,5.8,1.5,fail\r\n"},
    {"slow flight below its speed", "step slow-flight speed 60 time 10\n",
     [](LessonFlight& f) {
         f.with([](LessonSample& s) { s.speedKt = 62; }).fly(2);
         // The tolerance is one-sided, +10/-0, so 2 kt too slow is outside at once. The sheet
         // gives -2.0 at 2.0 s as the largest, not the +2.0 flown before it, which is equal in
         // size but inside.
         f.with([](LessonSample& s) { s.speedKt = 58; }).fly(3);
         f.with([](LessonSample& s) { s.speedKt = 62; }).fly(6);
     },
     "1,slow-flight,altitude,+/-100 ft,0.0,0.0,0.0,0.0,pass\r\n"
     "1,slow-flight,speed,+10/-0 kt,3.0,-2.0,2.0,3.0,fail\r\n"
     "1,slow-flight,heading,+/-10 deg,0.0,0.0,0.0,0.0,pass\r\n"
     "1,slow-flight,stall,<= 1 s,0.0,0.0,0.0,0.0,pass\r\n"},
    {"climb with a level-off overshoot", "step climb to 3500 at 80\n",
     [](LessonFlight& f) {
         // 600 ft/min for 50 s is 500 ft, which brings the flight from 3000 ft to the 3500 of the
         // step. The overshoot that follows therefore stands at 50.0 s.
         f.with([](LessonSample& s) { s.speedKt = 80; }).climb(600, 50);
         f.with([](LessonSample& s) { s.altitudeFt = 3640; }).fly(3);
         f.with([](LessonSample& s) { s.altitudeFt = 3500; }).fly(8);
     },
     "1,climb,speed,+/-10 kt,0.0,0.0,0.0,0.0,pass\r\n"
     "1,climb,level-off,+/-100 ft,3.0,+140.0,50.0,3.0,fail\r\n"},
    {"descend within its tolerances", "step descend to 2500 at 90\n",
     [](LessonFlight& f) {
         // 500 ft/min for 61 s is 508.3 ft, so the descent ends 8.3 ft below 2500, well within the
         // level-off tolerance.
         f.with([](LessonSample& s) { s.speedKt = 95; }).climb(-500, 61).fly(11);
     },
     "1,descend,speed,+/-10 kt,0.0,+5.0,0.0,0.0,pass\r\n"
     "1,descend,level-off,+/-100 ft,0.0,-8.3,60.8,0.0,pass\r\n"},
    {"approach sinking too fast", "step approach vref 65\n",
     [](LessonFlight& f) {
         // The step starts at 1000 ft of height. From 1100 ft at 600 ft/min that takes 10 s, so
         // the fast sink after 20 s of flight stands at 10.0 s of the step. The sink column holds
         // the rate itself, +1200, not the excess over the limit.
         f.with([](LessonSample& s) {
              s.speedKt = 68;
              s.heightFt = 1100;
          }).climb(-600, 20);
         f.climb(-1200, 3).climb(-600, 90);
     },
     "1,approach,sink,<= 1000 ft/min,3.0,+1200.0,10.0,3.0,fail\r\n"
     "1,approach,bank,<= 30 deg,0.0,0.0,0.0,0.0,pass\r\n"
     "1,approach,speed,+10/-5 kt,0.0,+3.0,0.0,0.0,pass\r\n"},
    {"landing within its limits", "step landing\n",
     [](LessonFlight& f) {
         // At 5 ft/s the flight passes 50 ft after 2 s, where the step starts, and touches down at
         // 11.75 s, which is 9.75 s of the step, printed as 9.8.
         f.with([](LessonSample& s) {
              s.speedKt = 62;
              s.heightFt = 60;
              s.bankDeg = 2;
          }).climb(-300, 11.75);
         // The first sample on the ground shows a sink of only 240 ft/min. The sheet gives the 300
         // of the descent before it.
         f.with([](LessonSample& s) {
              s.onGround = true;
              s.heightFt = 0;
              s.verticalSpeedFtMin = -240;
              s.g = 1.3;
          }).fly(0.25);
         // The load peaks one sample after the touchdown. The sheet gives this 1.6 and not the 1.3
         // of the first contact, yet still at the time of the touchdown.
         f.with([](LessonSample& s) {
              s.verticalSpeedFtMin = 0;
              s.g = 1.6;
          }).fly(0.25);
         f.with([](LessonSample& s) { s.g = 1; }).fly(4);
     },
     "1,landing,sink,<= 600 ft/min,0.0,300.0,9.8,0.0,pass\r\n"
     "1,landing,bank,<= 5 deg,0.0,2.0,9.8,0.0,pass\r\n"
     "1,landing,g,<= 2 g,0.0,1.6,9.8,0.0,pass\r\n"
     "1,landing,speed,-,0.0,62.0,9.8,0.0,pass\r\n"},
    {"landing bounced hard", "step landing\n",
     [](LessonFlight& f) {
         f.with([](LessonSample& s) {
              s.heightFt = 40;
              s.speedKt = 66;
          }).climb(-800, 3);
         // Sink and load are judged at the touchdown, without a grace: both rows fail with 0.0 s
         // outside.
         f.with([](LessonSample& s) {
              s.onGround = true;
              s.g = 2.4;
          }).fly(1);
         f.with([](LessonSample& s) { s.onGround = false; }).fly(1);
         // The second, softer contact changes nothing: the sheet keeps the 2.4 g and the 3.0 s of
         // the first.
         f.with([](LessonSample& s) {
              s.onGround = true;
              s.g = 1.2;
          }).fly(4);
     },
     "1,landing,sink,<= 600 ft/min,0.0,800.0,3.0,0.0,fail\r\n"
     "1,landing,bank,<= 5 deg,0.0,0.0,3.0,0.0,pass\r\n"
     "1,landing,g,<= 2 g,0.0,2.4,3.0,0.0,fail\r\n"
     "1,landing,speed,-,0.0,66.0,3.0,0.0,pass\r\n"},
    {"zones crossed in order", "step zones 5 3 8\n",
     [](LessonFlight& f) { f.fly(1).cross(4).fly(1).cross(1).cross(2).fly(2).cross(7).fly(1); },
     "1,zones,zones,in order,0.0,0,3.8,0.0,pass\r\n"},
    {"zones with one left out", "step zones order 5 3 8\n",
     [](LessonFlight& f) { f.fly(1).cross(4).fly(3).cross(7).fly(1).cross(2); },
     "1,zones,zones,in order,0.0,1,3.8,0.0,fail\r\n"},
    {"a lesson stopped in its second step",
     "step hold altitude 3000 heading 90 speed 100 time 5\nstep steep-turn\nstep landing\n",
     [](LessonFlight& f) { f.fly(6).roll(40).fly(3); },
     "1,hold,altitude,+/-100 ft,0.0,0.0,0.0,0.0,pass\r\n"
     "1,hold,heading,+/-10 deg,0.0,0.0,0.0,0.0,pass\r\n"
     "1,hold,speed,+/-10 kt,0.0,0.0,0.0,0.0,pass\r\n"
     "2,steep-turn,bank,+/-5 deg,0.0,-5.0,0.5,0.0,ungraded\r\n"
     "2,steep-turn,altitude,+/-100 ft,0.0,0.0,0.0,0.0,ungraded\r\n"
     "2,steep-turn,speed,+/-10 kt,0.0,0.0,0.0,0.0,ungraded\r\n"
     "2,steep-turn,roll-out,+/-10 deg,,,,,ungraded\r\n"
     "3,landing,sink,<= 600 ft/min,,,,,ungraded\r\n"
     "3,landing,bank,<= 5 deg,,,,,ungraded\r\n"
     "3,landing,g,<= 2 g,,,,,ungraded\r\n"
     "3,landing,speed,-,,,,,ungraded\r\n"},
};

// Grades each flight of the table and compares the header once more for each case, so the table
// can leave it out.
TEST(LessonGrader, RecordedStreamsGiveTheirSheets) {
    for (const Case& c : kCases) {
        const Lesson lesson = lessonOf(c.lesson);
        ASSERT_FALSE(lesson.steps.empty()) << c.name;
        LessonFlight flight;
        c.fly(flight);
        const GradedSheets sheets = gradeFlight(lesson, flight.events);
        const std::string header =
            "step,manoeuvre,parameter,tolerance,seconds outside,largest deviation,at,longest "
            "excursion,result\r\n";
        // This has to stop the test on a mismatch: with a sheet shorter than the header, substr
        // below would throw. A wrong row only fails its own case, and the others still run.
        ASSERT_EQ(sheets.csv.substr(0, header.size()), header) << c.name;
        EXPECT_EQ(sheets.csv.substr(header.size()), c.csv) << c.name << "\n" << sheets.text;
    }
}

TEST(LessonGrader, TextSheetGivesEachStepAndTheResult) {
    const Lesson lesson = lessonOf(
        "lesson Holds, and a landing\n"
        "step hold altitude 3000 heading 90 speed 100 time 10\n"
        "step landing\n");
    LessonFlight flight;
    // The step clock stands still over the drop. Four seconds of samples end at 3.75 s, and the
    // excursion after the gap starts there, printed as 3.8. The off-line time is 30.25 s, the gap
    // plus one sample interval.
    flight.fly(4).drop(30);
    altitude(flight, 3140, 3);
    flight.fly(4);
    EXPECT_EQ(gradeFlight(lesson, flight.events).text,
              "Lesson \"Holds, and a landing\" (test.txt), pilot KES1, started 2027-01-05 06:10, "
              "grace 2.0 s\r\n"
              "Step 1/2 hold: fail, off-line 30.3 s\r\n"
              "  altitude +/-100 ft: outside 3.0 s, largest +140.0 ft at 3.8 s, longest excursion "
              "3.0 s, fail\r\n"
              "  heading +/-10 deg: outside 0.0 s, largest 0.0 deg at 0.0 s, longest excursion 0.0 "
              "s, pass\r\n"
              "  speed +/-10 kt: outside 0.0 s, largest 0.0 kt at 0.0 s, longest excursion 0.0 s, "
              "pass\r\n"
              "Step 2/2 landing: ungraded (not started)\r\n"
              "  sink <= 600 ft/min: no sample, ungraded\r\n"
              "  bank <= 5 deg: no sample, ungraded\r\n"
              "  g <= 2 g: no sample, ungraded\r\n"
              "  speed: no sample, ungraded\r\n"
              "Result: failed 1/2 (0 passed, 1 failed, 1 ungraded)\r\n");
}

TEST(LessonGrader, BoardTextsFollowTheLesson) {
    const Lesson lesson = lessonOf(
        "step hold altitude 3000 heading 90 speed 100 time 10\n"
        "step hold altitude 3000 heading 90 speed 100 time 10\n");
    // Fed sample by sample here, as the texts have to be read while the lesson is still running.
    LessonGrader grader;
    grader.start(lesson);
    LessonFlight flight;
    // Hands over the samples flown since the last call. Clearing them keeps a sample from being
    // graded twice, while the flight itself goes on from where it was.
    auto run = [&] {
        for (const FlightEvent& e : flight.events) grader.take(e.sample);
        flight.events.clear();
    };
    flight.fly(1);
    run();
    EXPECT_EQ(lessonStepText(grader), "1/2 hold");
    EXPECT_EQ(lessonGradeText(grader), "ok");
    EXPECT_FALSE(lessonFailing(grader));
    // Still inside the grace, so the step can yet pass, but the Board already says how far off the
    // flight is and counts as failing. The seconds are shown whole.
    flight.with([](LessonSample& s) { s.altitudeFt = 3140; }).fly(1.5);
    run();
    EXPECT_EQ(lessonGradeText(grader), "off: altitude +140 ft 1 s");
    EXPECT_TRUE(lessonFailing(grader));
    // Fills up the 10 s of the first step, so the lesson moves on to the second. The short
    // excursion is not carried over.
    flight.with([](LessonSample& s) { s.altitudeFt = 3000; }).fly(8);
    run();
    EXPECT_EQ(lessonStepText(grader), "2/2 hold");
    EXPECT_EQ(lessonGradeText(grader), "ok");
    flight.fly(10.25);
    run();
    EXPECT_TRUE(grader.finished());
    EXPECT_EQ(lessonStepText(grader), "2/2 hold");
    EXPECT_EQ(lessonGradeText(grader), "passed 2/2");

    // The same grader starts afresh: nothing of the passed lesson remains in the texts.
    grader.start(lesson);
    // 20 kt too slow for longer than the grace fails the lesson at once, well before the 10 s of
    // the step are over.
    flight.fly(1).with([](LessonSample& s) { s.speedKt = 80; }).fly(3);
    run();
    EXPECT_EQ(lessonGradeText(grader), "failed 1/2");
    EXPECT_TRUE(lessonFailing(grader));
    // Stopping turns the unfinished step into an ungraded one, even though it read as failed, and
    // the step not reached counts with it: 2 of 2.
    grader.stop();
    EXPECT_EQ(lessonGradeText(grader), "ungraded 2/2");
}

// A lesson stopped before its first sample still gives a row, with both steps ungraded. A
// call-sign with a comma or a quote is put in quotes and its own quotes are doubled; a plain one
// stays bare.
TEST(LessonGrader, ClassSummaryQuotesWhatCsvMust) {
    const Lesson lesson = lessonOf("step landing\nstep landing\n");
    LessonGrader grader;
    grader.start(lesson);
    grader.stop();
    TempDir dir;
    LogStream csv;
    ASSERT_TRUE(csv.open(dir.file("class.csv").c_str()));
    writeClassHeader(csv);
    writeClassRow(csv, "KES1", grader);
    writeClassRow(csv, "A,\"B\"", grader);
    csv.close();
    EXPECT_EQ(dir.read("class.csv"),
              "call-sign,steps passed,failed,ungraded\r\n"
              "KES1,0,0,2\r\n"
              "\"A,\"\"B\"\"\",0,0,2\r\n");
    // The name drops the extension, in capitals too, and pads month, day, hour and minute to two
    // digits, so 6:09 becomes 0609.
    EXPECT_EQ(lessonSheetName("steep-turns.txt", {2027, 1, 5, 6, 9}),
              "Lesson-steep-turns-20270105-0609");
    EXPECT_EQ(lessonSheetName("Checkride.TXT", {2027, 12, 31, 23, 59}),
              "Lesson-Checkride-20271231-2359");
}

}  // namespace
