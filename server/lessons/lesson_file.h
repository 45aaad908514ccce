// Reading a lesson file: one statement a line ("lesson", "grace", "step"), "#" starting a
// comment. A file with any fault is refused whole, with the line and the reason.
#pragma once

#include <string>
#include <string_view>

#include "lessons/lesson.h"

struct LessonFileError {
    int line = 0;  // 0 when the fault is the file's as a whole (no step)
    std::string reason;
};

// Reads the text of a lesson file into `lesson`; false with the first fault in `error`, and
// `lesson` left as it was.
bool readLessonFile(std::string_view text, Lesson& lesson, LessonFileError& error);
