// The Board's rows: the users copied out of the slot table, their cells' texts and their order.
#include "board/board_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "alerts/alerts.h"
#include "base/fixed_text.h"
#include "lessons/lesson_runs.h"
#include "shell/slots/slot_table.h"

// Makes the Board's list in separate steps: the users are copied out of the slot table under its
// lock, each copy becomes cell texts and sort keys, and the rows are ordered by one column.
// Formatting and sorting work on the copies, so the lock is held just for the copying. A numeric
// column sorts by `key`, which counts only when its bit in `hasKey` is set; the others sort by the
// text shown. This table is indexed by BoardColumn, so its entries must keep that enum's order.
const BoardColumnKind kBoardColumns[kBoardColumnCount] = {
    {"Call-sign", "MMMMMMM", false, false},
    {"State", "disconnected", false, false},
    {"Altitude ft", "88888", true, true},
    {"Height ft", "88888", true, true},
    {"IAS kt", "888", true, true},
    {"Heading", "888\xB0", true, true},
    {"V/S ft/min", "-8888", true, true},
    {"Bank", "-188.8\xB0", true, true},
    {"G", "-8.88", true, true},
    {"On ground", "yes", false, false},
    {"Recording", "8888 lines", true, false},
    {"Transition", "active, 88 crossings", true, false},
    {"Age s", "8888", true, true},
    {"Alert", "overspeed, bank", false, false},
    {"Step", "8/8 steep-turn", false, false},
    {"Grade", "off: altitude +140 ft 4 s", false, false},
};

namespace {

constexpr const char* kNone = "-";

void put(BoardRow& row, int column, const char* text) {
    std::snprintf(row.text[column], kDisplayTextSize, "%s", text);
}

// `key` is what sorting compares and `shown` what the cell prints, so rounding does not merge
// values: 1200.2 and 1200.4 both read 1200 with "%.0f" but still sort apart.
void number(BoardRow& row, int column, double key, const char* pattern, double shown) {
    std::snprintf(row.text[column], kDisplayTextSize, pattern, shown);
    row.key[column] = key;
    row.hasKey |= 1u << column;
}

// The names of the alerts that are on, in the order of their kinds, cut at the cell's length.
void alertText(std::uint32_t alerts, char (&text)[kBoardCellSize]) {
    // The texts of 32 characters the other cells are made in, not the call-sign's room.
    constexpr std::size_t size = kDisplayTextSize;
    std::size_t n = 0;
    text[0] = '\0';
    for (int k = 0; k < kAlertCount; ++k) {
        // The shift binds tighter than the &, so this tests bit k.
        if ((alerts & 1u << k) == 0) continue;
        // snprintf returns the length the text wanted, not what it wrote, so a result of size - n
        // or more means it was cut. Stopping there keeps n below size; otherwise the unsigned size
        // - n would wrap on the next turn.
        const int w = std::snprintf(text + n, size - n, "%s%s", n == 0 ? "" : ", ", kAlertNames[k]);
        if (w < 0 || static_cast<std::size_t>(w) >= size - n) break;  // cut, still ended
        n += static_cast<std::size_t>(w);
    }
}

}  // namespace

void collectBoardUsers(SlotTable& table, std::vector<BoardUser>& users) {
    users.clear();
    // Under the record lock no release can free a record that is being read.
    SpinGuard guard(table.recordLock);
    for (int i = 0; i < table.slotCount; ++i) {
        if (!table.isAllocated(i)) continue;
        UserSlot& s = table.slot(i);
        if (s.admitted.load() != kOn) continue;  // in its handshake, or being deleted
        BoardUser& u = users.emplace_back();
        u.slot = i;
        // The slot number alone does not name a user, as a later user may get the same slot; the
        // view compares slot and serial together to keep its selection on the right one.
        u.serial = s.serial;
        u.listRow = s.listRow.load();
        std::memcpy(u.callsign, s.callsign, sizeof u.callsign);
        u.callsign[sizeof u.callsign - 1] = '\0';
        u.connected = s.connState.load() == kConnected;
        u.hasFix = s.track.latest(u.fix, u.flight);
        u.recording = s.recordingActive.load() == kOn;
        u.recordedLines = s.flightLogFile.linesWritten();
        u.transitionActive = s.transitionActive.load() == kOn;
        u.crossings = s.transitionLogFile.linesWritten();
        u.zonesHeld = s.transitionsHeld.load();
        u.alerts = s.alerts.active.load(std::memory_order_relaxed);
        readLessonCells(s, u.lesson);
    }
}

void formatBoardRow(const BoardUser& u, std::int64_t nowMs, BoardRow& row) {
    // The caller reuses its rows from one refresh to the next, so old keys and `hasKey` bits must
    // go first. The zeroed texts also end the call-sign, whose loop below copies no NUL.
    row = BoardRow();
    row.slot = u.slot;
    row.serial = u.serial;
    row.alert = u.alerts != 0 || u.lesson.failing;
    // A control byte in a call-sign would garble the cell; it is shown as '_'. The cell holds
    // the whole call-sign.
    static_assert(kBoardCellSize >= sizeof u.callsign);
    for (std::size_t k = 0; k + 1 < sizeof u.callsign && u.callsign[k] != '\0'; ++k)
        row.text[kBoardCallsign][k] = printableCallsignChar(u.callsign[k]);
    put(row, kBoardState, u.connected ? "connected" : "disconnected");

    if (u.hasFix) {
        const RadarFix& f = u.fix;
        const NavFlight& n = u.flight;
        number(row, kBoardAltitude, f.altitudeFt, "%.0f", f.altitudeFt);
        const double height = f.altitudeFt - n.groundAltitudeFt;
        number(row, kBoardHeight, height, "%.0f", height);
        number(row, kBoardAirspeed, n.airspeedKt, "%.0f", n.airspeedKt);
        // fmod keeps the sign of its argument: 370 becomes 10, while -10 stays -10 and is lifted
        // to 350.
        double heading = std::fmod(f.headingDeg, 360.0);
        if (heading < 0) heading += 360.0;
        number(row, kBoardHeading, heading, "%03.0f\xB0", heading);
        number(row, kBoardVerticalSpeed, n.verticalSpeedFtMin, "%.0f", n.verticalSpeedFtMin);
        number(row, kBoardBank, n.bankDeg, "%.1f\xB0", n.bankDeg);
        number(row, kBoardG, n.g, "%.2f", n.g);
        put(row, kBoardOnGround, n.onGround ? "yes" : "no");
        // The division is done in integers, so the age is in whole seconds rounded down: 2999 ms
        // gives 2. A fix stamped later than nowMs counts as age 0.
        const double age = static_cast<double>(std::max<std::int64_t>(nowMs - f.timeMs, 0) / 1000);
        number(row, kBoardAge, age, "%.0f", age);
    } else {
        // These cells get a text but no key, which is what puts a user without data after the
        // others in a numeric column.
        for (int c : {kBoardAltitude, kBoardHeight, kBoardAirspeed, kBoardHeading,
                      kBoardVerticalSpeed, kBoardBank, kBoardG, kBoardOnGround, kBoardAge})
            put(row, c, kNone);
    }

    // Off, registering until the first sample line, then the lines written; off sorts first.
    if (!u.recording) {
        put(row, kBoardRecording, "off");
        row.key[kBoardRecording] = -1;
    } else if (u.recordedLines == 0) {
        // The key stays at the fresh row's 0, between -1 for off and 1 for the first line.
        put(row, kBoardRecording, "registering");
    } else {
        std::snprintf(row.text[kBoardRecording], kDisplayTextSize,
                      u.recordedLines == 1 ? "%u line" : "%u lines", u.recordedLines);
        row.key[kBoardRecording] = u.recordedLines;
    }
    // Set in every case, so "off" sorts as the number -1 and not as a row without one.
    row.hasKey |= 1u << kBoardRecording;

    if (u.transitionActive) {
        std::snprintf(row.text[kBoardTransition], kDisplayTextSize,
                      u.crossings == 1 ? "active, %u crossing" : "active, %u crossings",
                      u.crossings);
        row.key[kBoardTransition] = u.crossings;
    } else {
        // Held zones change the text only; with or without them the key is -1, so the two kinds of
        // "off" fall back to slot order.
        if (u.zonesHeld > 0)
            std::snprintf(row.text[kBoardTransition], kDisplayTextSize,
                          u.zonesHeld == 1 ? "off, %d zone" : "off, %d zones", u.zonesHeld);
        else
            put(row, kBoardTransition, "off");
        row.key[kBoardTransition] = -1;
    }
    row.hasKey |= 1u << kBoardTransition;

    alertText(u.alerts, row.text[kBoardAlert]);
    put(row, kBoardStep, u.lesson.inLesson ? u.lesson.step : kNone);
    put(row, kBoardGrade, u.lesson.inLesson ? u.lesson.grade : kNone);
}

void sortBoardRows(std::vector<BoardRow>& rows, int column, bool descending) {
    if (column < 0 || column >= kBoardColumnCount) {
        std::sort(rows.begin(), rows.end(),
                  [](const BoardRow& a, const BoardRow& b) { return a.slot < b.slot; });
        return;
    }
    const std::uint32_t bit = 1u << column;
    const bool numeric = kBoardColumns[column].byNumber;
    std::sort(rows.begin(), rows.end(), [&](const BoardRow& a, const BoardRow& b) {
        if (numeric) {
            const bool ha = (a.hasKey & bit) != 0, hb = (b.hasKey & bit) != 0;
            if (ha != hb) return ha;  // a number before none, either way
            // Equal keys, and two rows that both lack one, fall through to the slot comparison.
            if (ha && a.key[column] != b.key[column])
                return descending ? a.key[column] > b.key[column] : a.key[column] < b.key[column];
        } else {
            const int c = std::strcmp(a.text[column], b.text[column]);
            if (c != 0) return descending ? c > 0 : c < 0;
        }
        // std::sort may reorder equal elements. Slots differ between the collected users, so this
        // makes the order complete and keeps tied rows from changing places between refreshes.
        return a.slot < b.slot;
    });
}
