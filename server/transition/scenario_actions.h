// What a crossing starts: the actions of the user's scenario for that zone and face, written to
// alerts.log with the call-sign on the connection thread, and carried out (an engine order, a
// preset) on the GUI thread through the console's and the Flight recorder's code.
#pragma once

#include <vector>

#include "shell/slots/scenario.h"

struct ServerState;
struct UserSlot;

// The GUI thread, after an upload: the slot's scenario becomes its actions for zones below
// `first` and the file's `actions` (zones from 1) for the upload's zones, numbered from `first`.
void installScenario(UserSlot& slot, int first, const std::vector<ScenarioAction>& actions);

// The connection thread, for a crossing record of the slot's user: each action of the zone
// (and the face, or any face) is written to alerts.log; an alert is nothing more; an engine
// order or a preset is queued for the GUI thread, which is woken. Allocates nothing.
void runCrossingScenario(ServerState& state, int slot, int zone, int face);

// The GUI thread, whenever it is woken for notices: carries out the queued actions. An engine
// order waits for a busy sending cycle up to a second (the thread is woken again meanwhile),
// then, like a refusal, is said in a message box naming the user.
void runQueuedScenarioActions(ServerState& state);

// Starts the Flight recorder's preset called `preset` for the slot's user, as the Flight
// recorder's own preset buttons do; false when it did not start. Presets are the Flight
// recorder's (its "Debrief preset" and the preset files in Presets\): until they are in the
// server this starts nothing, and the scenario's line says so.
bool startScenarioPreset(ServerState& state, int slot, const char* preset);
