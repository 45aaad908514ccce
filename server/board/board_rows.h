// The Board's rows: what each admitted user's slot knows, taken out of the slot table, and the
// texts of the list's cells made from it, with the order a column's heading sorts them in.
#pragma once

#include <cstdint>
#include <vector>

#include "base/display_text.h"
#include "platform/board_port.h"
#include "shell/slots/lesson_slot.h"
#include "shell/slots/radar_track.h"

struct SlotTable;

// The Board's columns, left to right.
enum BoardColumn {
    kBoardCallsign,
    kBoardState,
    kBoardAltitude,
    kBoardHeight,
    kBoardAirspeed,
    kBoardHeading,
    kBoardVerticalSpeed,
    kBoardBank,
    kBoardG,
    kBoardOnGround,
    kBoardRecording,
    kBoardTransition,
    kBoardAge,
    kBoardAlert,
    kBoardStep,
    kBoardGrade,
    kBoardColumnCount
};

struct BoardColumnKind {
    const char* heading;
    const char* widest;  // the widest text the column should show whole
    bool byNumber;       // sorted by its number rather than its text
    bool rightAligned;   // a plain number
};
extern const BoardColumnKind kBoardColumns[kBoardColumnCount];

// One admitted user as the Board sees it, copied out of its slot.
struct BoardUser {
    int slot = -1;
    std::uint32_t serial = 0;
    int listRow = -1;
    char callsign[33] = {};
    bool connected = false;
    bool hasFix = false;  // a "navi" body has come
    RadarFix fix;
    NavFlight flight;
    bool recording = false;
    std::uint32_t recordedLines = 0;
    bool transitionActive = false;
    std::uint32_t crossings = 0;
    int zonesHeld = 0;
    std::uint32_t alerts = 0;  // AlertState bits
    LessonCells lesson;
};

// One row of the list: its cells' texts, the numbers its numeric columns sort by, and whether it
// is drawn in the alert colour.
struct BoardRow {
    int slot = -1;
    std::uint32_t serial = 0;
    bool alert = false;
    char text[kBoardColumnCount][kBoardCellSize] = {};
    double key[kBoardColumnCount] = {};
    std::uint32_t hasKey = 0;  // bit c: key[c] holds a number (a user without data has none)
};

// Every admitted user of the table, in slot order, read under the record lock.
void collectBoardUsers(SlotTable& table, std::vector<BoardUser>& users);

// The row of a user at nowMs (threads::monotonicMs), for the data's age.
void formatBoardRow(const BoardUser& user, std::int64_t nowMs, BoardRow& row);

// Sorts by the column: numbers by value, texts by their characters, the other way round when
// `descending`; rows without a number come after the rest either way, and rows that compare
// equal keep slot order. A column out of range leaves slot order.
void sortBoardRows(std::vector<BoardRow>& rows, int column, bool descending);
