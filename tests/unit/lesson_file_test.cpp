// The lesson file's reader: a whole lesson with its defaults and tolerances, and a table of
// malformed files, each refused with its line and reason and nothing of it kept.
#include "lessons/lesson_file.h"

#include <gtest/gtest.h>

namespace {

TEST(LessonFile, ReadsStepsTargetsDefaultsAndTolerances) {
    // The text mixes what a reader has to cope with: a comment line, a blank line, a CRLF ending,
    // a comment after a step's values, and words left out so that defaults apply.
    const char* text =
        "# the first lesson\n"
        "lesson Steep turns  and holds\r\n"
        "grace 2.5\n"
        "\n"
        "step hold altitude 3000 heading 90 speed 100 time 30   # level\n"
        "step steep-turn side left bank 45\n"
        "step steep-turn side right altitude-tolerance 150 speed-above 5\n"
        "step slow-flight speed 60 time 20\n"
        "step climb to 4000 at 80\n"
        "step approach vref 65 sink-below 200\n"
        "step zones order 3 1 2\n"
        "step landing g-tolerance 1.5\n";
    Lesson lesson;
    LessonFileError error;
    ASSERT_TRUE(readLessonFile(text, lesson, error)) << error.line << ": " << error.reason;
    // The two spaces inside the name are kept, while the carriage return before the newline is
    // dropped.
    EXPECT_EQ(lesson.name, "Steep turns  and holds");
    // Seconds become whole milliseconds: 2.5 gives 2500.
    EXPECT_EQ(lesson.graceMs, 2500u);
    // Asserted, not just expected, because the checks below index up to steps[7].
    ASSERT_EQ(lesson.steps.size(), 8u);

    const LessonStep& hold = lesson.steps[0];
    EXPECT_EQ(hold.manoeuvre, Manoeuvre::hold);
    EXPECT_EQ(hold.line, 5);
    EXPECT_DOUBLE_EQ(hold.altitudeFt, 3000);
    EXPECT_DOUBLE_EQ(hold.headingDeg, 90);
    EXPECT_DOUBLE_EQ(hold.speedKt, 100);
    EXPECT_DOUBLE_EQ(hold.timeS, 30);
    // The step gives four values, but only three parameters are graded.
    ASSERT_EQ(hold.gradedCount, 3);
    // The step has no tolerance word, so this is the default. The array is indexed by the
    // parameter's enum value, not by its place among the graded ones.
    EXPECT_DOUBLE_EQ(hold.tolerance[static_cast<int>(LessonParameter::altitude)].above, 100);

    const LessonStep& right = lesson.steps[2];
    EXPECT_EQ(right.side, TurnSide::right);
    EXPECT_DOUBLE_EQ(right.bankDeg, 45);  // the default
    // A "-tolerance" word sets both sides at once, so 150 shows up above and below.
    const Tolerance alt = right.tolerance[static_cast<int>(LessonParameter::altitude)];
    EXPECT_DOUBLE_EQ(alt.above, 150);
    EXPECT_DOUBLE_EQ(alt.below, 150);
    // A "-above" word changes one side only: above becomes 5 and below keeps its default of 10.
    const Tolerance speed = right.tolerance[static_cast<int>(LessonParameter::speed)];
    EXPECT_DOUBLE_EQ(speed.above, 5);
    EXPECT_DOUBLE_EQ(speed.below, 10);

    // Defaults need not be symmetric: slow flight at 60 allows 10 above the target and nothing
    // below it.
    const Tolerance slow = lesson.steps[3].tolerance[static_cast<int>(LessonParameter::speed)];
    EXPECT_DOUBLE_EQ(slow.above, 10);
    EXPECT_DOUBLE_EQ(slow.below, 0);

    // The mirror case: "sink-below 200" sets the lower side and leaves the default 1000 above.
    const Tolerance sink = lesson.steps[5].tolerance[static_cast<int>(LessonParameter::sink)];
    EXPECT_DOUBLE_EQ(sink.above, 1000);
    EXPECT_DOUBLE_EQ(sink.below, 200);
    // Each number drops by one and the listed order is kept, not sorted: 3 1 2 becomes 2 0 1.
    EXPECT_EQ(lesson.steps[6].zones, (std::vector<int>{2, 0, 1}));  // as crossings number them
    const Tolerance g = lesson.steps[7].tolerance[static_cast<int>(LessonParameter::g)];
    EXPECT_DOUBLE_EQ(g.above, 1.5);
}

TEST(LessonFile, RefusesMalformedFilesWithTheLineAndReason) {
    // Several rows sit just past a limit, such as grace 61 or zones 0 and 129. A one-sided
    // tolerance followed by the two-sided word counts as a repeat, since both set the same side.
    const struct {
        const char* text;
        // Counted from 1; 0 when the fault belongs to the whole file, as with a missing step.
        int line;
        // Compared in full, so rewording a message in the reader means changing its row here.
        // Quoted words appear as typed, including a trailing comma as in "1,".
        const char* reason;
    } cases[] = {
        {"", 0, "the lesson has no step"},
        {"lesson Empty\n# nothing\n", 0, "the lesson has no step"},
        {"lesson A\nlesson B\nstep landing\n", 2, "lesson named twice"},
        {"lesson\nstep landing\n", 1, "lesson needs a name"},
        {"grace 2\ngrace 3\nstep landing\n", 2, "grace given twice"},
        {"grace -1\nstep landing\n", 1, "grace is a number of seconds from 0 to 60"},
        {"grace 2s\nstep landing\n", 1, "grace is a number of seconds from 0 to 60"},
        {"grace 61\nstep landing\n", 1, "grace is a number of seconds from 0 to 60"},
        {"lesson A\nstep\n", 2, "step needs a manoeuvre"},
        {"stpe hold\n", 1, "unknown statement \"stpe\""},
        {"step spin\n", 1, "unknown manoeuvre \"spin\""},
        {"step hold altitude 3000 heading 90 speed 100\n", 1, "hold needs time"},
        {"step landing\nstep hold heading 90 speed 100 time 30\n", 2, "hold needs altitude"},
        {"step hold altitude 3000 heading 90 speed 100 time\n", 1, "\"time\" needs a value"},
        {"step hold altitude 3,000 heading 90 speed 100 time 30\n", 1,
         "\"altitude\" needs a number, not \"3,000\""},
        {"step hold altitude 1e3 heading 90 speed 100 time 30\n", 1,
         "\"altitude\" needs a number, not \"1e3\""},
        {"step hold altitude 3000 altitude 3100 heading 90 speed 100 time 30\n", 1,
         "\"altitude\" given twice"},
        {"step hold altitude 3000 heading 400 speed 100 time 30\n", 1, "heading is 0 to 360"},
        {"step hold altitude 3000 heading 90 speed 0 time 30\n", 1,
         "\"speed\" is a speed above 0 kt"},
        {"step hold altitude 3000 heading 90 speed 100 time 0\n", 1,
         "time is a number of seconds above 0"},
        {"step hold altitude 3000 heading 90 speed 100 time 30 bank 45\n", 1,
         "unknown word \"bank\" for hold"},
        {"step hold altitude 3000 heading 90 speed 100 time 30 bank-tolerance 5\n", 1,
         "hold does not grade bank"},
        {"step steep-turn altitude-tolerance -5\n", 1,
         "\"altitude-tolerance\" needs a number of 0 or more, not \"-5\""},
        {"step steep-turn altitude-tolerance 50 altitude-tolerance 60\n", 1,
         "\"altitude-tolerance\" given twice"},
        {"step steep-turn altitude-above 50 altitude-tolerance 60\n", 1,
         "\"altitude-tolerance\" given twice"},
        {"step steep-turn side up\n", 1, "side is left or right, not \"up\""},
        {"step steep-turn bank 20\n", 1, "bank is above 30 and below 90"},
        {"step climb to 4000\n", 1, "climb needs at"},
        {"step approach\n", 1, "approach needs vref"},
        {"step zones\n", 1, "zones needs the zones to cross"},
        {"step zones 1 2 1\n", 1, "zone 1 listed twice"},
        {"step zones 1 129\n", 1, "a zone is a number from 1 to 128, not \"129\""},
        {"step zones 0 1\n", 1, "a zone is a number from 1 to 128, not \"0\""},
        {"step zones 1, 2\n", 1, "a zone is a number from 1 to 128, not \"1,\""},
    };
    // A fresh lesson and error for each row keep one case from affecting the next, and the text is
    // printed on failure to tell which row it was.
    for (const auto& c : cases) {
        Lesson lesson;
        // A name set beforehand exposes a reader that writes into the caller's lesson before the
        // whole file is accepted, as "lesson A" followed by "lesson B" would.
        lesson.name = "untouched";
        LessonFileError error;
        EXPECT_FALSE(readLessonFile(c.text, lesson, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.reason, c.reason) << c.text;
        EXPECT_EQ(lesson.name, "untouched") << c.text;
        // Matters most where a good step precedes the bad one, as in the row whose landing step is
        // followed by a hold without altitude.
        EXPECT_TRUE(lesson.steps.empty()) << c.text;
    }
}

TEST(LessonFile, NulByteIsRefused) {
    // The length is given because construction from a plain literal would stop at the NUL. The
    // bytes are 9 + 13 for the first two lines, then 4 + 1 + 8 for the third, 35 in all.
    const std::string text("lesson A\nstep landing\nstep\0landing\n", 35);
    Lesson lesson;
    LessonFileError error;
    EXPECT_FALSE(readLessonFile(text, lesson, error));
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(error.reason, "not a text line");
    EXPECT_TRUE(lesson.steps.empty());
}

}  // namespace
