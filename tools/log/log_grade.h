// A lesson graded on a recorded flight: the samples read out of a flight log by its column file's
// names, the zones' crossings out of a transition log, and the same grader and sheets as the
// server's.
#pragma once

#include <string>
#include <vector>

#include "lessons/score_sheet.h"
#include "recorder/log_reader.h"

// One event of the recorded flight: a sample, or a crossing of a zone (zone >= 0).
struct RecordedEvent {
    LessonSample sample;
    int zone = -1;
};

// The flight log's samples with the values the lesson needs (SampleNeed bits); false with what is
// missing in `error` (a column named, or the column file) when the log lacks one.
bool lessonSamplesOfLog(const FlightLogContents& log, std::uint32_t needs,
                        std::vector<RecordedEvent>& events, std::string& error);

// The crossings of a transition log put among the samples by their System Time (each zone's
// values must hold it); false with the reason in `error`.
bool addCrossingsOfLog(const TransitionLogContents& log, std::vector<RecordedEvent>& events,
                       std::string& error);

// What every step of the lesson needs of the samples (SampleNeed bits).
std::uint32_t lessonNeeds(const Lesson& lesson);

// Grades the events with the lesson into the two sheets, opened, as the server writes them.
void gradeRecordedFlight(const Lesson& lesson, const std::vector<RecordedEvent>& events,
                         const SheetHeader& header, LogStream& text, LogStream& csv,
                         LessonGrader& grader);
