// The alerts a "navi" snapshot raises: judged against the limits on the connection thread, each
// start and end written as one line of the alerts log.
#pragma once

#include <string_view>

#include "shell/slots/alert_state.h"

struct UserSlot;

// The alerts' names as the log writes them, by AlertKind.
extern const char* const kAlertNames[kAlertCount];

// Which of the snapshot alerts (the first kSnapshotAlerts kinds) the body shows beyond `limits`, as
// AlertState bits, with each one's value (the one the log line gives) in values[kind]. Stall and
// sink count only while flying.
// With `clearlyInside`, also which of them are back inside their limit by its margin (for the
// alerts without a value, stall and overspeed, every one that is not beyond).
std::uint32_t alertsOf(const unsigned char* body, const AlertLimits& limits,
                       double (&values)[kSnapshotAlerts], std::uint32_t* clearlyInside = nullptr);

// The GUI thread: makes `limits` the ones snapshots are judged by, from the connection thread's
// next snapshot on (the Alert limits dialog's OK).
void setAlertLimits(AlertBoard& board, const AlertLimits& limits);

// Judges a "navi" body of the slot's user once the board is ready, through the persistence rule
// of the limits' onset, clear and margins: each alert that starts or ends writes one line to the
// board's log. Takes limits set since the last snapshot first. Allocates nothing.
void evaluateAlerts(AlertBoard& board, UserSlot& slot, const unsigned char* body);

// The end line of every alert of the slot's user that is on, with `why` in place of a value
// ("quit", "server stopped"); the alerts are then off. Any thread; the user's record stays
// meanwhile.
void endAlertsOf(AlertBoard& board, UserSlot& slot, const char* why);

// Turns one of the alerts that carry no value (disconnected, an engine's) on or off, once the
// board is ready; a change writes its line. The connection thread.
void setAlert(AlertBoard& board, UserSlot& slot, AlertKind kind, bool on);

// One action of the user's scenario, started by a crossing: "... ALPHA   scenario   " and `what`
// (the scenario's line). The connection thread.
void writeScenarioLine(AlertBoard& board, const UserSlot& slot, std::string_view what);

// No data: the connection thread starts the alert for a user the poll thread has been asking
// for more than kNoDataMs without an answer, and ends it when data comes or when the user has not
// been asked for kStillAskedMs (the Radar asks once a second, a view four times): a user nobody
// asks sends nothing, and is not alerted for it.
constexpr std::int32_t kNoDataMs = 5000;
constexpr std::int32_t kStillAskedMs = 2500;
// The clock of these times: the monotonic milliseconds kept to 32 bits, never 0.
std::uint32_t alertClockMs();
// The poll thread, before it sends a request to the user.
void noteAsked(UserSlot& slot, std::uint32_t nowMs);
// The connection thread, whenever bytes come from the user.
void noteData(UserSlot& slot);
// The connection thread, for a connected user, about once a second.
void judgeSilence(AlertBoard& board, UserSlot& slot, std::uint32_t nowMs);

// A "cont" value from the slot's user: an engine acknowledged as failed (codes 100 to 107) starts
// that engine's alert; reactivated (112 to 123) or having no such engine (128 to 131) ends it.
// Other codes change nothing.
void noteAcknowledgement(AlertBoard& board, UserSlot& slot, std::uint32_t ackCode);
