// A Graph window in memory: its controls in a FakeDialog, the ticked rows of its lists, the timer,
// the save-file dialog's answer and the main window's users list selection. Unless told not to,
// it waits after each call for the logic's worker (which runs on a thread of its own, as in the
// program): while the logic's timer runs at kGraphPollMs the timer's turns are given, as the
// host gives them, until it is back at its own period.
#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "fake_dialog.h"
#include "graph/graph_view.h"
#include "platform/graph_port.h"

class FakeGraphWindow : public GraphPort {
  public:
    // Runs the logic's onInit, as the host does when the window is created.
    FakeGraphWindow(GraphLogic& logic, int width, int height, int panel = 200, int row = -1,
                    bool settles = true)
        : logic_(logic), controls_(noLogic_), panel_(panel), row_(row), settles_(settles) {
        logic_.onInit(*this, width, height);
        settle();
    }
    ~FakeGraphWindow() override { close(); }
    FakeGraphWindow(const FakeGraphWindow&) = delete;
    FakeGraphWindow& operator=(const FakeGraphWindow&) = delete;

    DialogPort& controls() override { return controls_; }
    void redraw() override { ++redraws; }
    void startTimer(int periodMs) override { timerMs = periodMs; }
    int panelWidth() const override { return panel_; }
    int usersListSelection() const override { return row_; }
    // The main window's users list selects another row (-1: none).
    void selectUsersRow(int row) { row_ = row; }
    bool listIsSelected(int id, int index) const override {
        auto it = ticked.find(id);
        return it != ticked.end() && it->second.count(index) != 0;
    }
    void listSetSelected(int id, int index, bool on) override {
        if (on)
            ticked[id].insert(index);
        else
            ticked[id].erase(index);
    }
    bool saveFileDialog(char* path, int size, const std::string& filter,
                        int& filterIndex) override {
        saveFilters.push_back(filter);
        savePaths.emplace_back(path);
        if (saveChoice.empty() || static_cast<int>(saveChoice.size()) >= size) return false;
        saveChoice.copy(path, saveChoice.size());
        path[saveChoice.size()] = '\0';
        filterIndex = saveType;
        return true;
    }
    void close() override {
        if (closed) return;
        closed = true;
        logic_.onDestroy();
    }

    // The operator's click on a row of a list that ticks several: the row flips, the list says so.
    void tick(int id, int row) {
        listSetSelected(id, row, !listIsSelected(id, row));
        logic_.onCommand(*this, id, kSelectionChanged);
        settle();
    }
    bool command(int id, int notifyCode = kClicked) {
        const bool handled = logic_.onCommand(*this, id, notifyCode);
        settle();
        return handled;
    }
    // One turn of the timer (the follow's, once a second in the program).
    void timer() {
        logic_.onTimer(*this);
        settle();
    }
    // settlesNow, unless the window was made not to settle.
    bool settle() { return !settles_ || settlesNow(); }
    // The timer's turns while the logic waits for its worker, for at most 30 s; false when it
    // still waits then.
    bool settlesNow() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (timerMs == kGraphPollMs && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            logic_.onTimer(*this);
        }
        return timerMs != kGraphPollMs;
    }

    FakeDialog& dialog() { return controls_; }

    int redraws = 0;
    int timerMs = 0;
    bool closed = false;
    std::map<int, std::set<int>> ticked;
    std::string saveChoice;  // "" answers "Cancel"
    int saveType = 1;
    std::vector<std::string> saveFilters, savePaths;

  private:
    struct NoLogic : DialogLogic {
        bool onCommand(DialogPort&, int, int) override { return false; }
    };
    GraphLogic& logic_;
    NoLogic noLogic_;
    FakeDialog controls_;
    int panel_;
    int row_;
    bool settles_;
};
