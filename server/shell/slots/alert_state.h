// The alerts: which of a user's alerts are on, the limits they are judged by, and the one log
// every start and end is written to.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/log_stream.h"
#include "base/persistence.h"
#include "base/spin_lock.h"
#include "base/utc_time.h"

// The alerts, in the order of their bits in AlertState::active: first those a "navi" snapshot
// raises, then the connection's and the engines' (one for each engine the client said failed).
enum AlertKind {
    kAlertStall,
    kAlertOverspeed,
    kAlertBank,
    kAlertG,
    kAlertSink,
    kAlertDisconnected,
    kAlertNoData,
    kAlertEngine1,
    kAlertEngine2,
    kAlertEngine3,
    kAlertEngine4,
    kAlertCount
};
constexpr int kSnapshotAlerts = kAlertSink + 1;

// One user's alerts: bit k set while alert k is on, written by the connection thread only; and
// what the no-data alert is judged by, on a clock of milliseconds kept to 32 bits (0: never).
struct AlertState {
    std::atomic<std::uint32_t> active{0};  // also read by the Radar
    // The snapshot alerts' persistence, the connection thread's alone.
    PersistenceState persistence[kSnapshotAlerts] = {};
    // When the poll thread last asked the user for data.
    std::atomic<std::uint32_t> askedMs{0};
    // When it first asked after the user's data last came: the poll thread sets it when it is 0,
    // the connection thread clears it whenever data comes.
    std::atomic<std::uint32_t> unansweredSinceMs{0};
};

// The limits, read from Alerts.txt at start-up (these defaults when it is missing or damaged) and
// set in the Alert limits dialog.
struct AlertLimits {
    double bankDeg = 60.0;  // bank beyond this, either side
    double gMin = -1.5;     // G below this or above gMax
    double gMax = 3.8;
    double sinkFtMin = 1500.0;    // sinking faster than this, in ft/min, ...
    double sinkBelowFt = 1000.0;  // ... lower than this above the ground
    // An alert starts once its condition has held for onsetS and ends once its value has been
    // back inside the limit by its margin for clearS (the persistence rule).
    double onsetS = 1.0;
    double clearS = 1.0;
    double bankMarginDeg = 2.0;
    double gMargin = 0.1;
    double sinkMarginFtMin = 100.0;
    // Every admitted user's snapshots are asked for once a second, whatever window is open.
    bool watchEveryUser = true;
};

// The UTC time a log line shows, to the millisecond.
using AlertTime = UtcTime;

// Process-wide: the limits, the log and its clock. Start-up sets the limits and opens the log,
// then raises `ready`; no snapshot is judged before that.
struct AlertBoard {
    AlertLimits limits;  // what snapshots are judged by: the connection thread's own copy
    // The limits last set, the GUI thread's (start-up, the Alert limits dialog): it alone writes
    // them, under `setLock`, and raises `limitsSet`; the connection thread takes them into
    // `limits`, under the lock, before it next judges a snapshot (setAlertLimits).
    AlertLimits setLimits;
    SpinLock setLock;
    std::atomic<std::int32_t> limitsSet{0};
    LogStream log;  // UserData/alerts.log
    // Tests give a fixed clock; null means the system's clock, in UTC.
    void (*clock)(AlertTime&) = nullptr;
    // Tests give their own; null means alertClockMs, the monotonic clock of the persistence.
    std::uint32_t (*monotonicMs)() = nullptr;
    std::atomic<std::int32_t> ready{0};
    std::uint32_t silenceJudgedMs = 0;  // when the connection thread last judged the no-data alert
};
