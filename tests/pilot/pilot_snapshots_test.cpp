// The snapshot bodies read back through the server views' conversions give the aircraft's values,
// and the simulated flight is coherent from one instant to the next.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "aircraft.h"
#include "snapshots.h"
#include "wire.h"

using namespace pilot;

namespace {

// Simulated aircraft states are encoded into the navi, gpsd, radi and elec bodies, then read back
// at fixed byte offsets and compared with the state they came from. The decoding arithmetic is
// written out here, apart from the encoders, so a changed scale or offset on the encoding side
// shows up as a mismatch. For navi and gpsd, tables pair one decoded value with one state member,
// and a loop checks them. The flight tests leave the bodies mostly aside and compare states of the
// same flight at different times. Each test builds its own aircraft, so their order does not
// matter.
constexpr double kTwo32 = 4294967296.0;

// The views' conversions, written out again here from their definitions.
double viewGpsLat(std::int64_t v) {
    // The value is fixed point with 32 fraction bits. The factor equals 360 / 40007000, the same
    // degrees per metre that the navi latitude uses below.
    return static_cast<double>(v) / kTwo32 * 8.998425275576774e-6;
}
double viewGpsLon(std::int64_t v) {
    // A whole turn is 2^64, divided out in two steps of 2^32: a raw value of 2^62 reads as 90
    // degrees, and negative values lie west.
    return static_cast<double>(v) / kTwo32 / kTwo32 * 360.0;
}
double viewGpsAngle(double v) {
    // The rounded pi matters: with a more exact one on the encoding side, a heading of 300 degrees
    // would read back about 4e-8 off, outside the 1e-9 tolerance of the rows that use this.
    return v * 360.0 / 2.0 / 3.141592654;
}
double bcdDigits(std::uint32_t v) {
    // Each group of four bits is one decimal digit, so 0x2345 gives 2345. Bits above the lowest
    // sixteen are ignored.
    return ((v >> 12) & 15) * 1000.0 + ((v >> 8) & 15) * 100.0 + ((v >> 4) & 15) * 10.0 + (v & 15);
}
double bcdFrequency(std::uint32_t v) {
    // The leading 1 of the frequency is not stored: 0x2345 gives 2345, then 12345, then 123.45
    // MHz.
    return (bcdDigits(v) + 10000.0) / 100.0;
}

// One row of a table. Offsets inside shown count from the start of the body, without the four-byte
// tag that precedes it on the wire.
struct Field {
    const char* name;
    std::function<double(const std::uint8_t*)> shown;  // what the view computes from the body
    std::function<double(const AircraftState&)> expected;
    double tolerance;
};

AircraftState sampleState() {
    // 123.4 s into the flight the clock stands at 10:02:03, so hour, minute and second all differ
    // and a swap between their slots would be noticed.
    return Aircraft().at(123.4);
}

}  // namespace

TEST(PilotSnapshots, NavigationBodyReadsBackAsTheAircraft) {
    const AircraftState s = sampleState();
    const auto body = encodeNavi(s);
    // A tolerance of 0 demands the identical number, for values stored unscaled; scaled ones get
    // room for rounding. Latitude, for example, is stored in metres: 45 degrees is held as
    // 5000875, and 5000875 * 360 / 40007000 gives 45 again.
    const Field fields[] = {
        {"latitude", [](auto p) { return getF64(p + 8) * 360 / 40007000; },
         [](auto& s) { return s.lat; }, 1e-9},
        {"longitude", [](auto p) { return getF64(p + 16) * 360 / 281474976710656.0; },
         [](auto& s) { return s.lon; }, 1e-9},
        {"altitude", [](auto p) { return getF64(p + 24) / 0.3048; },
         [](auto& s) { return s.altFt; }, 1e-9},
        {"airspeed", [](auto p) { return getF64(p + 48); }, [](auto& s) { return s.iasKt; }, 0},
        {"mach", [](auto p) { return getF64(p + 64) * 3.2 / 64000; },
         [](auto& s) { return s.mach; }, 1e-12},
        {"vert air speed m/s", [](auto p) { return getF64(p + 72) / 256; },
         [](auto& s) { return s.vsFpm / 60 * 0.3048; }, 1e-9},
        {"north speed", [](auto p) { return getF64(p + 88); }, [](auto& s) { return s.northFps; },
         0},
        {"vertical speed", [](auto p) { return getF64(p + 104) * 60; },
         [](auto& s) { return s.vsFpm; }, 1e-9},
        {"g force", [](auto p) { return getF64(p + 160) / 624; }, [](auto& s) { return s.gForce; },
         1e-12},
        {"delta heading", [](auto p) { return getF64(p + 184) * 360 / 65536; },
         [](auto& s) { return s.turnRateDps; }, 1e-12},
        {"bank", [](auto p) { return getF64(p + 216); }, [](auto& s) { return s.bankDeg; }, 0},
        {"heading", [](auto p) { return getF64(p + 240); }, [](auto& s) { return s.headingMagDeg; },
         0},
        {"heading true", [](auto p) { return getF64(p + 280); },
         [](auto& s) { return s.headingTrueDeg; }, 0},
        {"ground alt m", [](auto p) { return getF64(p + 344) * 256; },
         [](auto& s) { return s.groundElevFt * 0.3048; }, 1e-9},
        {"zulu hour", [](auto p) { return getU16(p + 364); }, [](auto& s) { return s.hour; }, 0},
        {"zulu minute", [](auto p) { return getU16(p + 360); }, [](auto& s) { return s.minute; },
         0},
        {"zulu second", [](auto p) { return getU16(p + 362); }, [](auto& s) { return s.second; },
         0},
        {"flight time h", [](auto p) { return getF64(p + 384) * 10; },
         [](auto& s) { return s.t / 3600; }, 1e-12},
        {"local second", [](auto p) { return getI32(p + 392); },
         [](auto& s) { return s.secondsOfDay; }, 0},
        {"time factor", [](auto p) { return static_cast<std::int32_t>(getI64(p + 376)); },
         [](auto&) { return 1; }, 0},
    };
    for (const auto& f : fields)
        EXPECT_NEAR(f.shown(body.data()), f.expected(s), f.tolerance) << f.name;
    EXPECT_EQ(getI32(body.data()), 1) << "flying";
    // 2004-06-15 10:02:03 Zulu is a Tuesday, the 167th day of a leap year.
    EXPECT_EQ(getU16(body.data() + 396), 1);
    // The weekday checked just above reads 1 for a Tuesday, so it counts from Monday as 0, while
    // month and day count from 1.
    EXPECT_EQ(getU16(body.data() + 398), 6);
    EXPECT_EQ(getU16(body.data() + 400), 15);
    // The day of the year also counts from 1: 31 + 29 + 31 + 30 + 31 + 15 = 167.
    EXPECT_EQ(getU16(body.data() + 352), 167);
    EXPECT_EQ(getI32(body.data() + 356), 2004);
}

TEST(PilotSnapshots, GpsBodyReadsBackAsTheAircraftAndItsPlan) {
    const AircraftState s = sampleState();
    const auto body = encodeGpsd(s);
    const std::uint8_t* p = body.data();
    // Some rows force an unusual scale on the body. Distances are divided by 1855 on reading but
    // by 1852 on the expected side, so 1852 m has to be stored as 1855 to read as one mile.
    // Altitude is multiplied by 0.3048 on reading, so the body holds the feet divided by 0.3048.
    const Field fields[] = {
        {"latitude", [](auto p) { return viewGpsLat(getI64(p + 8)); },
         [](auto& s) { return s.lat; }, 1e-9},
        {"longitude", [](auto p) { return viewGpsLon(getI64(p + 16)); },
         [](auto& s) { return s.lon; }, 1e-9},
        {"altitude ft", [](auto p) { return getI64(p + 24) * 30.48 / kTwo32 / 100; },
         [](auto& s) { return s.altFt; }, 1e-6},
        {"mag var", [](auto p) { return viewGpsAngle(getF64(p + 32)); },
         [](auto& s) { return s.magVarDeg; }, 1e-9},
        {"ground speed kt", [](auto p) { return getF64(p + 40) * 1.943844; },
         [](auto& s) { return s.gsKt; }, 1e-9},
        {"real heading", [](auto p) { return viewGpsAngle(getF64(p + 48)); },
         [](auto& s) { return s.headingTrueDeg; }, 1e-9},
        {"heading", [](auto p) { return viewGpsAngle(getF64(p + 56)); },
         [](auto& s) { return s.headingMagDeg; }, 1e-9},
        {"wp lat", [](auto p) { return viewGpsLat(getI64(p + 80)); },
         [](auto& s) { return s.wp.lat; }, 1e-9},
        {"wp lon", [](auto p) { return viewGpsLon(getI64(p + 88)); },
         [](auto& s) { return s.wp.lon; }, 1e-9},
        {"prev wp lat", [](auto p) { return getF64(p + 104); },
         [](auto& s) { return s.prevWp.lat; }, 0},
        {"wp distance nm", [](auto p) { return getF64(p + 128) / 1855; },
         [](auto& s) { return s.wpDistanceM / 1852; }, 1e-12},
        {"wp bearing", [](auto p) { return viewGpsAngle(getF64(p + 136)); },
         [](auto& s) { return s.wpBearingTrueDeg; }, 1e-9},
        {"cross track nm", [](auto p) { return getF64(p + 144) / 1855; },
         [](auto& s) { return s.crossTrackM / 1852; }, 1e-12},
    };
    for (const auto& f : fields) EXPECT_NEAR(f.shown(p), f.expected(s), f.tolerance) << f.name;
    EXPECT_EQ(getI32(p + 64), 1);
    EXPECT_EQ(getI32(p + 68), 1);
    EXPECT_EQ(getI32(p + 168), 4);
    // The name has to fit its eight-byte field, or the text read back would be cut and differ.
    EXPECT_EQ(getText(p + 176, 8), s.wp.name);
}

TEST(PilotSnapshots, RadioBodyHoldsTheTunedStackAndTheStationsAsSeenFromTheAircraft) {
    const Aircraft aircraft;
    const AircraftState s = aircraft.at(40);
    const RadioStack r;
    const auto body = encodeRadi(s, aircraft.options(), r);
    const std::uint8_t* p = body.data();
    // Frequencies are stored without their leading 1, so 122.80 is held as 0x2280.
    EXPECT_DOUBLE_EQ(bcdFrequency(getU32(p + 0)), 122.80);
    EXPECT_DOUBLE_EQ(bcdFrequency(getU32(p + 4)), 113.90);
    EXPECT_DOUBLE_EQ(bcdFrequency(getU32(p + 208)), 121.50);
    EXPECT_DOUBLE_EQ(bcdFrequency(getU32(p + 232)), 118.10);
    EXPECT_DOUBLE_EQ(bcdDigits(getU32(p + 12)), 345);
    EXPECT_DOUBLE_EQ(bcdDigits(getU32(p + 168)), 7000);
    EXPECT_EQ(getText(p + 16, 8), "KES");
    EXPECT_EQ(getI32(p + 40) & 0x80, 0x80) << "NAV2 is an ILS";
    // On the circuit the VOR-DME on the field is always one radius away, and the radial from it
    // points at the aircraft: the reverse of the bearing to it.
    EXPECT_NEAR(getF64(p + 88), 3000.0 / 1852, 1e-6);
    // Here a full turn is 65536 units, so 16384 is 90 degrees, whereas the bearing at offset 120
    // is already in degrees.
    const double radial = getF64(p + 56) * 360 / 65536;
    // Wrapping the difference makes the check hold on both sides of north: radial 10 and bearing
    // 190 differ by -180, which wraps to 180.
    EXPECT_NEAR(wrap360(radial - getF64(p + 120)), 180.0, 1e-6);
    EXPECT_GT(getF64(p + 176), 0) << "NAV1 signal";
    // The raw angles must stay below a full turn: 65536 itself would have to be stored as 0.
    for (int off : {56, 64}) {
        EXPECT_GE(getF64(p + off), 0);
        EXPECT_LT(getF64(p + off), 65536);
    }
}

TEST(PilotSnapshots, ElectricsFollowTheEngines) {
    const AircraftState s = sampleState();
    Engines twin(2);
    auto body = encodeElec(s, twin);
    // The engines' values lie 16 bytes apart, at 48, 64 and 80; a slot without an engine reads 0.
    EXPECT_DOUBLE_EQ(getF64(body.data() + 48), 28.5);
    EXPECT_DOUBLE_EQ(getF64(body.data() + 64), 28.5);
    EXPECT_DOUBLE_EQ(getF64(body.data() + 80), 0.0) << "no third engine";
    // Each engine is stopped by a different action, so both ways are shown to end its output. The
    // aircraft state stays the same, which leaves the engines as the sole cause of the change in
    // the second body.
    twin.apply(1, kModeSet, kActionFail);
    twin.apply(2, kModeSet, kActionCloseValve);
    body = encodeElec(s, twin);
    EXPECT_DOUBLE_EQ(getF64(body.data() + 48), 0.0);
    EXPECT_DOUBLE_EQ(getF64(body.data() + 64), 0.0);
    EXPECT_DOUBLE_EQ(getF64(body.data() + 16), 24.2) << "bus on the battery";
    EXPECT_EQ(getI32(body.data() + 204), 1) << "master switch";
}

TEST(PilotSnapshots, BcdEncodingMatchesTheViewsReading) {
    // Four digits cover 100.00 to 199.99 MHz. 108.00 checks that a leading zero digit is kept,
    // 199.99 the upper end.
    const struct {
        double mhz;
        std::uint32_t bits;
    } cases[] = {{123.45, 0x2345}, {122.50, 0x2250}, {108.00, 0x0800}, {199.99, 0x9999}};
    for (const auto& c : cases) {
        EXPECT_EQ(frequencyBcd(c.mhz), c.bits) << c.mhz;
        EXPECT_DOUBLE_EQ(bcdFrequency(c.bits), c.mhz);
    }
    EXPECT_EQ(toBcd(1200), 0x1200u);
}

TEST(PilotFlight, StatesAreCoherentFromOneSecondToTheNext) {
    for (FlightKind kind : {FlightKind::Circuit, FlightKind::Track}) {
        FlightOptions o;
        o.kind = kind;
        o.trackHeadingDeg = 60;
        const Aircraft aircraft(o);
        for (double t : {0.0, 50.0, 300.0, 1000.0}) {
            const AircraftState a = aircraft.at(t), b = aircraft.at(t + 1.0);
            const LocalPoint pa = toLocal(o, a.lat, a.lon), pb = toLocal(o, b.lat, b.lon);
            // At 100 kt this is 51.44 m. The distance is a straight chord, but on a 3000 m circle
            // it is under a millimetre shorter than the arc.
            EXPECT_NEAR(distanceM(pa, pb), o.speedKt * 1852 / 3600, 0.05) << t;
            // The chord points along the heading halfway through the second. At 100 kt on a 3000 m
            // circle the turn is about 0.98 degrees a second, so the two differ by about 0.49,
            // within the 0.6 allowed.
            EXPECT_NEAR(wrap180(bearingDeg(pa, pb) - a.headingTrueDeg), 0, 0.6)
                << t;  // half a second of turn
            // Feet gained in one second, times 60, are feet per minute.
            EXPECT_NEAR((b.altFt - a.altFt) * 60, a.vsFpm, 2.0) << t;
            EXPECT_NEAR(wrap180(a.headingTrueDeg - a.headingMagDeg), o.magVarDeg, 1e-9);
            EXPECT_NEAR(a.wpDistanceM, distanceM(pa, toLocal(o, a.wp.lat, a.wp.lon)), 1e-6);
        }
        // Another flight built from the same options flies the same path: the snapshots that
        // the pilot would send are the same bytes.
        const Aircraft again(o);
        for (double t : {0.0, 77.7, 1000.0}) {
            EXPECT_EQ(encodeNavi(aircraft.at(t)), encodeNavi(again.at(t))) << t;
            EXPECT_EQ(encodeGpsd(aircraft.at(t)), encodeGpsd(again.at(t))) << t;
        }
    }
    // A left-hand circuit: turning left, banked left, on the circle.
    const Aircraft circuit;
    const AircraftState s = circuit.at(10);
    EXPECT_LT(s.turnRateDps, 0);
    EXPECT_LT(s.bankDeg, 0);
    // The field is the origin of the local coordinates, so the distance from {0, 0} is the
    // circuit's radius.
    EXPECT_NEAR(distanceM(toLocal(circuit.options(), s.lat, s.lon), {0, 0}), 3000, 1e-3);
}

// The clock of a flight time given in milliseconds is that many milliseconds after 10:00:00, for
// every one of them: cutting a double's fraction gave some the millisecond before, so two samples
// 1 ms apart could carry the same clock.
TEST(PilotFlight, TheClockCountsEveryMillisecond) {
    const Aircraft aircraft;
    // 200 seconds run through every second and three changes of minute, up to 10:03:19.999.
    for (long ms = 0; ms < 200000; ++ms) {
        const AircraftState s = aircraft.at(static_cast<double>(ms) / 1000.0);
        // For ms = 61005 the clock is 10:01:01.005, which adds up to 36061005, that is 36000000 +
        // 61005.
        const long clock = ((s.hour * 60L + s.minute) * 60 + s.second) * 1000 + s.millisecond;
        ASSERT_EQ(clock, 10 * 3600 * 1000L + ms) << ms;
    }
}
