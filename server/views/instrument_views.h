// The four instrument views (Radio, Electrics, GPS, Navigation): a row for each, and the opening
// of one from the User Manager.
#pragma once

#include "dialog/dialog_port.h"
#include "views/instrument_view.h"

// The row of the view of `kind`.
const InstrumentViewKind& instrumentView(SnapshotKind kind);

// The row of the view that the User Manager's button `commandId` opens, or nullptr.
const InstrumentViewKind* instrumentViewForButton(int commandId);

// Opens the view of `kind` under `owner` (the User Manager) unless that kind is open.
void openInstrumentView(DialogOwner& owner, ServerState& state, SnapshotKind kind);
