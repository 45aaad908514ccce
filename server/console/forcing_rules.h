// What the forcings a client holds allow: the refusal of an order, and the note of a Force sent.
#pragma once

#include "console/engine_command.h"
#include "shell/slots/forcing_table.h"

// True when the order must be refused because a forcing of the same engine (fail, unfail) or of
// the same valve (open, close) is in execution. Unforce and starts are never refused.
bool forcingRefuses(const ForcingTable& table, const EngineOrder& order);

// Records a Force that went out completely; other orders leave the table as it is.
void noteForceSent(ForcingTable& table, const EngineOrder& order);
