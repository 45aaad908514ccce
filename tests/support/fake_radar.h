// A Radar window in memory: counts redraws, keeps the timer period and stands for the main
// window's users list selection.
#pragma once

#include "platform/radar_port.h"

class FakeRadarWindow : public RadarPort {
  public:
    // Runs the logic's onInit, as the host does when the window is created.
    FakeRadarWindow(RadarLogic& logic, int width, int height) : logic_(logic) {
        logic_.onInit(*this, width, height);
    }
    ~FakeRadarWindow() override { close(); }
    FakeRadarWindow(const FakeRadarWindow&) = delete;
    FakeRadarWindow& operator=(const FakeRadarWindow&) = delete;

    void redraw() override { ++redraws; }
    void startTimer(int periodMs) override { timerMs = periodMs; }
    int usersListSelection() const override { return row; }
    void selectUsersListRow(int r) override { row = r; }
    void close() override {
        if (closed) return;
        closed = true;
        logic_.onDestroy();
    }

    // A click: the button goes down and up at one spot.
    void click(int x, int y) {
        logic_.onMouseDown(*this, x, y);
        logic_.onMouseUp(*this, x, y);
    }

    int redraws = 0;
    int timerMs = 0;
    int row = -1;
    bool closed = false;

  private:
    RadarLogic& logic_;
};
