// A gui port that does nothing and allocates nothing, for the allocation test, the fuzzer and the
// benchmarks.
#pragma once

#include "platform/gui_port.h"

class NullGui : public GuiPort {
  public:
    void refreshUserList() override {}
    void closeWindow(WindowHandle) override {}
    void snapshotReady(WindowHandle) override {}
    void slotNotify(WindowHandle, std::uintptr_t, std::intptr_t) override {}
    void recordingEnded(WindowHandle, int) override {}
    void messageBox(const char*, const char*, MessageIcon) override {}
    void wakeForNotices() override {}
};
