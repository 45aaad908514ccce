// The Navigation view (dialog 116): the selected user's "navi" snapshot.
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;

// The User Manager's "Navigation": opens the view unless it is open.
void openNavigationView(DialogOwner& owner, ServerState& state);
