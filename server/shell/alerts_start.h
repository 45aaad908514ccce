// Start-up of the alerts: their limits and their log.
#pragma once

struct ServerState;

// After the "UserData" folder exists: reads Alerts.txt from serverDir into the alert limits (the
// defaults, and a notice for the operator, when it is missing or damaged), opens
// UserData/alerts.log anew, and lets the connection thread judge snapshots from then on.
void startAlerts(ServerState& state);
