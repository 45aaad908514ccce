// The Radio view (dialog 105): the selected user's "radi" snapshot.
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;

// The User Manager's "Radio": opens the view unless it is open.
void openRadioView(DialogOwner& owner, ServerState& state);
