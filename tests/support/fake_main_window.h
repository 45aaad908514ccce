// The main window for native tests: a selected row, the dialogs it opened, the quit code.
#pragma once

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
    void quit(int exitCode) override { quitCode = exitCode; }

    int row = -1;
    int quitCode = -100;
    std::vector<FakeOpened> opened;
};
