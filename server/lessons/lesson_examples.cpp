// The example lessons and the Lessons folder.
#include "lessons/lesson_examples.h"

#include <cstring>

#include "platform/files.h"
#include "platform/output_file.h"

// Fills a newly made Lessons folder with two example lessons, held as parallel arrays: entry k of
// the names belongs to entry k of the texts. Making the folder is the condition for writing, so
// examples that a user has edited or deleted in an existing folder are not written again.
const char* const kExampleLessonNames[2] = {"steep-turns.txt", "check-ride.txt"};

// Lines end in CR LF; the lesson reader takes the CR as a blank.
const char* const kExampleLessonTexts[2] = {
    "# Steep turns: a level hold, then a turn each way at 45 degrees of bank.\r\n"
    "lesson Steep turns\r\n"
    "grace 2\r\n"
    "step hold altitude 3000 heading 90 speed 100 time 30\r\n"
    "step steep-turn side left bank 45\r\n"
    "step steep-turn side right bank 45\r\n",
    "# A short check ride: level, slow flight, a descent, the approach and the landing.\r\n"
    "lesson Check ride\r\n"
    "grace 2\r\n"
    "step hold altitude 3000 heading 90 speed 100 time 20\r\n"
    "step slow-flight speed 60 time 20\r\n"
    "step descend to 2000 at 90\r\n"
    "step approach vref 65\r\n"
    "step landing\r\n",
};

std::string lessonsFolder(const std::string& serverDir) {
    return serverDir + files::pathSeparator() + "Lessons";
}

void writeExampleLessons(const std::string& serverDir) {
    const std::string folder = lessonsFolder(serverDir);
    if (!files::createDirectory(folder)) return;  // there already, or it cannot be made
    for (int k = 0; k < 2; ++k) {
        const std::string path = folder + files::pathSeparator() + kExampleLessonNames[k];
        // A file that cannot be created is passed over, and the other one is still tried.
        if (auto file = createOutputFile(path.c_str()))
            file->write(kExampleLessonTexts[k], std::strlen(kExampleLessonTexts[k]));
    }
}
