// The alerts a "navi" snapshot raises: judged against the limits on the connection thread, each
// start and end written as one line of the alerts log.
#pragma once

#include "shell/slots/alert_state.h"

struct UserSlot;

// The alerts' names as the log writes them, by AlertKind.
extern const char* const kAlertNames[kAlertCount];

// Which alerts the body shows beyond `limits`, as AlertState bits, with each one's value (the
// one the log line gives) in values[kind]. Stall and sink count only while flying.
std::uint32_t alertsOf(const unsigned char* body, const AlertLimits& limits,
                       double (&values)[kAlertCount]);

// Judges a "navi" body of the slot's user once the board is ready: each alert that starts or
// ends writes one line to the board's log. Allocates nothing.
void evaluateAlerts(AlertBoard& board, UserSlot& slot, const unsigned char* body);
