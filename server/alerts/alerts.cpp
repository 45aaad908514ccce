// alertsOf and evaluateAlerts, and the lines of the alerts log.
#include "alerts/alerts.h"

#include <cmath>

#include "base/fixed_text.h"
#include "base/little_endian.h"
#include "platform/threads.h"
#include "platform/utc_clock.h"
#include "shell/slots/slot_table.h"

// Turns snapshots, gaps in the data and engine acknowledgements into alerts that are on or off for
// a user, and logs each start and end. evaluateAlerts takes over newly set limits, has alertsOf
// measure the body against them, passes each result through persist and logs the changes together;
// setAlert switches the alerts that carry no value, and endAlertsOf ends whatever is on. What is
// on is kept as one bit per kind in slot.alerts.active, while the limits, the clocks and the log
// belong to the AlertBoard. The functions that write lines do nothing until board.ready is set.
const char* const kAlertNames[kAlertCount] = {
    "stall",   "overspeed", "bank",     "g",        "sink",     "disconnected",
    "no data", "engine 1",  "engine 2", "engine 3", "engine 4",
};

namespace {

// What each alert's value is measured in.
const char* const kUnits[kSnapshotAlerts] = {"kt", "kt", "deg", "g", "ft/min"};

constexpr double kFeetPerMetre = 1 / 0.3048;

void systemTime(AlertTime& t) {
    t = utcTimeOf(utc::nowMs());
}

// "2026-12-24T20:01:05.250Z   ALPHA   ", the time and call-sign every line starts with.
void writeHead(LogStream& out, const AlertTime& t, const char* callsign) {
    char time[kUtcTextSize];
    utcText(t, time);
    out.write(std::string_view(time, kUtcTextSize - 1));
    out.write("   ");
    // A control byte in a call-sign would break the line; it is written as '_'.
    char name[sizeof UserSlot::callsign];
    std::size_t n = 0;
    for (; callsign[n] != 0 && n < sizeof name; ++n) name[n] = printableCallsignChar(callsign[n]);
    out.write(std::string_view(name, n));
    out.write("   ");
}

// "2026-12-24T20:01:05.250Z   ALPHA   stall   start   47.50 kt", without its line end; an
// alert without a value ends after "start" or "end".
void writeFields(LogStream& out, const AlertTime& t, const char* callsign, int kind, bool start,
                 const double* value) {
    writeHead(out, t, callsign);
    out.write(kAlertNames[kind]);
    out.write(start ? "   start" : "   end");
    // Units exist only for the snapshot kinds, so a value may be passed only with one of those;
    // other kinds must come with null.
    if (value != nullptr) {
        out.write("   ");
        out.setNotation(LogStream::Notation::Fixed);
        out.setPrecision(2);
        out.writeReal(*value);
        out.write(" ");
        out.write(kUnits[kind]);
    }
}

// One line, written out at once.
void writeLine(AlertBoard& board, const AlertTime& t, const char* callsign, int kind, bool start,
               const double* value) {
    LogStream& out = board.log;
    // False means the stream was not taken, so endLine must not follow. After true it must, or the
    // stream stays locked.
    if (!out.beginLine()) return;
    writeFields(out, t, callsign, kind, start, value);
    out.endLine();
}

void now(AlertBoard& board, AlertTime& t) {
    (board.clock != nullptr ? board.clock : systemTime)(t);
}

// The lines of the snapshot's changed alerts, in one write. Kept out of evaluateAlerts, whose
// usual case (nothing changed) then stays short.
[[gnu::noinline]] void writeSnapshotLines(AlertBoard& board, const UserSlot& slot,
                                          std::uint32_t changed, std::uint32_t on,
                                          const double (&values)[kSnapshotAlerts]) {
    AlertTime t;  // one time for every line of the snapshot
    now(board, t);
    // The snapshot's lines go out in one write.
    LogStream& out = board.log;
    if (!out.beginLine()) return;
    bool first = true;
    for (int k = 0; k < kSnapshotAlerts; ++k) {
        // The shift binds before the &, so this tests bit k. With changed at binary 101, kinds 0
        // and 2 get a line each, parted by nextLine, and endLine closes the last.
        if ((changed & 1u << k) == 0) continue;
        if (!first) out.nextLine();
        first = false;
        writeFields(out, t, slot.callsign, k, (on & 1u << k) != 0, &values[k]);
    }
    out.endLine();
}

// The limits the GUI thread set, taken over by the connection thread.
[[gnu::noinline]] void takeSetLimits(AlertBoard& board) {
    SpinGuard guard(board.setLock);
    board.limits = board.setLimits;
    // Cleared while the lock is still held: cleared after it, the flag of limits set in between
    // would be wiped and those limits never taken over.
    board.limitsSet.store(0, std::memory_order_relaxed);
}

}  // namespace

void setAlertLimits(AlertBoard& board, const AlertLimits& limits) {
    SpinGuard guard(board.setLock);
    board.setLimits = limits;
    // The release pairs with the acquire load in evaluateAlerts. If limits are set twice between
    // two snapshots, only the later ones are taken over.
    board.limitsSet.store(1, std::memory_order_release);
}

// Reads fixed little-endian offsets and checks no length: the body must hold at least 352 bytes,
// as the last field read is the 8 bytes at 344. The values are filled in for every snapshot kind,
// on or not, because the line that ends an alert gives one too.
std::uint32_t alertsOf(const unsigned char* b, const AlertLimits& limits,
                       double (&values)[kSnapshotAlerts], std::uint32_t* clearlyInside) {
    using le::getF64, le::getI32;
    const bool flying = getI32(b + 0) != 0;
    const double airspeedKt = getF64(b + 48);
    const double bankDeg = getF64(b + 216);
    const double g = getF64(b + 160) / 624;
    // The sign is turned so that sinking is positive: a stored -25 gives 1500, and a climb comes
    // out negative, never above a positive limit.
    const double sinkFtMin = -getF64(b + 104) * 60;
    // Height above the ground: the altitude is in metres, the ground's in 256ths of one.
    const double heightFt = (getF64(b + 24) - getF64(b + 344) * 256) * kFeetPerMetre;
    values[kAlertStall] = airspeedKt;
    values[kAlertOverspeed] = airspeedKt;
    values[kAlertBank] = bankDeg;
    values[kAlertG] = g;
    values[kAlertSink] = sinkFtMin;
    std::uint32_t on = 0;
    // Stall and overspeed are taken from the snapshot's own flags, not from a limit; the airspeed
    // only goes along as the value to log.
    if (flying && getI32(b + 40) != 0) on |= 1u << kAlertStall;
    if (getI32(b + 120) == 1) on |= 1u << kAlertOverspeed;
    // Either side counts: -70 against a limit of 60 is beyond, and the value keeps its sign for
    // the log. A bank of exactly 60 is not beyond.
    if (std::fabs(bankDeg) > limits.bankDeg) on |= 1u << kAlertBank;
    if (g < limits.gMin || g > limits.gMax) on |= 1u << kAlertG;
    if (flying && heightFt < limits.sinkBelowFt && sinkFtMin > limits.sinkFtMin)
        on |= 1u << kAlertSink;
    // Inside is not the opposite of beyond. With a bank limit of 60 and a margin of 5, 62 is
    // beyond, 55 is inside and 57 is neither, which keeps a value hovering at the limit from
    // counting as back. A NaN bank or g is neither as well.
    if (clearlyInside != nullptr) {
        std::uint32_t inside = ~on & (1u << kAlertStall | 1u << kAlertOverspeed);
        if (std::fabs(bankDeg) <= limits.bankDeg - limits.bankMarginDeg) inside |= 1u << kAlertBank;
        if (g >= limits.gMin + limits.gMargin && g <= limits.gMax - limits.gMargin)
            inside |= 1u << kAlertG;
        // On the ground or at the height limit and above, sink is inside at once, whatever the
        // rate; the margin applies to the rate alone.
        if (!flying || heightFt >= limits.sinkBelowFt ||
            sinkFtMin <= limits.sinkFtMin - limits.sinkMarginFtMin)
            inside |= 1u << kAlertSink;
        *clearlyInside = inside;
    }
    return on;
}

void evaluateAlerts(AlertBoard& board, UserSlot& slot, const unsigned char* body) {
    if (board.ready.load(std::memory_order_acquire) == 0) return;
    // Done before judging, so that one snapshot is measured by a single set of limits.
    if (board.limitsSet.load(std::memory_order_acquire) != 0) takeSetLimits(board);
    double values[kSnapshotAlerts];
    std::uint32_t inside = 0;
    const std::uint32_t beyond = alertsOf(body, board.limits, values, &inside);
    // Seconds become whole milliseconds, the 0.5 rounding to the nearest: 1.2346 s gives 1235.
    const PersistenceRule rule{static_cast<std::uint32_t>(board.limits.onsetS * 1000 + 0.5),
                               static_cast<std::uint32_t>(board.limits.clearS * 1000 + 0.5)};
    const std::uint32_t now = board.monotonicMs != nullptr ? board.monotonicMs() : alertClockMs();
    constexpr std::uint32_t kMask = (1u << kSnapshotAlerts) - 1;
    std::uint32_t on = slot.alerts.active.load() & kMask, changed = 0;
    for (int k = 0; k < kSnapshotAlerts; ++k) {
        const std::uint32_t bit = 1u << k;
        // Called for every kind on every snapshot, changed or not, since it keeps its state in the
        // slot from one call to the next.
        const PersistenceChange change = persist(slot.alerts.persistence[k], rule,
                                                 (beyond & bit) != 0, (inside & bit) != 0, now);
        if (change == PersistenceChange::none) continue;
        changed |= bit;
        on = change == PersistenceChange::started ? on | bit : on & ~bit;
    }
    if (changed == 0) return;
    // Only the snapshot kinds' bits are replaced; those of disconnected, no data and the engines
    // share the word and are carried over.
    slot.alerts.active.store((slot.alerts.active.load() & ~kMask) | on);
    writeSnapshotLines(board, slot, changed, on, values);
}

void setAlert(AlertBoard& board, UserSlot& slot, AlertKind kind, bool on) {
    if (board.ready.load(std::memory_order_acquire) == 0) return;
    const std::uint32_t bit = 1u << kind;
    // Asking for the state already held writes nothing, so judgeSilence can call this on every
    // round without repeating lines.
    if (((slot.alerts.active & bit) != 0) == on) return;
    // The bit is known to differ from what is wanted, so flipping it sets it right.
    slot.alerts.active.fetch_xor(bit);
    AlertTime t;
    now(board, t);
    writeLine(board, t, slot.callsign, kind, on, nullptr);
}

void writeScenarioLine(AlertBoard& board, const UserSlot& slot, std::string_view what) {
    if (board.ready.load(std::memory_order_acquire) == 0) return;
    AlertTime t;
    now(board, t);
    LogStream& out = board.log;
    if (!out.beginLine()) return;
    writeHead(out, t, slot.callsign);
    out.write("scenario   ");
    out.write(what);
    out.endLine();
}

void endAlertsOf(AlertBoard& board, UserSlot& slot, const char* why) {
    if (board.ready.load(std::memory_order_acquire) == 0) return;
    // Taking and clearing the bits in one step means that, of two callers at once, only one gets
    // them and writes the end lines.
    const std::uint32_t on = slot.alerts.active.exchange(0);
    if (on == 0) return;
    AlertTime t;
    now(board, t);
    LogStream& out = board.log;
    if (!out.beginLine()) return;
    bool first = true;
    for (int k = 0; k < kAlertCount; ++k) {
        if ((on & 1u << k) == 0) continue;
        if (!first) out.nextLine();
        first = false;
        writeFields(out, t, slot.callsign, k, false, nullptr);
        out.write("   ");
        out.write(why);
    }
    out.endLine();
}

std::uint32_t alertClockMs() {
    // Zero stands for "no time" in askedMs and unansweredSinceMs, so the lowest bit is forced on:
    // 1000 becomes 1001, at most 1 ms off. The 32 bits wrap around, which is why times are
    // compared by their signed difference.
    return static_cast<std::uint32_t>(threads::monotonicMs()) | 1u;
}

void noteAsked(UserSlot& slot, std::uint32_t nowMs) {
    const std::uint32_t before = slot.alerts.askedMs.exchange(nowMs);
    // After a pause in the asking the wait starts anew: what was asked before it is not waited
    // for.
    if (before == 0 || static_cast<std::int32_t>(nowMs - before) > kStillAskedMs) {
        // Asked at 1001 and again at 5001, the gap of 4000 is over kStillAskedMs, so the wait
        // counts from 5001.
        slot.alerts.unansweredSinceMs.store(nowMs);
    } else {
        std::uint32_t none = 0;
        // Stores the time only when no wait is running. Overwriting it with each request would
        // keep moving the start, and a user asked every second would never reach kNoDataMs.
        slot.alerts.unansweredSinceMs.compare_exchange_strong(none, nowMs);
    }
}

void noteData(UserSlot& slot) {
    // Ends the wait; the next request starts a new one.
    slot.alerts.unansweredSinceMs.store(0);
}

void judgeSilence(AlertBoard& board, UserSlot& slot, std::uint32_t nowMs) {
    const std::uint32_t asked = slot.alerts.askedMs.load();
    const std::uint32_t since = slot.alerts.unansweredSinceMs.load();
    // Signed differences: a time the poll thread took after nowMs counts as now.
    const bool beingAsked = asked != 0 && static_cast<std::int32_t>(nowMs - asked) <= kStillAskedMs;
    // With the wait begun at 1001, a silence of exactly 5000 at 6001 is not enough yet; 6003 is.
    const bool silent = since != 0 && static_cast<std::int32_t>(nowMs - since) > kNoDataMs;
    // The same call starts and ends the alert: data sets the wait to 0, and a stop in the asking
    // makes beingAsked false.
    setAlert(board, slot, kAlertNoData, beingAsked && silent);
}

void noteAcknowledgement(AlertBoard& board, UserSlot& slot, std::uint32_t ackCode) {
    // Each range of codes used below starts at a multiple of 4, so the remainder picks the engine:
    // 100 and 104 give the first, 118 leaves 2 and gives the third. For codes outside the ranges
    // the kind goes unused.
    const AlertKind kind = static_cast<AlertKind>(kAlertEngine1 + static_cast<int>(ackCode % 4));
    if (ackCode >= 100 && ackCode <= 107) setAlert(board, slot, kind, true);  // (forced) failed
    // Reactivated in any way, or no such engine.
    if ((ackCode >= 112 && ackCode <= 123) || (ackCode >= 128 && ackCode <= 131))
        setAlert(board, slot, kind, false);
}
