// The instrument views' one dialog logic: a view of the selected user's latest snapshot of its
// kind, registered while open and refreshed on each WM_SNAPSHOT_READY.
#pragma once

#include <atomic>
#include <cstdint>

#include "dialog/dialog_port.h"
#include "shell/slots/server_state.h"
#include "views/shown_texts.h"
#include "views/view_texts.h"

// What makes one view differ from the others.
struct InstrumentKind {
    int resourceId;
    WindowEntry entry;                                 // its place in the user's windows table
    std::atomic<std::int32_t> ViewFlags::*pollFlag;    // raised while the view exists
    std::atomic<WindowHandle> DialogHandles::*handle;  // the kind's one handle
    ViewTexts (*format)(const SnapshotAreas& areas);   // the texts of the user's latest snapshot
};

class InstrumentView : public DialogLogic {
  public:
    InstrumentView(ServerState& state, const InstrumentKind& kind) : state_(state), kind_(kind) {}

    // Registers the window in the selected user's entry of the kind, which also makes it the
    // kind's viewHandle, then raises the poll flag; closes at once when that user is gone.
    void onInit(DialogPort& port) override;
    // Close (8): the window goes. Other commands are left to the default handling.
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;
    // Sets the controls from the user's snapshot of the kind, those whose text changed.
    bool onSnapshotReady(DialogPort& port) override;
    // Lowers the poll flag; the host clears the registrations.
    void onDestroy() override;

  private:
    ServerState& state_;
    const InstrumentKind& kind_;
    int slot_ = -1;
    ShownTexts shown_;
};

// Opens the view of `kind` under `owner` (the User Manager) unless that kind is open.
void openInstrumentView(DialogOwner& owner, ServerState& state, const InstrumentKind& kind);
