// Variable values for recording samples and crossing reports.
#include "variables.h"

#include <algorithm>
#include <cmath>

namespace pilot {

namespace {

// Turns a variable's identifier and a type code into the bytes of one value, taken from the
// aircraft, engine and radio state in a SampleContext. appendValue is the way in: it reserves the
// room valueWidth gives, then fills it from rawValue for numbers or textValue for text, while the
// two special identifiers are written straight from the state. rawValue tries the identifier
// ranges with arithmetic layouts first, then the radio frequencies, then a switch over single
// variables. Nothing is kept between calls, so equal contexts give equal bytes.
constexpr double kFt = 0.3048;

double frequencyOf(int id, const RadioStack& r) {
    switch (id) {
        case 23:
            return r.com1;
        case 24:
            return r.nav1;
        case 27:
            return r.nav2;
        case 617:
            return r.com1Stby;
        case 870:
            return r.com2;
        case 871:
            return r.com2Stby;
        case 872:
            return r.nav1Stby;
        case 873:
            return r.nav2Stby;
        default:
            return 0;
    }
}

// Values of the per-engine block (ENGINEn and the 34 variables after it) for engine n.
double engineValue(int n, int k, const SampleContext& c) {
    // Engines are numbered from 1. The presence test comes first so that engine(n) is asked only
    // for engines within the count.
    const bool present = n <= c.engines.count();
    const bool running = present && c.engines.engine(n).running;
    switch (k) {
        case 0:
            return present ? 1 : 0;  // ENGINEn
        case 1:
            return present ? 75.0 * 16384 / 100 : 0;  // throttle, percent
        case 4:
            return running ? 1 : 0;  // combustion
        case 8:
            return running ? 85.0 * 16384 / 100 : 0;  // N1, percent
        case 9:
            return running ? 90.0 * 16384 / 100 : 0;  // N2, percent
        case 17:
            return running ? 650.0 * 16384 / 860 : 0;  // EGT
        case 20:
            return present ? (running ? 85.0 : 20.0) * 16384 / 140 : 0;  // oil temperature
        case 21:
            return running ? 60.0 * 16384 / 55 : 0;  // oil pressure
        case 25:
            // Has no presence test: an absent engine reads like a stopped one, 29.9 * 1024 =
            // 30617.6.
            return (running ? 24.0 : 29.9) * 65536 / 64;  // manifold pressure, inHg
        default:
            return 0;
    }
}

}  // namespace

bool isSpecialType(int type) {
    return type == 255 || type == -1;
}

int valueWidth(int id, int type) {
    // Special types take their width from the identifier, not the type: four 32-bit integers for
    // the time, three doubles for the position. These widths must match what appendValue writes,
    // since it reserves exactly this much.
    if (isSpecialType(type)) return id == kIdSystemTime ? 16 : id == kIdOrientedPosition ? 24 : 0;
    switch (type) {
        case kTypeN:
            return 8;
        case kTypeB:
        case kTypeE:
        case kTypeF:
        case kTypeD:
            return 4;
        case kTypeC:
            return 16;
        default:
            return 0;
    }
}

double rawValue(int id, const SampleContext& c) {
    const AircraftState& s = c.state;
    if (id >= 127 && id <= 266) return engineValue((id - 127) / 35 + 1, (id - 127) % 35, c);
    if (id >= 558 && id <= 597) {  // GENERAL_ENGINEn_*: ten per engine
        const int n = (id - 558) / 10 + 1, k = (id - 558) % 10;
        const bool present = n <= c.engines.count();
        if (k == 0) return present ? 75.0 : 0;                              // throttle, percent
        if (k == 6) return present && c.engines.engine(n).failed ? 1 : 0;   // failure
        if (k == 8) return present && c.engines.engine(n).running ? 1 : 0;  // generator active
        return 0;
    }
    if (id >= 895 && id <= 898) {  // GENERAL_ENGINEn_FUEL_VALVE
        const int n = id - 894;
        return n <= c.engines.count() && c.engines.engine(n).valveOpen ? 1 : 0;
    }
    if (isBcdFrequency(id) && id != 38) return frequencyOf(id, c.radios);
    const LocalPoint me = toLocal(c.flight, s.lat, s.lon);
    switch (id) {
        case 1:  // TICK18
            return c.sampleNumber >= 0 ? static_cast<double>(c.sampleNumber)
                                       : std::floor(s.t * 18.2);
        case 2:
            return s.groundElevFt * kFt;  // GROUND_ALTITUDE, m
        case 3:
        case 6:
            return s.hour;
        case 4:
        case 7:
            return s.minute;
        case 5:
            return s.second;
        case 8:
            return s.dayOfYear;
        case 9:
            return s.year;
        case 16:
            return c.radios.adfKhz;
        case 18:
            return 0;
        case 20:
            return 255.0 * std::max(0.0, 1 - distanceM(me, c.radios.adfAt) / 185200.0);
        case 31:
            return distanceM(me, c.radios.nav1At) / 1852.0;  // DME1 distance, nm
        case 32:
            return s.gsKt;
        case 38:
            return c.radios.transponder;
        case 60:
            return s.onGround ? 1 : 0;
        case 61:
            return s.iasKt;
        case 62:
            return s.tasKt;
        case 63:
            return 163.0 * 128;  // barber pole, kt
        case 64:
            return s.mach * 65536 / 3.2;
        case 65:
            return s.vsFpm / 60 * kFt * 256;  // vertical speed, m/s
        case 66:
            return 0.30;
        case 67:
            return s.iasKt < 48 || s.stallWarning ? 1 : 0;
        case 68:
            return s.iasKt > 163 ? 1 : 0;
        case 69:
            return 0;
        case 70:
            return s.turnRateDps * 65536 / 3.2;
        case 71:
            return s.lat * 40000700.0 / 360;
        case 72:
            return s.lon * 281474976710656.0 / 360;
        case 73:
            return s.altFt * kFt;  // metres; read as feet
        case 74:
            return s.altFt;
        case 75:
            return 1013.25;
        case 76:
            return 29.92;
        case 77:
        case 78:
            return s.pitchDeg;
        case 79:
        case 80:
            return s.bankDeg;
        case 81:
        case 83:
        case 84:
            return s.headingMagDeg;
        case 82:
            return s.magVarDeg;
        case 85:
            return 0;
        case 86:
            return s.headingTrueDeg;
        case 267:
            return c.engines.count();
        case 341:
            return 15.0 - 2.0 * s.altFt / 1000;  // ambient temperature, C
        case 342:
            return (1013.25 - s.altFt / 30) * 16;  // ambient pressure, mbar
        case 343:
        case 344:
            return 0;  // calm
        case 351:
            return s.gForce * 624;
        case 366:
            return s.t / 3600 * 10;  // flight time, hours
        case 386:
            return 40.0 - s.t * 8 / 3600;  // fuel, gallons
        case 389:
            return (40.0 - s.t * 8 / 3600) / 50;  // fuel, fraction of 50 gal
        case 551:
            return s.gsKt * 1852 / 3600 / kFt;  // ground velocities, ft/s
        case 552:
            return 0;
        case 553:
        case 556:
            return s.vsFpm / 60;
        case 554:
            return s.northFps;
        case 555:
            return s.eastFps;
        case 604:
            return s.t;  // elapsed seconds
        case 750:
            return 20.7;  // electrics
        case 751:
            return c.engines.runningCount() > 0 ? 0.0 : 20.7;
        case 752:
            return c.engines.runningCount() > 0 ? 24.6 : 24.2;
        case 753:
            return c.engines.runningCount() > 0 ? 28.0 : 24.2;
        case 754:
            return 14.5;
        case 828:
            return s.lat;
        case 829:
            return s.lon;
        case 830:
            return s.altFt * kFt;  // metres; read as feet
        case 832:
            return s.gsKt * 1852 / 3600;  // m/s
        case 835:
            return s.wpDistanceM;
        default:
            return 50.0 + 10.0 * std::sin(s.t / 10.0 + id);
    }
}

std::string textValue(int id, const SampleContext& c) {
    switch (id) {
        case 19:
            return c.radios.adfId;
        case 47:
            return c.radios.nav1Id;
        case 56:
            return c.radios.nav2Id;
        case 839:
            return c.state.wp.name;  // GPS_WP_STRING
        default:
            // Other identifiers get a text that names them, such as VAR100 for 100.
            return "VAR" + std::to_string(id);
    }
}

void appendValue(Bytes& out, int id, int type, const SampleContext& c) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(valueWidth(id, type)));
    // Taken after the resize, which may move the buffer. The new bytes are zero, and a width of 0
    // adds none, so the branches below must then write nothing.
    std::uint8_t* p = out.data() + at;
    if (isSpecialType(type)) {
        if (id == kIdSystemTime) {
            putU32(p, static_cast<std::uint32_t>(c.state.hour));
            putU32(p + 4, static_cast<std::uint32_t>(c.state.minute));
            putU32(p + 8, static_cast<std::uint32_t>(c.state.second));
            putU32(p + 12, static_cast<std::uint32_t>(c.state.millisecond));
        } else if (id == kIdOrientedPosition) {
            putF64(p, c.state.lat);
            putF64(p + 8, c.state.lon);
            putF64(p + 16, c.state.altFt);
        }
        return;
    }
    switch (type) {
        case kTypeN:
            putF64(p, rawValue(id, c));
            break;
        case kTypeB:
        case kTypeE:
        case kTypeF:
            // Rounds to the nearest integer and holds the result in range: 13926.4 becomes 13926.
            putI32(p, clampToI32(rawValue(id, c)));
            break;
        case kTypeD:
            if (isBcdFrequency(id) && id != 38) {
                putU32(p, frequencyBcd(rawValue(id, c)));
            } else if (id == 16 || id == 18 || id == 38) {
                // The fraction is cut off before the digits are packed.
                putU32(p, toBcd(static_cast<int>(rawValue(id, c))));
            } else {
                const double v = rawValue(id, c);
                // Limited before the cast, because converting a double outside the target's range
                // is undefined. Negative values become 0, and fractions are cut, not rounded: 2.7
                // gives 2.
                putU32(p, v <= 0 ? 0u : static_cast<std::uint32_t>(std::min(v, 4294967295.0)));
            }
            break;
        case kTypeC:
            // A text of 16 characters or more fills the field and leaves no closing NUL.
            putText(p, 16, textValue(id, c));
            break;
        default:
            break;
    }
}

}  // namespace pilot
