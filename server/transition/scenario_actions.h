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

// Starts the preset the run names (a file of Presets\, or the Flight recorder's debrief preset)
// for the run's user, with Register's rules, as the Board's Record all does; a refusal is told
// with the user's call-sign. False when it is to be tried again (the sending cycle was busy).
bool startScenarioPreset(ServerState& state, const ScenarioRun& run);
