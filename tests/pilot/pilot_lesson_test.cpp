// kes-pilot's lessons: the example lessons flown pass every step when graded by the server's own
// grader on the "navi" bodies the pilot sends, and each --off fails its step on its parameter,
// and that step alone.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "aircraft.h"
#include "lessons/lesson_file.h"
#include "lessons/navi_sample.h"
#include "lessons/score_sheet.h"
#include "options.h"
#include "snapshots.h"

namespace {

// Flies the example lessons in simulated time and checks the grades they earn. A lesson is read
// from its file, the aircraft's state is sampled at computed moments, and each sample is encoded
// as a "navi" body and decoded again before the grader takes it, so the grader sees only what that
// body carries. Nothing waits on a clock or a connection. The last test reaches lessons through
// the command line instead, and checks the excursions it accepts and the exact text of its
// refusals.
std::shared_ptr<const Lesson> example(const std::string& name) {
    std::ifstream in(std::string(KES_EXAMPLES_DIR) + "/lessons/" + name);
    std::stringstream text;
    text << in.rdbuf();
    auto lesson = std::make_shared<Lesson>();
    LessonFileError error;
    // ASSERT cannot be used in a function that returns a value, so a bad file is recorded as a
    // failure and the lesson is returned all the same.
    EXPECT_TRUE(readLessonFile(text.str(), *lesson, error)) << name << ": " << error.reason;
    return lesson;
}

// Grades the lesson flown by a pilot with these --off excursions, four snapshots a second from
// `startS` seconds after connecting (the operator starting the lesson then).
void fly(const std::shared_ptr<const Lesson>& lesson, const std::vector<pilot::LessonOff>& offs,
         double startS, LessonGrader& grader) {
    pilot::FlightOptions options;
    options.lesson.lesson = lesson;
    options.lesson.offs = offs;
    const pilot::Aircraft aircraft(options);
    grader.start(*lesson);
    LessonSample sample;
    // The 1200 simulated seconds, at most 4800 samples, keep a lesson that never ends from hanging
    // the test. A step of 0.25 is exact in binary, so the whole-second starts used here gather no
    // rounding error.
    for (double t = startS; t < startS + 1200 && grader.running(); t += 0.25) {
        const auto body = pilot::encodeNavi(aircraft.at(t));
        // The sample's time is in whole milliseconds on the aircraft's clock: t = 5.25 gives 5250,
        // and a lesson started late does not begin at 0.
        lessonSampleOfNavi(body.data(), static_cast<std::uint32_t>(t * 1000), sample);
        grader.take(sample);
    }
}

TEST(PilotLesson, ExampleLessonsFlownPassEveryStep) {
    for (const char* name : {"steep-turns.txt", "check-ride.txt"}) {
        // The second start finds the aircraft already 12 s into its flight, so a pass must not
        // depend on starting at time zero.
        for (double startS : {0.0, 12.0}) {
            LessonGrader grader;
            fly(example(name), {}, startS, grader);
            // The expected count comes from the grader: the three steps of steep-turns.txt must
            // read "passed 3/3".
            EXPECT_EQ(lessonGradeText(grader), "passed " + std::to_string(grader.stepCount()) +
                                                   "/" + std::to_string(grader.stepCount()))
                << name << " from " << startS << " s";
        }
    }
}

TEST(PilotLesson, AStepFlownOffFailsOnItsParameterAlone) {
    using P = LessonParameter;
    const struct {
        const char* lesson;
        int step;
        P parameter;
    } cases[] = {
        {"steep-turns.txt", 1, P::altitude}, {"steep-turns.txt", 1, P::heading},
        {"steep-turns.txt", 1, P::speed},    {"steep-turns.txt", 2, P::altitude},
        {"steep-turns.txt", 2, P::bank},     {"steep-turns.txt", 3, P::speed},
        {"steep-turns.txt", 3, P::rollOut},  {"check-ride.txt", 2, P::speed},
        {"check-ride.txt", 2, P::stall},     {"check-ride.txt", 3, P::speed},
        {"check-ride.txt", 3, P::levelOff},  {"check-ride.txt", 4, P::sink},
        {"check-ride.txt", 4, P::bank},      {"check-ride.txt", 5, P::sink},
        {"check-ride.txt", 5, P::g},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.lesson) + " step " + std::to_string(c.step) + " " +
                                 kParameterNames[static_cast<int>(c.parameter)];
        LessonGrader grader;
        // Only one excursion is flown, so a second failed step or parameter means that it spilled
        // over.
        fly(example(c.lesson), {{c.step, 0, c.parameter}}, 5, grader);
        // A flight cut off by the time limit in fly() stops here, before unfinished grades are
        // compared.
        ASSERT_TRUE(grader.finished()) << name;
        for (int k = 0; k < grader.stepCount(); ++k) {
            const StepGrade& g = grader.grade(k);
            // Steps count from 1 and grades from 0: for step 2, grade(1) must fail and the others
            // must pass.
            EXPECT_EQ(g.outcome, k + 1 == c.step ? StepOutcome::fail : StepOutcome::pass)
                << name << ": step " << k + 1;
            // The check works both ways: the parameter flown off must be marked failed, and the
            // rest of the step's parameters must not.
            for (int p = 0; p < g.count; ++p)
                EXPECT_EQ(g.parameters[p].failed,
                          k + 1 == c.step && g.parameters[p].parameter == c.parameter)
                    << name << ": step " << k + 1 << " "
                    << kParameterNames[static_cast<int>(g.parameters[p].parameter)];
        }
    }
}

TEST(PilotLesson, CommandLineTakesTheLessonAndItsExcursions) {
    const std::string file = std::string(KES_EXAMPLES_DIR) + "/lessons/steep-turns.txt";
    // In 2@3:altitude the step comes first and the pilot second, both from 1, so index 2 below
    // carries the excursion and index 1 has none.
    auto c = pilot::parseArgs({"--pilots", "5", "--lesson", file, "--off", "2@3:altitude"}, 23);
    ASSERT_EQ(c.error, "");
    // Fatal because the next line dereferences the lesson.
    ASSERT_NE(c.pilot.flight.lesson.lesson, nullptr);
    EXPECT_EQ(c.pilot.flight.lesson.lesson->steps.size(), 3u);
    EXPECT_EQ(pilot::pilotNumber(c.pilot, 2, 5).flight.lesson.offs.size(), 1u);
    EXPECT_EQ(pilot::pilotNumber(c.pilot, 1, 5).flight.lesson.offs.size(), 0u);

    // Errors are compared whole, so rewording a message breaks this table. 1@2:speed is refused
    // because there is one pilot when --pilots is not given.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } bad[] = {
        {{"--off", "2:altitude"}, "--off 2:altitude needs --lesson"},
        {{"--lesson", file, "--off", "4:altitude"},
         "bad value for --off: 4:altitude (the lesson has 3 steps)"},
        {{"--lesson", file, "--off", "1:bank"},
         "bad value for --off: 1:bank (step 1 (hold) cannot be flown off in bank)"},
        {{"--lesson", file, "--off", "1@2:speed"},
         "bad value for --off: 1@2:speed (there is no pilot 2 with --pilots 1)"},
        {{"--lesson", file, "--off", "0:speed"},
         "bad value for --off: 0:speed (STEP is a step number from 1)"},
        {{"--lesson", file, "--off", "1:sped"},
         "bad value for --off: 1:sped (PARAMETER is one of altitude, heading, speed, bank, sink, "
         "g, roll-out, level-off, stall)"},
        {{"--lesson", "/nonexistent/lesson.txt"},
         "bad value for --lesson: cannot read /nonexistent/lesson.txt"},
    };
    for (const auto& b : bad) EXPECT_EQ(pilot::parseArgs(b.args, 23).error, b.error);
}

}  // namespace
