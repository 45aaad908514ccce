// The alerts: each one's start and end from a run of "navi" snapshots, the lines of the alerts
// log, and the limits file read at start-up.
#include "alerts/alerts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "alerts/alert_limits.h"
#include "fake_gui.h"
#include "filling_file.h"
#include "flight_snapshot.h"
#include "intake/notices.h"
#include "intake/snapshots.h"
#include "shell/alerts_start.h"
#include "shell/slots/server_state.h"
#include "shell/startup.h"
#include "temp_dir.h"

namespace {

void fixedTime(AlertTime& t) {
    t = {2026, 3, 7, 9, 5, 4, 250};
}

// Limits whose alerts start and end with the first snapshot beyond or within: no onset, no clear
// time, no margins.
AlertLimits instant(AlertLimits l = AlertLimits{}) {
    l.onsetS = l.clearS = 0;
    l.bankMarginDeg = l.gMargin = l.sinkMarginFtMin = 0;
    return l;
}

// The persistence's clock, set by the tests that need it.
std::uint32_t gNowMs = 1;
std::uint32_t testClockMs() {
    return gNowMs;
}

// One user, ALPHA, whose "navi" sections go through the snapshot store to the alerts.
struct AlertsFixture : ::testing::Test {
    // Members are destroyed in reverse order: gui goes before the state it was built on, and the
    // folder is removed last, after the state that holds the log.
    TempDir dir;
    ServerState state;
    FakeGui gui{state};

    void SetUp() override {
        state.gui = &gui;
        ASSERT_TRUE(state.slots.create(2));
        ASSERT_TRUE(allocateSlot(state.slots, 0, 5));
        std::strcpy(state.slots.slot(0).callsign, "ALPHA");
        state.alerts.clock = fixedTime;
        state.alerts.monotonicMs = testClockMs;
        state.alerts.limits = instant();
        ASSERT_TRUE(state.alerts.log.open(dir.file("alerts.log").c_str()));
        state.alerts.ready = 1;
    }
    void send(const Flight& f) {
        const auto body = naviBody(f);
        storeSnapshot(state, 0, SnapshotKind::Navigation, body.data());
    }
    // The log's lines, without their CR LF (a line without one fails).
    std::vector<std::string> lines() {
        const std::string text = dir.read("alerts.log");
        std::vector<std::string> out;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos) {
                ADD_FAILURE() << "unended line: " << text.substr(at);
                break;
            }
            out.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return out;
    }
};

// Lets a table row name only the fields that matter to it; the rest keep Flight's defaults, which
// raise no alert (flying, 100 kt, no bank). It takes a plain function pointer, so the lambdas
// passed cannot capture.
Flight with(void (*change)(Flight&)) {
    Flight f;
    change(f);
    return f;
}

// The lines are those of the whole run, not one for each snapshot: a snapshot may give none, or
// several.
struct RunCase {
    const char* what;
    std::vector<Flight> snapshots;
    std::vector<std::string> lines;  // after the time and call-sign
};

// A line carries the value from the snapshot that switched the alert, not the worst one seen. In
// the sink row the heights above ground are 1100, 900, 800 and 750 ft: the first is too high, the
// second starts the alert at 1600 ft/min, the third finds it on already, and the fourth ends it
// because 1200 is within the 1500 limit. The sink is logged without its minus sign.
const RunCase kRuns[] = {
    {"stall warning while flying starts and ends",
     {Flight{}, with([](Flight& f) { f.stallWarning = 1, f.airspeedKt = 45; }),
      with([](Flight& f) { f.stallWarning = 7, f.airspeedKt = 44.5; }),
      with([](Flight& f) { f.airspeedKt = 60.25; })},
     {"stall   start   45.00 kt", "stall   end   60.25 kt"}},
    {"stall warning on the ground is no alert",
     {with([](Flight& f) { f.flying = false, f.stallWarning = 1, f.airspeedKt = 0; })},
     {}},
    {"stall ends on touching down",
     {with([](Flight& f) { f.stallWarning = 1, f.airspeedKt = 40; }),
      with([](Flight& f) { f.flying = false, f.stallWarning = 1, f.airspeedKt = 38; })},
     {"stall   start   40.00 kt", "stall   end   38.00 kt"}},
    {"overspeed only for a warning of exactly 1",
     {with([](Flight& f) { f.overspeedWarning = 2, f.airspeedKt = 170; }),
      with([](Flight& f) { f.overspeedWarning = 1, f.airspeedKt = 171; }),
      with([](Flight& f) { f.overspeedWarning = -1, f.airspeedKt = 150; })},
     {"overspeed   start   171.00 kt", "overspeed   end   150.00 kt"}},
    {"bank beyond 60 either side; 60 itself is not beyond",
     {with([](Flight& f) { f.bankDeg = 60; }), with([](Flight& f) { f.bankDeg = -61.5; }),
      with([](Flight& f) { f.bankDeg = 75; }), with([](Flight& f) { f.bankDeg = 59; })},
     {"bank   start   -61.50 deg", "bank   end   59.00 deg"}},
    {"G above 3.8 and below -1.5",
     {with([](Flight& f) { f.g = 3.8; }), with([](Flight& f) { f.g = 3.9; }),
      with([](Flight& f) { f.g = 2; }), with([](Flight& f) { f.g = -1.6; }),
      with([](Flight& f) { f.g = -1.5; })},
     {"g   start   3.90 g", "g   end   2.00 g", "g   start   -1.60 g", "g   end   -1.50 g"}},
    {"sink beyond 1500 ft/min below 1000 ft above the ground",
     {with([](Flight& f) { f.verticalFtMin = -1600, f.altitudeFt = 1600, f.groundFt = 500; }),
      with([](Flight& f) { f.verticalFtMin = -1600, f.altitudeFt = 1400, f.groundFt = 500; }),
      with([](Flight& f) { f.verticalFtMin = -1700, f.altitudeFt = 1300, f.groundFt = 500; }),
      with([](Flight& f) { f.verticalFtMin = -1200, f.altitudeFt = 1250, f.groundFt = 500; })},
     {"sink   start   1600.00 ft/min", "sink   end   1200.00 ft/min"}},
    {"climbing fast low down is no sink",
     {with([](Flight& f) { f.verticalFtMin = 2000, f.altitudeFt = 100; })},
     {}},
    {"two alerts in one snapshot, in the order of their names",
     {with([](Flight& f) { f.bankDeg = 70, f.stallWarning = 1, f.airspeedKt = 50; }), Flight{}},
     {"stall   start   50.00 kt", "bank   start   70.00 deg", "stall   end   100.00 kt",
      "bank   end   0.00 deg"}},
};

TEST_F(AlertsFixture, EachAlertStartsAndEndsWithOneLine) {
    for (const RunCase& c : kRuns) {
        SCOPED_TRACE(c.what);
        state.slots.slot(0).alerts.active = 0;
        for (PersistenceState& p : state.slots.slot(0).alerts.persistence) p = {};
        ASSERT_TRUE(state.alerts.log.open(dir.file("alerts.log").c_str()));
        for (const Flight& f : c.snapshots) send(f);
        std::vector<std::string> expected;
        for (const std::string& l : c.lines)
            expected.push_back("2026-03-07T09:05:04.250Z   ALPHA   " + l);
        EXPECT_EQ(lines(), expected);
    }
}

// The lines of one snapshot, in their order, reach the file in one write.
TEST_F(AlertsFixture, OneSnapshotsLinesAreOneWrite) {
    FillingDisk disk(4096);
    ASSERT_TRUE(state.alerts.log.open(disk.file()));
    send(with([](Flight& f) { f.bankDeg = 70, f.stallWarning = 1, f.g = 4; }));
    EXPECT_EQ(*disk.writes, 1);
    const std::string stamp = "2026-03-07T09:05:04.250Z   ALPHA   ";
    EXPECT_EQ(*disk.contents, stamp + "stall   start   100.00 kt\r\n" + stamp +
                                  "bank   start   70.00 deg\r\n" + stamp +
                                  "g   start   4.00 g\r\n");
}

TEST_F(AlertsFixture, EachUserHasAlertsOfItsOwn) {
    ASSERT_TRUE(allocateSlot(state.slots, 1, 6));
    std::strcpy(state.slots.slot(1).callsign, "BRAVO");
    const auto banked = naviBody(with([](Flight& f) { f.bankDeg = 65; }));
    send(with([](Flight& f) { f.bankDeg = 65; }));
    storeSnapshot(state, 1, SnapshotKind::Navigation, banked.data());
    send(Flight{});
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "2026-03-07T09:05:04.250Z   ALPHA   bank   start   65.00 deg",
                           "2026-03-07T09:05:04.250Z   BRAVO   bank   start   65.00 deg",
                           "2026-03-07T09:05:04.250Z   ALPHA   bank   end   0.00 deg",
                       }));
}

TEST_F(AlertsFixture, ACallSignsControlBytesCannotBreakTheLine) {
    std::strcpy(state.slots.slot(0).callsign, "EVIL\r\nX\t\x7f");
    send(with([](Flight& f) { f.bankDeg = 65; }));
    EXPECT_EQ(dir.read("alerts.log"),
              "2026-03-07T09:05:04.250Z   EVIL__X__   bank   start   65.00 deg\r\n");
}

// Limits set on the GUI thread (the Alert limits dialog's OK) judge the next snapshot.
TEST_F(AlertsFixture, LimitsSetAreTakenOverBeforeTheNextSnapshot) {
    const Flight banked = with([](Flight& f) { f.bankDeg = 50; });
    send(banked);  // within the default 60
    AlertLimits stricter = instant();
    stricter.bankDeg = 45;
    setAlertLimits(state.alerts, stricter);
    EXPECT_EQ(state.alerts.limits.bankDeg, 60);  // the connection thread's copy, until it judges
    send(banked);
    EXPECT_EQ(state.alerts.limits.bankDeg, 45);
    EXPECT_EQ(state.alerts.limitsSet.load(), 0);
    setAlertLimits(state.alerts, instant());
    send(banked);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "2026-03-07T09:05:04.250Z   ALPHA   bank   start   50.00 deg",
                           "2026-03-07T09:05:04.250Z   ALPHA   bank   end   50.00 deg",
                       }));
}

TEST_F(AlertsFixture, NothingIsJudgedBeforeStartUpHasReadTheLimits) {
    state.alerts.ready = 0;
    send(with([](Flight& f) { f.bankDeg = 65; }));
    // The alert must not be marked as on either, or its start line would be lost once judging
    // begins.
    EXPECT_EQ(state.slots.slot(0).alerts.active, 0u);
    EXPECT_EQ(dir.read("alerts.log"), "");
}

// The persistence rule with the default onset, clear time and margins: a blip is no alert, and a
// value dithering at the limit for a minute, four snapshots a second, is one start and one end.
TEST_F(AlertsFixture, OnsetClearAndMarginKeepADitheringValueToOnePair) {
    state.alerts.limits = AlertLimits{};
    const struct {
        const char* what;
        double high, low;  // the bank of the snapshots: high for highMs, then low for lowMs
        int highMs, lowMs;
        std::vector<std::string> lines;
    } cases[] = {
        {"a blip shorter than the onset", 70, 0, 750, 60000, {}},
        {"one degree either side, too fast to hold", 61, 59, 250, 250, {}},
        {"one degree either side, held",
         61,
         59,
         1500,
         1500,
         {"bank   start   61.00 deg", "bank   end   0.00 deg"}},
        {"beyond the margin, but never for the clear time",
         63,
         57,
         1500,
         750,
         {"bank   start   63.00 deg", "bank   end   0.00 deg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(state.alerts.log.open(dir.file("alerts.log").c_str()));
        constexpr int kMinute = 60000;
        for (int t = 0; t < kMinute; t += 250) {
            gNowMs = 1000000 + static_cast<std::uint32_t>(t);
            Flight f;
            f.bankDeg = t % (c.highMs + c.lowMs) < c.highMs ? c.high : c.low;
            send(f);
        }
        // Level again, for longer than the clear time.
        for (int t = 0; t <= 1500; t += 250) {
            gNowMs = 1000000 + static_cast<std::uint32_t>(kMinute + t);
            send(Flight{});
        }
        std::vector<std::string> expected;
        for (const std::string& l : c.lines)
            expected.push_back("2026-03-07T09:05:04.250Z   ALPHA   " + l);
        EXPECT_EQ(lines(), expected);
        EXPECT_EQ(state.slots.slot(0).alerts.active.load(), 0u);
    }
}

// An alert still on when its user leaves or the server stops gets its end line, with the reason.
TEST_F(AlertsFixture, AlertsStillOnGetTheirEndLineOnQuitAndStop) {
    send(with([](Flight& f) { f.bankDeg = 70; }));
    noteAcknowledgement(state.alerts, state.slots.slot(0), 101);  // engine 2 failed
    endAlertsOf(state.alerts, state.slots.slot(0), "quit");
    endAlertsOf(state.alerts, state.slots.slot(0), "quit");  // nothing on: no line
    ASSERT_TRUE(allocateSlot(state.slots, 1, 6));
    std::strcpy(state.slots.slot(1).callsign, "BRAVO");
    setAlert(state.alerts, state.slots.slot(1), kAlertDisconnected, true);
    endAlertsAtStop(state);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "2026-03-07T09:05:04.250Z   ALPHA   bank   start   70.00 deg",
                           "2026-03-07T09:05:04.250Z   ALPHA   engine 2   start",
                           "2026-03-07T09:05:04.250Z   ALPHA   bank   end   quit",
                           "2026-03-07T09:05:04.250Z   ALPHA   engine 2   end   quit",
                           "2026-03-07T09:05:04.250Z   BRAVO   disconnected   start",
                           "2026-03-07T09:05:04.250Z   BRAVO   disconnected   end   server stopped",
                       }));
    EXPECT_EQ(state.slots.slot(0).alerts.active.load(), 0u);
}

// The client's engine acknowledgements, as "cont" values, and the engine alerts' lines.
TEST_F(AlertsFixture, AnEngineAcknowledgedFailedIsOnUntilReactivated) {
    const struct {
        std::uint32_t ackCode;
        const char* line;  // null: no line
    } kAcks[] = {
        {101, "engine 2   start"},  // failed
        {105, nullptr},             // forced failed: on already
        {109, nullptr},             // unforced failed: the failure stays
        {113, "engine 2   end"},    // reactivated
        {107, "engine 4   start"},  // forced failed
        {123, "engine 4   end"},    // unforced reactivated
        {100, "engine 1   start"},
        {128, "engine 1   end"},  // no such engine
        {124, nullptr},           // started
        {2000, nullptr},          // a transition acknowledgement
    };
    std::vector<std::string> expected;
    for (const auto& a : kAcks) {
        routeAcknowledgement(state, 0, a.ackCode | 3u << 16);
        if (a.line != nullptr)
            expected.push_back(std::string("2026-03-07T09:05:04.250Z   ALPHA   ") + a.line);
        EXPECT_EQ(lines(), expected) << a.ackCode;
    }
}

// The no-data alert on a clock of the test's: the poll thread's requests, the user's data and the
// connection thread's judgements, in time order, and the lines they give.
TEST_F(AlertsFixture, NoDataWhileAskedForMoreThanFiveSeconds) {
    enum Step { Ask, Data, Judge };
    const struct {
        Step step;
        std::uint32_t ms;
        const char* line;  // what a judgement writes; null: no line
    } kSteps[] = {
        {Judge, 100, nullptr},  // never asked
        {Ask, 1000, nullptr},
        {Judge, 3000, nullptr},
        {Ask, 3400, nullptr},  // asked again: the first request still counts
        {Ask, 5800, nullptr},
        {Judge, 6000, nullptr},  // 5 s unanswered, not more
        {Judge, 6001, "no data   start"},
        {Judge, 7000, nullptr},  // on already
        {Data, 7100, nullptr},
        {Judge, 7200, "no data   end"},
        {Ask, 7300, nullptr},
        {Data, 7400, nullptr},  // answered
        {Ask, 7500, nullptr},
        {Ask, 9500, nullptr},
        {Ask, 11500, nullptr},
        {Judge, 12400, nullptr},  // 4.9 s after the request waited for
        {Judge, 12600, "no data   start"},
        {Judge, 14000, nullptr},          // last asked 2.5 s before: still asked
        {Judge, 14001, "no data   end"},  // nobody asks any more
        {Ask, 40000, nullptr},            // asked anew: the old request is waited for no more
        {Judge, 40100, nullptr},
        {Ask, 42000, nullptr},
        {Ask, 44000, nullptr},
        {Judge, 45000, nullptr},
        {Judge, 45001, "no data   start"},
    };
    UserSlot& s = state.slots.slot(0);
    std::vector<std::string> expected;
    for (const auto& step : kSteps) {
        if (step.step == Ask) noteAsked(s, step.ms);
        if (step.step == Data) noteData(s);
        if (step.step == Judge) judgeSilence(state.alerts, s, step.ms);
        if (step.line != nullptr)
            expected.push_back(std::string("2026-03-07T09:05:04.250Z   ALPHA   ") + step.line);
        EXPECT_EQ(lines(), expected) << step.ms;
    }
}

// The limits file as start-up reads it: what is in force afterwards, and what the operator is
// told.
constexpr const char* kDamaged = "Alerts.txt is damaged: the default alert limits are in force";

struct LimitsCase {
    const char* what;
    const char* file;  // null: no file
    AlertLimits limits;
    const char* told;  // null: nothing
};

// Must stay above the table, which copies it: objects like these are initialised in the order they
// are defined.
const AlertLimits kDefaults;

const LimitsCase kLimitsCases[] = {
    {"no file", nullptr, kDefaults, nullptr},  // made silently
    {"empty file", "", kDefaults, nullptr},
    {"every limit, comments, blank lines and CR LF",
     "# school limits\r\nbank 45\r\n\r\ng-min -1\r\n  g-max\t3.5  \r\nsink 1000\r\n"
     "sink-height 500\r\n",
     {45, -1, 3.5, 1000, 500},
     nullptr},
    {"one limit, the rest default", "bank 30", {30, -1.5, 3.8, 1500, 1000}, nullptr},
    {"the persistence and the watch",
     "onset 2\nclear 0.5\nbank-margin 5\ng-margin 0.2\nsink-margin 50\nwatch-every-user off\n",
     {60, -1.5, 3.8, 1500, 1000, 2, 0.5, 5, 0.2, 50, false},
     nullptr},
    {"watch neither on nor off", "watch-every-user yes\n", kDefaults, kDamaged},
    {"watch twice", "watch-every-user on\nwatch-every-user off\n", kDefaults, kDamaged},
    {"onset beyond a minute", "onset 61\n", kDefaults, kDamaged},
    {"negative clear", "clear -1\n", kDefaults, kDamaged},
    {"bank margin not below the bank", "bank 30\nbank-margin 30\n", kDefaults, kDamaged},
    {"G margin over half the span", "g-min 0\ng-max 1\ng-margin 0.5\n", kDefaults, kDamaged},
    {"sink margin not below the sink", "sink-margin 1500\n", kDefaults, kDamaged},
    {"the file made where there was none", kDefaultAlertLimitsText, kDefaults, nullptr},
    {"unknown name", "bank 45\nroll 30\n", kDefaults, kDamaged},
    {"name without a value", "bank\n", kDefaults, kDamaged},
    {"value not a number", "bank sixty\n", kDefaults, kDamaged},
    {"text after the value", "bank 45 deg\n", kDefaults, kDamaged},
    {"a name twice", "bank 45\nbank 50\n", kDefaults, kDamaged},
    {"bank beyond 180", "bank 200\n", kDefaults, kDamaged},
    {"bank 0", "bank 0\n", kDefaults, kDamaged},
    {"g-min not below g-max", "g-min 2\ng-max 2\n", kDefaults, kDamaged},
    {"sink rate 0", "sink 0\n", kDefaults, kDamaged},
    {"negative height", "sink-height -5\n", kDefaults, kDamaged},
    {"infinite value", "bank inf\n", kDefaults, kDamaged},
    {"binary bytes", "bank 45\n\x01\x02\xff\n", kDefaults, kDamaged},
};

// Start-up's alerts in a server folder of its own; the texts of the notices it raised.
std::vector<std::string> startIn(const TempDir& dir, ServerState& state) {
    FakeGui gui{state};
    state.gui = &gui;
    state.serverDir = dir.path;
    startAlerts(state);
    EXPECT_EQ(state.alerts.ready.load(), 1);
    EXPECT_TRUE(state.alerts.log.isOpen());
    // Start-up only queues its notices; this call shows them, and the fake gui records them as
    // boxes.
    showPendingNotices(state);
    std::vector<std::string> texts;
    for (const auto& box : gui.boxes()) {
        EXPECT_EQ(box.caption, "Warning");
        texts.push_back(box.text);
    }
    // The gui is local to this function while the state outlives it, so the pointer must not be
    // left behind.
    state.gui = nullptr;
    return texts;
}

TEST(AlertLimitsFile, MissingDamagedOrEditedAtStartUp) {
    for (const LimitsCase& c : kLimitsCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::filesystem::create_directory(dir.file("UserData"));
        if (c.file != nullptr) std::ofstream(dir.file("Alerts.txt"), std::ios::binary) << c.file;
        ServerState state;
        const std::vector<std::string> told = startIn(dir, state);
        const AlertLimits& l = state.alerts.limits;
        EXPECT_EQ(state.alerts.setLimits.bankDeg, l.bankDeg);  // what the dialog starts from
        EXPECT_EQ(l.bankDeg, c.limits.bankDeg);
        EXPECT_EQ(l.gMin, c.limits.gMin);
        EXPECT_EQ(l.gMax, c.limits.gMax);
        EXPECT_EQ(l.sinkFtMin, c.limits.sinkFtMin);
        EXPECT_EQ(l.sinkBelowFt, c.limits.sinkBelowFt);
        EXPECT_EQ(l.onsetS, c.limits.onsetS);
        EXPECT_EQ(l.clearS, c.limits.clearS);
        EXPECT_EQ(l.bankMarginDeg, c.limits.bankMarginDeg);
        EXPECT_EQ(l.gMargin, c.limits.gMargin);
        EXPECT_EQ(l.sinkMarginFtMin, c.limits.sinkMarginFtMin);
        EXPECT_EQ(l.watchEveryUser, c.limits.watchEveryUser);
        EXPECT_EQ(state.views.watchEveryUser.load(), c.limits.watchEveryUser ? kOn : kOff);
        EXPECT_EQ(told, c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{});
        // A damaged file stays for the operator to mend.
        if (c.file != nullptr) {
            EXPECT_EQ(dir.read("Alerts.txt"), c.file);
        }
    }
}

TEST(AlertLimitsFile, AMissingFileIsMadeWithTheDefaultsSilently) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("UserData"));
    {
        ServerState first;
        EXPECT_TRUE(startIn(dir, first).empty());
    }
    EXPECT_EQ(dir.read("Alerts.txt"), kDefaultAlertLimitsText);
    ServerState second;
    EXPECT_TRUE(startIn(dir, second).empty());
}

TEST(AlertLimitsFile, EditedLimitsAreTheOnesJudgedBy) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("UserData"));
    std::ofstream(dir.file("Alerts.txt")) << "bank 30\nonset 0\n";
    ServerState state;
    FakeGui gui{state};
    state.gui = &gui;
    state.serverDir = dir.path;
    ASSERT_TRUE(state.slots.create(1));
    ASSERT_TRUE(allocateSlot(state.slots, 0, 5));
    std::strcpy(state.slots.slot(0).callsign, "ALPHA");
    startAlerts(state);
    state.alerts.clock = fixedTime;
    const auto body = naviBody(with([](Flight& f) { f.bankDeg = 35; }));
    storeSnapshot(state, 0, SnapshotKind::Navigation, body.data());
    EXPECT_EQ(dir.read("UserData/alerts.log"),
              "2026-03-07T09:05:04.250Z   ALPHA   bank   start   35.00 deg\r\n");
}

}  // namespace
