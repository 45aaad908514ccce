// The Board window's logic: the rows from the slot table, the cells that changed, the sorting, the
// selection that follows its user and the double click that opens a user's User Manager.
#include "board/board_view.h"

#include <algorithm>
#include <cstring>

#include "alerts/alert_limits_dialog.h"
#include "board/board_lessons.h"
#include "board/board_record_all.h"
#include "board/board_zones.h"
#include "dialog/dialog_port.h"
#include "resource.h"
#include "shell/slots/server_state.h"

BoardView::BoardView(ServerState& state, Clock clock) : state_(state), clock_(clock) {}

void BoardView::onInit(BoardPort& port) {
    for (int c = 0; c < kBoardColumnCount; ++c)
        port.addColumn(c, kBoardColumns[c].heading, kBoardColumns[c].widest,
                       kBoardColumns[c].rightAligned);
    state_.views.boardOpen.store(kOn);
    refresh(port);
    port.startTimer(kBoardRefreshMs);
}

void BoardView::onDestroy() {
    state_.views.boardOpen.store(kOff);
}

bool BoardView::onCommand(BoardPort& port, int commandId) {
    if (commandId == IDC_BOARD_ALERT_LIMITS) {
        openAlertLimitsDialog(port, state_);  // modal: returns once it is closed
        return true;
    }
    if (commandId == IDC_BOARD_ZONES) {
        openBoardZones(port, state_, {selectedUserSlot_, selectedUserSerial_}, zonesPath_);
        return true;
    }
    if (onBoardLessonCommand(port, state_, commandId, selectedUserSlot_, selectedUserSerial_)) {
        refresh(port);  // the lesson's columns at once
        return true;
    }
    if (commandId == IDC_BOARD_RECORD_ALL || commandId == IDC_BOARD_STOP_ALL) {
        const BoardChoice choice{selectedUserSlot_, selectedUserSerial_};
        if (commandId == IDC_BOARD_RECORD_ALL)
            recordAll(port, state_, choice);
        else
            stopAll(port, state_, choice);
        refresh(port);  // the Recording column at once
        return true;
    }
    if (commandId != kCancelCommandId) return false;
    port.close();
    return true;
}

void BoardView::onColumnClick(BoardPort& port, int column) {
    if (column < 0 || column >= kBoardColumnCount) return;
    // The same heading again turns the order round.
    descending_ = column == sortColumn_ && !descending_;
    sortColumn_ = column;
    refresh(port);
}

void BoardView::refresh(BoardPort& port) {
    collectBoardUsers(state_.slots, users_);
    const std::int64_t now = clock_();
    rows_.resize(users_.size());
    for (std::size_t k = 0; k < users_.size(); ++k) formatBoardRow(users_[k], now, rows_[k]);
    sortBoardRows(rows_, sortColumn_, descending_);

    // The list's selection is a row number: it is moved only when its user's row moved.
    const int selected = selectedUsersRow();
    if (selected < 0) selectedUserSlot_ = -1;  // no user selected, or it left
    const bool moveSelection = selected != selectedRow_;
    // Asked before the row count changes, which may scroll the list.
    const bool selectionInView = moveSelection && selectedRow_ >= 0 && port.rowInView(selectedRow_);

    const std::size_t count = rows_.size();
    // Many changes are drawn in one paint of the list rather than a repaint of each cell.
    const bool batch = count != shown_.size() || changedCells(kBoardBatchCells) >= kBoardBatchCells;
    if (batch) port.holdRedraw(true);
    if (count != shown_.size()) {
        port.setRowCount(static_cast<int>(count));
        // New rows start empty and in the list's own colour, as the list made them.
        shown_.resize(count, Shown{{}, false});
    }
    // Before the cells: a scroll moves the rows already drawn, and the changed cells are then
    // drawn where they have gone.
    if (moveSelection) {
        port.selectRow(selected, selectionInView);
        selectedRow_ = selected;
    }
    for (std::size_t r = 0; r < count; ++r) {
        const BoardRow& row = rows_[r];
        Shown& shown = shown_[r];
        for (int c = 0; c < kBoardColumnCount; ++c) {
            if (std::strcmp(shown.text[c], row.text[c]) == 0) continue;
            port.setCellText(static_cast<int>(r), c, row.text[c]);
            std::memcpy(shown.text[c], row.text[c], kBoardCellSize);
        }
        if (shown.alert != row.alert) {
            port.setRowAlert(static_cast<int>(r), row.alert);
            shown.alert = row.alert;
        }
    }
    if (batch) port.holdRedraw(false);
}

int BoardView::changedCells(int atMost) const {
    int changed = 0;
    const std::size_t count = std::min(rows_.size(), shown_.size());
    for (std::size_t r = 0; r < count && changed < atMost; ++r)
        for (int c = 0; c < kBoardColumnCount; ++c)
            if (std::strcmp(shown_[r].text[c], rows_[r].text[c]) != 0) ++changed;
    return changed;
}

int BoardView::selectedUsersRow() const {
    if (selectedUserSlot_ < 0) return -1;
    auto same = [this](const BoardRow& row) {
        return row.slot == selectedUserSlot_ && row.serial == selectedUserSerial_;
    };
    // Most refreshes leave it where it was.
    if (selectedRow_ >= 0 && selectedRow_ < static_cast<int>(rows_.size()) &&
        same(rows_[static_cast<std::size_t>(selectedRow_)]))
        return selectedRow_;
    const auto at = std::find_if(rows_.begin(), rows_.end(), same);
    return at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin());
}

void BoardView::onSelectionChange(int row) {
    // rows_ is what the list shows, row for row.
    selectedRow_ = row;
    selectedUserSlot_ = -1;
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    selectedUserSlot_ = rows_[static_cast<std::size_t>(row)].slot;
    selectedUserSerial_ = rows_[static_cast<std::size_t>(row)].serial;
}

void BoardView::onDoubleClick(BoardPort& port, int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const BoardRow& picked = rows_[static_cast<std::size_t>(row)];
    SlotTable& table = state_.slots;
    int listRow = -1;
    {
        // The row's user may have left since the refresh: only the same user's row is selected.
        SpinGuard guard(table.recordLock);
        if (table.isAllocated(picked.slot) && table.slot(picked.slot).serial == picked.serial)
            listRow = table.slot(picked.slot).listRow.load();
    }
    if (listRow < 0) return;
    port.selectUsersListRow(listRow);
    // One User Manager at a time: the user's own comes to the front, another user's gives way.
    const WindowHandle manager = state_.dialogs.userManager.load();
    if (manager != 0) {
        if (table.selectedSlot.load() == picked.slot) {
            port.bringToFront(manager);
            return;
        }
        port.closeWindow(manager);
    }
    port.pressUserManager();
}

void openBoard(BoardOwner& owner, ServerState& state) {
    const WindowHandle open = state.dialogs.board.load();
    if (open != 0) {
        owner.bringToFront(open);
        return;
    }
    openOnce<BoardView>(owner, state.dialogs.board, IDD_BOARD, state);
}
