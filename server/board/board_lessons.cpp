// The lesson buttons of the Board: the lesson file chosen and read, the lesson started or stopped.
#include "board/board_lessons.h"

#include <cstdio>
#include <string>

#include "base/display_text.h"
#include "lessons/lesson_examples.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_runs.h"
#include "platform/files.h"
#include "resource.h"
#include "shell/slots/server_state.h"

namespace {

// Turns the Board's two lesson buttons into calls on the lesson runs. Starting asks for a file,
// reads it within a size limit, parses it and starts it for the slot and serial given; a file that
// cannot be read or used ends the path with a message box, before any lesson is started. Stopping
// goes straight to the runs.
constexpr int kLessonPathSize = 260;
// A lesson file is a few lines; anything far larger is not one.
constexpr std::size_t kMaxLessonBytes = 65536;

// Cuts after the last slash of either kind: "Lessons/a.txt" gives "a.txt", and a bare name comes
// back whole.
std::string fileNameOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void startChosenLesson(BoardPort& port, ServerState& state, int slot, std::uint32_t serial) {
    // The dialog opens on the Lessons folder, showing its lessons.
    char path[kLessonPathSize] = {};
    std::snprintf(path, sizeof path, "%s%c*.txt", lessonsFolder(state.serverDir).c_str(),
                  files::pathSeparator());
    // The dialog answers in the buffer that carried the pattern in, so a copy is needed to tell an
    // untouched pattern from a chosen file.
    const std::string folder = path;
    port.openFileDialog(path, sizeof path);
    if (path[0] == '\0' || folder == path) return;  // cancelled
    const std::string file = fileNameOf(path);
    std::string text;
    if (files::readWholeFile(path, kMaxLessonBytes, text) != files::FileRead::Read) {
        port.messageBox(("Cannot read the lesson " + file).c_str(), "Error", MessageIcon::Error);
        return;
    }
    Lesson lesson;
    LessonFileError error;
    if (!readLessonFile(text, lesson, error)) {
        std::string message = "The lesson " + file + " cannot be used: ";
        // Without a positive line number the message gives the reason alone.
        if (error.line > 0) message += "line " + formatNumber("%d", error.line) + ": ";
        port.messageBox((message + error.reason).c_str(), "Error", MessageIcon::Error);
        return;
    }
    const LessonStart started = startLesson(state, lesson, file, lessonStampNow(), slot, serial);
    // Nobody started is tested first, so the warning below can truthfully say that the lesson
    // runs.
    if (started.started == 0) {
        port.messageBox("No admitted user to start the lesson for", "Info",
                        MessageIcon::Information);
    } else if (!started.unwritable.empty()) {
        port.messageBox(
            ("The lesson runs, but " + started.unwritable + " cannot be written").c_str(),
            "Warning", MessageIcon::Warning);
    }
}

}  // namespace

bool onBoardLessonCommand(BoardPort& port, ServerState& state, int commandId, int slot,
                          std::uint32_t serial) {
    if (commandId == IDC_BOARD_LESSON) {
        startChosenLesson(port, state, slot, serial);
        return true;
    }
    if (commandId == IDC_BOARD_STOP_LESSON) {
        stopLessons(state, slot, serial);
        return true;
    }
    return false;
}
