// A Board window in memory: its columns, its cells and alerted rows, every cell set counted, the
// list's selection, focus and scroll as a list view keeps them, what it asked of the main window
// (the users list row, the User Manager button, front, close) and the dialogs it opened.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "fake_dialog.h"
#include "platform/board_port.h"

class FakeBoardWindow : public BoardPort {
  public:
    // Runs the logic's onInit, as the host does when the window is created.
    explicit FakeBoardWindow(BoardLogic& logic) : logic_(logic) { logic_.onInit(*this); }
    ~FakeBoardWindow() override { close(); }
    FakeBoardWindow(const FakeBoardWindow&) = delete;
    FakeBoardWindow& operator=(const FakeBoardWindow&) = delete;

    void addColumn(int, const char* heading, const char*, bool) override {
        headings.push_back(heading);
    }
    void setRowCount(int count) override {
        cells.resize(static_cast<std::size_t>(count), std::vector<std::string>(headings.size()));
        alerts.resize(static_cast<std::size_t>(count), false);
        // The list lets go of rows that are no more.
        if (selectedRow >= count) selectedRow = -1;
        if (focusedRow >= count) focusedRow = -1;
    }
    void setCellText(int row, int column, const char* text) override {
        cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = text;
        ++cellsSet;
    }
    void setRowAlert(int row, bool alert) override {
        alerts.at(static_cast<std::size_t>(row)) = alert;
    }
    void holdRedraw(bool hold) override {
        if (hold) ++holds;
        held = hold;
    }
    bool rowInView(int row) override { return row >= topRow && row < topRow + rowsInView; }
    void selectRow(int row, bool scrollIntoView) override {
        ++selectionsSet;
        selectedRow = row;
        focusedRow = row;
        if (!scrollIntoView || row < 0 || rowInView(row)) return;
        topRow = row < topRow ? row : row - rowsInView + 1;
    }
    void startTimer(int periodMs) override { timerMs = periodMs; }
    void selectUsersListRow(int row) override { usersListRow = row; }
    void pressUserManager() override { ++userManagerPresses; }
    void bringToFront(WindowHandle window) override { front.push_back(window); }
    void closeWindow(WindowHandle window) override { closedWindows.push_back(window); }
    void close() override {
        if (closed) return;
        closed = true;
        logic_.onDestroy();
    }
    void messageBox(const char* text, const char* caption, MessageIcon icon) override {
        boxes.push_back({text, caption != nullptr ? caption : "", icon});
    }
    // Answers with fileChoice ("Open"), or leaves the path as it was when fileChoice is empty
    // ("Cancel").
    void openFileDialog(char* path, int size) override {
        fileDialogPaths.emplace_back(path);
        fileDialogOpenedOn = path;
        if (fileChoice.empty() || static_cast<int>(fileChoice.size()) >= size) return;
        fileChoice.copy(path, fileChoice.size());
        path[fileChoice.size()] = '\0';
    }
    WindowHandle openDialog(int resourceId, DialogLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        return fakeOpenDialog(opened, 0xB00, resourceId, logic, kindHandle);
    }
    bool runModalDialog(int resourceId, DialogLogic* logic) override {
        return fakeRunModalDialog(opened, 0xB00, resourceId, logic);
    }

    std::vector<FakeDialog::Box> boxes;
    std::string fileChoice;
    std::vector<std::string> fileDialogPaths;

    // The operator's click on a row (-1: below the rows): the list selects it and tells the logic.
    void click(int row) {
        selectedRow = row;
        if (row >= 0) focusedRow = row;
        logic_.onSelectionChange(row);
    }
    // The call-sign of the selected row, "" for none.
    std::string selectedCallsign() const {
        return selectedRow < 0 ? "" : cells.at(static_cast<std::size_t>(selectedRow)).at(0);
    }

    // The texts of one column, top to bottom.
    std::vector<std::string> column(int c) const {
        std::vector<std::string> texts;
        for (const auto& row : cells) texts.push_back(row.at(static_cast<std::size_t>(c)));
        return texts;
    }

    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> cells;
    std::vector<bool> alerts;
    int cellsSet = 0;
    int holds = 0;  // refreshes drawn in one piece
    bool held = false;
    int timerMs = 0;
    int selectedRow = -1;
    int focusedRow = -1;
    int topRow = 0;         // the first row in view
    int rowsInView = 100;   // how many rows the list shows
    int selectionsSet = 0;  // calls of selectRow
    int usersListRow = -1;
    int userManagerPresses = 0;
    std::vector<WindowHandle> front;
    std::vector<WindowHandle> closedWindows;
    std::vector<FakeOpened> opened;  // the dialogs it opened
    std::string fileDialogOpenedOn;  // where the open-file dialog last opened
    bool closed = false;

  private:
    BoardLogic& logic_;
};
