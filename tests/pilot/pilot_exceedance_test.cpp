// The scripted exceedances: --exceed as the command line takes it, and the flight in and out of
// each exceedance as the server's alerts judge its "navi" body.
#include <gtest/gtest.h>

#include <vector>

#include "aircraft.h"
#include "alerts/alerts.h"
#include "exceedance.h"
#include "options.h"
#include "snapshots.h"

using namespace pilot;

namespace {

// The server's snapshot alerts, as bits, that the aircraft shows at time t.
std::uint32_t alertsAt(const Aircraft& a, double t) {
    // alertsOf also fills an array of values, which is dropped here because the tests look at the
    // bits alone. The state is encoded first, so the limits are applied to what would be sent and
    // not to the aircraft's own fields.
    double values[kSnapshotAlerts];
    return alertsOf(encodeNavi(a.at(t)).data(), AlertLimits{}, values);
}

}  // namespace

// Each text is parsed into a fresh Exceedance. Accepted ones are compared field by field, refused
// ones by a part of their reason, so the rest of the message may change freely.
TEST(PilotExceedance, TheSwitchIsReadOrRefusedWithItsReason) {
    struct Case {
        const char* text;
        bool ok;
        ExceedKind kind;
        int pilot;
        double fromS, toS;
        const char* why;  // a part of the reason given
    };
    // Pilot 0 in an accepted row means that the text named no pilot, which is why "stall@0" itself
    // has to be refused. Seconds may have a fraction without a leading digit, as .5 is read as
    // 0.5, but a sign or an exponent is refused. In refused rows the kind, pilot and times are
    // placeholders that the loop skips.
    const Case cases[] = {
        {"stall@2:5-10", true, ExceedKind::Stall, 2, 5, 10, ""},
        {"overspeed:0-3", true, ExceedKind::Overspeed, 0, 0, 3, ""},
        {"bank@1:2.5-7.25", true, ExceedKind::Bank, 1, 2.5, 7.25, ""},
        {"g@12:.5-1", true, ExceedKind::G, 12, 0.5, 1, ""},
        {"sink:30-49.5", true, ExceedKind::Sink, 0, 30, 49.5, ""},
        {"stal@1:5-10", false, {}, 0, 0, 0, "ALERT is one of stall, overspeed, bank, g, sink"},
        {"Stall:5-10", false, {}, 0, 0, 0, "ALERT is one of"},
        {"@1:5-10", false, {}, 0, 0, 0, "ALERT is one of"},
        {"stall@0:5-10", false, {}, 0, 0, 0, "PILOT is a pilot's number, 1 or more"},
        {"stall@:5-10", false, {}, 0, 0, 0, "PILOT"},
        {"stall@one:5-10", false, {}, 0, 0, 0, "PILOT"},
        {"stall@-1:5-10", false, {}, 0, 0, 0, "PILOT"},
        {"stall@1", false, {}, 0, 0, 0, "expected ALERT@PILOT:FROM-TO"},
        {"stall@1:5", false, {}, 0, 0, 0, "FROM-TO are seconds"},
        {"stall@1:5-", false, {}, 0, 0, 0, "FROM-TO are seconds"},
        {"stall@1:-1-5", false, {}, 0, 0, 0, "FROM-TO are seconds"},
        {"stall@1:1e1-20", false, {}, 0, 0, 0, "FROM-TO are seconds"},
        {"stall@1:5-1.2.3", false, {}, 0, 0, 0, "FROM-TO are seconds"},
        {"stall@1:10-5", false, {}, 0, 0, 0, "FROM must come before TO"},
        {"stall@1:5-5", false, {}, 0, 0, 0, "FROM must come before TO"},
    };
    for (const Case& c : cases) {
        Exceedance e;
        std::string why;
        ASSERT_EQ(parseExceedance(c.text, e, why), c.ok) << c.text << ": " << why;
        if (c.ok) {
            EXPECT_EQ(e.kind, c.kind) << c.text;
            EXPECT_EQ(e.pilot, c.pilot) << c.text;
            EXPECT_DOUBLE_EQ(e.fromS, c.fromS) << c.text;
            EXPECT_DOUBLE_EQ(e.toS, c.toS) << c.text;
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
        }
    }
}

// The parsed options first hold all three exceedances together; pilotNumber then picks those that
// concern one pilot.
TEST(PilotExceedance, TheCommandLineGivesEachPilotItsOwnAndRefusesWhatCannotBeFlown) {
    const CliOptions c = parseArgs({"--pilots", "3", "--exceed", "stall@2:5-10", "--exceed",
                                    "bank:1-2", "--exceed", "g@3:4-6"},
                                   23);
    ASSERT_EQ(c.error, "");
    ASSERT_EQ(c.pilot.flight.exceedances.size(), 3u);
    // The index k counts from 0 while the switch counts from 1, so "stall@2" belongs to k = 1.
    // "bank" names no pilot and reaches all three, and the order of the command line is kept.
    const auto kinds = [&](int k) {
        std::vector<ExceedKind> out;
        for (const Exceedance& e : pilotNumber(c.pilot, k, 3).flight.exceedances)
            out.push_back(e.kind);
        return out;
    };
    EXPECT_EQ(kinds(0), std::vector<ExceedKind>{ExceedKind::Bank});
    EXPECT_EQ(kinds(1), (std::vector<ExceedKind>{ExceedKind::Stall, ExceedKind::Bank}));
    EXPECT_EQ(kinds(2), (std::vector<ExceedKind>{ExceedKind::Bank, ExceedKind::G}));

    // These errors are compared in full, so changing the wording means changing it here too. In
    // the last row the stall names no pilot and therefore also concerns pilot 1, whose overspeed
    // overlaps it from 9.5 to 10 s. Ranges that merely touch, such as 5-10 and 10-12, are accepted
    // below.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } bad[] = {
        {{"--exceed", "spin@1:5-10"},
         "bad value for --exceed: spin@1:5-10 (ALERT is one of stall, overspeed, bank, g, sink)"},
        {{"--exceed"}, "--exceed needs a value (ALERT@PILOT:FROM-TO)"},
        // --pilots may come after the switch: the pilot is checked against it at the end.
        {{"--exceed", "sink@3:5-10", "--pilots", "2"},
         "bad value for --exceed: sink@3:5-10 (there is no pilot 3 with --pilots 2)"},
        {{"--exceed", "stall:5-10", "--exceed", "overspeed@1:9.5-12"},
         "bad value for --exceed: stall:5-10 and overspeed@1:9.5-12 (a pilot cannot stall and "
         "overspeed at once)"},
    };
    for (const auto& b : bad) EXPECT_EQ(parseArgs(b.args, 23).error, b.error) << b.args[0];
    // One after the other, or for different pilots, they can.
    EXPECT_EQ(parseArgs({"--exceed", "stall:5-10", "--exceed", "overspeed:10-12"}, 23).error, "");
    EXPECT_EQ(
        parseArgs({"--pilots", "2", "--exceed", "stall@1:5-10", "--exceed", "overspeed@2:5-10"}, 23)
            .error,
        "");
    EXPECT_NE(helpText(23).find("--exceed ALERT@PILOT:FROM-TO"), std::string::npos);
}

// Both kinds of flight are run with each of the five exceedances, next to a flight without one
// that serves as the reference.
TEST(PilotExceedance, EachExceedanceRaisesItsAlertOnlyInItsTimeAndTheFlightComesBack) {
    const struct {
        ExceedKind kind;
        AlertKind alert;
    } cases[] = {
        {ExceedKind::Stall, kAlertStall}, {ExceedKind::Overspeed, kAlertOverspeed},
        {ExceedKind::Bank, kAlertBank},   {ExceedKind::G, kAlertG},
        {ExceedKind::Sink, kAlertSink},
    };
    for (FlightKind flight : {FlightKind::Circuit, FlightKind::Track}) {
        for (const auto& c : cases) {
            FlightOptions o;
            o.kind = flight;
            // Built while the options hold no exceedance, so it gives the undisturbed flight to
            // compare with.
            const Aircraft normal(o);
            o.exceedances = {{c.kind, 0, 10, 20}};
            Aircraft a(o);
            // The times 10 to 20 count from this origin, so in flight time the exceedance lasts
            // from 13 to 23 s: 12.9 is still quiet, 13.0 and 22.9 raise the alert, and 23.0 is
            // quiet again.
            a.setExceedanceOrigin(3);  // admitted 3 s into the flight
            const std::string name = exceedName(c.kind);
            // Time 53 is asked for before 13, so the state must follow from the time given and not
            // from the order of the calls.
            for (double t : {0.0, 12.9, 53.0}) EXPECT_EQ(alertsAt(a, t), 0u) << name << " " << t;
            // Comparing the whole mask also proves that no second alert comes on beside the wanted
            // one.
            for (double t : {13.0, 13.1, 18.0, 22.9})
                EXPECT_EQ(alertsAt(a, t), 1u << c.alert) << name << " " << t;
            // Afterwards nothing is on; within a minute the flight is the normal one again.
            for (double t : {23.0, 30.0, 40.0}) EXPECT_EQ(alertsAt(a, t), 0u) << name << " " << t;
            const AircraftState back = a.at(83), expected = normal.at(83);
            // 83 s is 60 s after the end at 23 s. The comparison is exact on purpose: the flight
            // must be the normal one again, not merely close to it.
            EXPECT_EQ(back.iasKt, expected.iasKt) << name;
            EXPECT_EQ(back.altFt, expected.altFt) << name;
            EXPECT_EQ(back.bankDeg, expected.bankDeg) << name;
            EXPECT_EQ(back.gForce, expected.gForce) << name;
            EXPECT_EQ(back.vsFpm, expected.vsFpm) << name;
        }
    }
}

// The height is checked at the start of the sink, then step by step through the descent and the
// climb back, and finally for a sink long enough to reach its floor.
TEST(PilotExceedance, ASinkStartsBelowTheLimitHeightAndClimbsBackAsItsVerticalSpeedSays) {
    FlightOptions o;
    o.kind = FlightKind::Track;
    o.altitudeFt = o.fieldElevationFt + 3000;  // far above the sink's height
    o.exceedances = {{ExceedKind::Sink, 0, 5, 10}};
    const Aircraft a(o);
    const AircraftState start = a.at(5);
    // The flight is at 3000 ft above the field, yet at 5 s the height is already kSinkStartFt: the
    // sink begins there at once instead of descending from the cruise.
    EXPECT_DOUBLE_EQ(start.altFt - start.groundElevFt, kSinkStartFt);
    EXPECT_DOUBLE_EQ(start.vsFpm, -kSinkFpm);
    // Each step of 0.1 s moves the altitude by what the vertical speed says, in and after it.
    // (From 692 ft the climb back to 3000 ft takes 138 s.)
    for (int k = 50; k < 1450; ++k) {
        // The steps run from 5.0 to 145.0 s, which ends before the climb levels off at about 148 s
        // (10 + 138).
        const double t = k / 10.0;
        const double step = a.at((k + 1) / 10.0).altFt - a.at(t).altFt;
        // Feet per minute times 0.1 s is a division by 600, so a climb of 1000 ft/min gives about
        // 1.67 ft per step.
        EXPECT_NEAR(step, a.at(t).vsFpm / 600, 1e-6) << t;
    }
    // At 149 s the climb is over, and the altitude must be the set one with no vertical speed
    // left.
    EXPECT_DOUBLE_EQ(a.at(149).altFt, o.altitudeFt);
    EXPECT_EQ(a.at(149).vsFpm, 0);
    // A long one levels off above the ground, where the alert ends.
    o.exceedances = {{ExceedKind::Sink, 0, 0, 60}};
    const Aircraft longer(o);
    // 59 s is still inside the 0 to 60 range, so the descent has stopped at the floor and not
    // because its time ran out.
    EXPECT_DOUBLE_EQ(longer.at(59).altFt - o.fieldElevationFt, kSinkFloorFt);
    EXPECT_EQ(longer.at(59).vsFpm, 0);
}
