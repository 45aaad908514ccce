// Start-up of the alerts: their limits and their log.
#pragma once

struct ServerState;

// After the "UserData" folder exists: reads Alerts.txt from serverDir into the alert limits. A
// missing file gives the defaults, is made with them and the operator is told; a damaged one
// gives the defaults, stays as it is and the operator is told. Then opens UserData/alerts.log
// to append to and lets the connection thread judge snapshots from then on.
void startAlerts(ServerState& state);
