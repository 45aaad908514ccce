// The Flight recorder's "Save preset...": a small modal dialog that takes a name and writes the
// list on screen as a new preset in the Presets folder.
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;

// Opens the dialog modal over the recorder window `owner` for the slot's list, with the delay
// and measure count the window's edits hold; returns once it is closed. An empty list is refused
// at once ("No variables to register are set"). OK with a name that is not a plain file name,
// or the name of a preset that exists, says so and the dialog stays; a preset that cannot be
// written says so too. Cancel writes nothing.
void openSavePreset(DialogPort& owner, ServerState& state, int slot);
