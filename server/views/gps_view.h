// The GPS view (dialog 102): the selected user's "gpsd" snapshot.
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;

// The User Manager's "GPS": opens the view unless it is open.
void openGpsView(DialogOwner& owner, ServerState& state);
