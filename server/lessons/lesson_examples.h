// The Lessons folder beside Vslot.dat, and the two example lessons written into it when the
// server makes it (its first start there).
#pragma once

#include <string>

// The examples, as examples/lessons holds them.
extern const char* const kExampleLessonNames[2];
extern const char* const kExampleLessonTexts[2];

// serverDir + "Lessons".
std::string lessonsFolder(const std::string& serverDir);

// Makes the Lessons folder when there is none and writes the examples into it; nothing is said
// when it cannot.
void writeExampleLessons(const std::string& serverDir);
