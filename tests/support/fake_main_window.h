// The main window for native tests: a selected row, the dialogs, the Radar, the Board and the Graph
// it opened, the windows it brought to the front, the quit code.
#pragma once

#include <memory>
#include <vector>

#include "fake_dialog.h"
#include "shell/main_window.h"

class FakeMainWindow : public MainWindowPort {
  public:
    int selectedRow() const override { return row; }
    WindowHandle openDialog(int resourceId, DialogLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        return fakeOpenDialog(opened, 0x500, resourceId, logic, kindHandle);
    }
    bool runModalDialog(int resourceId, DialogLogic* logic) override {
        return fakeRunModalDialog(opened, 0x500, resourceId, logic);
    }
    WindowHandle openDialog(int resourceId, RadarLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        radars.emplace_back(logic);
        radarResourceId = resourceId;
        if (kindHandle != nullptr) kindHandle->store(0x900);
        return 0x900;
    }
    WindowHandle openDialog(int resourceId, BoardLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        boards.emplace_back(logic);
        boardResourceId = resourceId;
        if (kindHandle != nullptr) kindHandle->store(0xA00);
        return 0xA00;
    }
    WindowHandle openDialog(int resourceId, GraphLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        graphs.emplace_back(logic);
        graphResourceId = resourceId;
        if (kindHandle != nullptr) kindHandle->store(0xB00);
        return 0xB00;
    }
    void bringToFront(WindowHandle window) override { broughtToFront.push_back(window); }
    void quit(int exitCode) override { quitCode = exitCode; }

    int row = -1;
    int quitCode = -100;
    std::vector<FakeOpened> opened;
    std::vector<std::unique_ptr<RadarLogic>> radars;  // the Radar is a window of its own
    int radarResourceId = 0;
    std::vector<std::unique_ptr<BoardLogic>> boards;  // so is the Board
    int boardResourceId = 0;
    std::vector<std::unique_ptr<GraphLogic>> graphs;  // so is the Graph
    int graphResourceId = 0;
    std::vector<WindowHandle> broughtToFront;
};
