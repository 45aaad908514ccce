// The score sheets of a lesson: per pilot a text for people and a CSV (RFC 4180), each step's
// lines written as the step ends, and the class summary, a CSV row a pilot as its lesson ends.
#pragma once

#include <cstdint>
#include <string>

#include "base/log_stream.h"
#include "lessons/lesson_grader.h"

// When the lesson was started, local time.
struct SheetStamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

struct SheetHeader {
    const char* lessonFile = "";  // the lesson file's name, without its folder
    const char* callsign = "";
    SheetStamp stamp;
};

// "Lesson-<file name>-<yyyymmdd-hhmm>", the file name without its ".txt": the sheets' name
// without their extension, and the class summary's.
std::string lessonSheetName(const std::string& lessonFile, const SheetStamp& stamp);

// The sheets' first lines: the text's heading, the CSV's header row.
void writeSheetHeader(LogStream& text, LogStream& csv, const Lesson& lesson,
                      const SheetHeader& header);
// The lines of one step that ended (or was left ungraded).
void writeSheetStep(LogStream& text, LogStream& csv, const LessonGrader& grader, int step);
// The text's last line, once every step has its result.
void writeSheetResult(LogStream& text, const LessonGrader& grader);

// The class summary's header row, and one pilot's row once its lesson is over.
void writeClassHeader(LogStream& csv);
void writeClassRow(LogStream& csv, const char* callsign, const LessonGrader& grader);

// The steps that passed, failed and were left ungraded.
struct StepCounts {
    int passed = 0, failed = 0, ungraded = 0;
};
StepCounts countSteps(const LessonGrader& grader);

// The Board's texts: "3/5 steep-turn", and "ok", "off: altitude +140 ft 4 s", "failed 2/5",
// "passed 5/5" (cut to the cell's 31 characters).
std::string lessonStepText(const LessonGrader& grader);
std::string lessonGradeText(const LessonGrader& grader);
// Whether the row shows the alert colour: a parameter outside now, or a failed step.
bool lessonFailing(const LessonGrader& grader);

// After the lesson was stopped in step `stoppedStep` (-1 when it was over): the lines of that
// step and of every later one, all ungraded, and the text's result line.
void writeSheetEnd(LogStream& text, LogStream& csv, const LessonGrader& grader, int stoppedStep);
