// A Board window in memory: its columns, its cells and alerted rows, every cell set counted, and
// what it asked of the main window (the users list row, the User Manager button, front, close)
// and the dialogs it opened.
#pragma once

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
    WindowHandle openDialog(int resourceId, DialogLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        return fakeOpenDialog(opened, 0xB00, resourceId, logic, kindHandle);
    }
    bool runModalDialog(int resourceId, DialogLogic* logic) override {
        return fakeRunModalDialog(opened, 0xB00, resourceId, logic);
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
    int usersListRow = -1;
    int userManagerPresses = 0;
    std::vector<WindowHandle> front;
    std::vector<WindowHandle> closedWindows;
    std::vector<FakeOpened> opened;  // the dialogs it opened
    bool closed = false;

  private:
    BoardLogic& logic_;
};
