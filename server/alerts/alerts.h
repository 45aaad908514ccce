// The alerts a "navi" snapshot raises: judged against the limits on the connection thread, each
// start and end written as one line of the alerts log.
#pragma once

#include "shell/slots/alert_state.h"

struct UserSlot;

// The alerts' names as the log writes them, by AlertKind.
extern const char* const kAlertNames[kAlertCount];

// Which of the snapshot alerts (the first kSnapshotAlerts kinds) the body shows beyond `limits`, as
// AlertState bits, with each one's value (the one the log line gives) in values[kind]. Stall and
// sink count only while flying.
std::uint32_t alertsOf(const unsigned char* body, const AlertLimits& limits,
                       double (&values)[kSnapshotAlerts]);

// Judges a "navi" body of the slot's user once the board is ready: each alert that starts or
// ends writes one line to the board's log. Allocates nothing.
void evaluateAlerts(AlertBoard& board, UserSlot& slot, const unsigned char* body);

// Turns one of the alerts that carry no value (disconnected, an engine's) on or off, once the
// board is ready; a change writes its line. The connection thread.
void setAlert(AlertBoard& board, UserSlot& slot, AlertKind kind, bool on);

// A "cont" value from the slot's user: an engine acknowledged as failed (codes 100 to 107) starts
// that engine's alert; reactivated (112 to 123) or having no such engine (128 to 131) ends it.
// Other codes change nothing.
void noteAcknowledgement(AlertBoard& board, UserSlot& slot, std::uint32_t ackCode);
