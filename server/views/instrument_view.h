// The instrument views' one dialog logic: a view of the selected user's latest snapshot of its
// kind, registered while open and refreshed on each WM_SNAPSHOT_READY.
#pragma once

#include "dialog/dialog_port.h"
#include "shell/slots/instrument_kinds.h"
#include "shell/slots/server_state.h"
#include "views/shown_texts.h"
#include "views/view_texts.h"

// What a view adds to its kind's data: its dialog, the User Manager's button that opens it, and
// the formatter of its snapshot.
struct InstrumentViewKind {
    SnapshotKind kind;
    int resourceId;
    int button;
    ViewTexts (*format)(const unsigned char* body);  // the texts of a body of the kind
};

class InstrumentView : public DialogLogic {
  public:
    InstrumentView(ServerState& state, const InstrumentViewKind& view)
        : state_(state), view_(view), kind_(instrumentKind(view.kind)) {}

    // Registers the window in the selected user's entry of the kind, where the intake finds it,
    // then raises the poll flag; closes at once when that user is gone.
    void onInit(DialogPort& port) override;
    // Close (8): the window goes. Other commands are left to the default handling.
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;
    // Sets the controls from the user's snapshot of the kind, those whose text changed.
    bool onSnapshotReady(DialogPort& port) override;
    // Lowers the poll flag; the host clears the registrations.
    void onDestroy() override;

  private:
    ServerState& state_;
    const InstrumentViewKind& view_;
    const InstrumentKind& kind_;
    int slot_ = -1;
    ShownTexts shown_;
};
