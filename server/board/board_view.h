// The Board window's logic: one row per admitted user, refreshed once a second, sorted by the
// column whose heading was clicked, the selection staying with its user as the rows move; a double
// click opens the row's User Manager.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board_rows.h"
#include "board/board_zones.h"
#include "platform/board_port.h"
#include "platform/threads.h"

struct ServerState;

constexpr int kBoardRefreshMs = 1000;  // the positions come once a second
// A refresh that changes at least this many cells holds the list's drawing until it is done, and
// its cells are drawn in one paint rather than a paint each.
constexpr int kBoardBatchCells = 32;

class BoardView : public BoardLogic {
  public:
    using Clock = std::int64_t (*)();
    explicit BoardView(ServerState& state, Clock clock = threads::monotonicMs);

    void onInit(BoardPort& port) override;
    bool onCommand(BoardPort& port, int commandId) override;
    void onTimer(BoardPort& port) override { refresh(port); }
    void onColumnClick(BoardPort& port, int column) override;
    void onDoubleClick(BoardPort& port, int row) override;
    void onSelectionChange(int row) override;
    void onDestroy() override;

    // Builds the rows anew and sets the cells whose text changed, and the rows whose alert
    // colour did; the selection moves to its user's new row, or goes with a user that left. A
    // refresh that changes nothing sets nothing.
    void refresh(BoardPort& port);

    const std::vector<BoardRow>& rows() const { return rows_; }
    int sortColumn() const { return sortColumn_; }
    bool descending() const { return descending_; }

  private:
    // How many cells the rows change, counted up to atMost (rows beyond the shown ones left out).
    int changedCells(int atMost) const;
    // The selected user's row in rows_, or -1 when no user is selected or it has left.
    int selectedUsersRow() const;

    struct Shown {
        char text[kBoardColumnCount][kBoardCellSize];
        bool alert;
    };

    ServerState& state_;
    Clock clock_;
    std::vector<BoardUser> users_;
    std::vector<BoardRow> rows_;
    std::vector<Shown> shown_;  // what the list shows, row by row
    int sortColumn_ = -1;       // slot order until a heading is clicked
    bool descending_ = false;
    // The user the operator selected (slot and serial, slot -1 for none), and the row the list
    // shows selected.
    int selectedUserSlot_ = -1;
    std::uint32_t selectedUserSerial_ = 0;
    int selectedRow_ = -1;
    char zonesPath_[kBoardZonesPathSize] = {};  // the file "Zones..." chose last
};

// The "File" menu's "Board": opens the Board, or brings the open one to the front.
void openBoard(BoardOwner& owner, ServerState& state);
