// The Board's lesson buttons: "Lesson..." starts a lesson file chosen in the Lessons folder for the
// selected user, or every admitted user when none is selected; "Stop lesson" ends it likewise.
#pragma once

#include <cstdint>

#include "platform/board_port.h"

struct ServerState;

// Handles the command when it is one of the lesson buttons (true); `slot` and `serial` name the
// selected user (slot -1 for none).
bool onBoardLessonCommand(BoardPort& port, ServerState& state, int commandId, int slot,
                          std::uint32_t serial);
