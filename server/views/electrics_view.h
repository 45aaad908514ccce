// The Electrics view (dialog 103): the selected user's "elec" snapshot.
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;

// The User Manager's "Electrics": opens the view unless it is open.
void openElectricsView(DialogOwner& owner, ServerState& state);
