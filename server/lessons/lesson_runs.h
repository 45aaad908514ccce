// The lessons flown on the server: started and stopped from the Board for one user or every
// admitted one, each user's run graded on the connection thread from its "navi" bodies and
// crossings, its score sheets written as each step ends and the class summary as each run ends.
#pragma once

#include <cstdint>
#include <string>

#include "lessons/lesson.h"
#include "lessons/score_sheet.h"
#include "shell/slots/slot_table.h"

struct ServerState;

// What a start did: how many users it started the lesson for, and the first sheet (or class
// summary) that could not be created ("" when every one was).
struct LessonStart {
    int started = 0;
    std::string unwritable;
};

// The GUI thread: starts the lesson at its step 1 for the admitted user in `slot` (while it holds
// the admission `serial`) or, with slot -1, for every admitted user; a lesson the user was flying
// ends first, its steps left ungraded. `lessonFile` is the file's name without its folder.
LessonStart startLesson(ServerState& state, const Lesson& lesson, const std::string& lessonFile,
                        const SheetStamp& stamp, int slot, std::uint32_t serial);

// The GUI thread: ends the lessons of the user in `slot` (with `serial`), or with slot -1 of every
// user, their steps left ungraded; returns how many were ended.
int stopLessons(ServerState& state, int slot, std::uint32_t serial);

// The connection thread: a "navi" body and a crossing of the user, for its lesson if it flies one.
void gradeLessonNavi(UserSlot& slot, const unsigned char* body, std::int64_t nowMs);
void gradeLessonCrossing(UserSlot& slot, int zone);

// The GUI thread, under the record lock: the Board's texts of the user's lesson.
void readLessonCells(UserSlot& slot, LessonCells& cells);

// The local time of a lesson's start.
SheetStamp lessonStampNow();
