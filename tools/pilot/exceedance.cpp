// Parsing of --exceed and what the aircraft flies during an exceedance.
#include "exceedance.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "aircraft.h"

namespace pilot {

namespace {

constexpr const char* kNames[] = {"stall", "overspeed", "bank", "g", "sink"};
constexpr double kPi = 3.14159265358979323846;
constexpr double kKtToMps = 1852.0 / 3600.0;

// Seconds as digits with at most one decimal point ("5", "2.5", ".5").
bool toSeconds(const std::string& s, double& v) {
    bool digit = false, point = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digit) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool inside(const Exceedance& e, double t) {
    return t >= e.fromS && t < e.toS;
}

// The airspeed's companions, from the indicated airspeed and the altitude.
void setSpeed(AircraftState& s, double iasKt) {
    s.iasKt = iasKt;
    s.tasKt = iasKt * (1.0 + 0.02 * s.altFt / 1000.0);
    s.mach = s.tasKt * kKtToMps / 340.3;
}

// The height above the ground a sink flies at `t` seconds into it, from a start of h0.
double sinkHeight(double h0, double t) {
    return std::max(std::min(h0, kSinkFloorFt), h0 - kSinkFpm * t / 60.0);
}

// A sink: the descent during its time, then the climb back until the normal flight's height is
// reached again. False when the sink has nothing to do with time t (before it, or back up).
bool sinkAt(const Exceedance& e, double t, double originS,
            const std::function<AircraftState(double)>& normal, const AircraftState& now,
            double& altFt, double& vsFpm) {
    if (t < e.fromS) return false;
    const AircraftState atStart = normal(originS + e.fromS);
    const double h0 = std::min(atStart.altFt - atStart.groundElevFt, kSinkStartFt);
    if (t < e.toS) {
        const double h = sinkHeight(h0, t - e.fromS);
        altFt = now.groundElevFt + h;
        vsFpm = h > std::min(h0, kSinkFloorFt) ? -kSinkFpm : 0.0;  // level once down
        return true;
    }
    const double climbed =
        now.groundElevFt + sinkHeight(h0, e.toS - e.fromS) + kClimbBackFpm * (t - e.toS) / 60.0;
    if (climbed >= now.altFt) return false;
    altFt = climbed;
    vsFpm = kClimbBackFpm;
    return true;
}

}  // namespace

const char* exceedName(ExceedKind kind) {
    return kNames[static_cast<int>(kind)];
}

bool parseExceedance(const std::string& text, Exceedance& out, std::string& why) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        why = "expected ALERT@PILOT:FROM-TO";
        return false;
    }
    const std::string head = text.substr(0, colon), times = text.substr(colon + 1);
    const std::size_t at = head.find('@');
    const std::string name = head.substr(0, at);
    Exceedance e;
    const auto* found = std::find_if(std::begin(kNames), std::end(kNames),
                                     [&](const char* n) { return name == n; });
    if (found == std::end(kNames)) {
        why = "ALERT is one of stall, overspeed, bank, g, sink";
        return false;
    }
    e.kind = static_cast<ExceedKind>(found - std::begin(kNames));
    if (at != std::string::npos) {
        const std::string pilot = head.substr(at + 1);
        const auto r = std::from_chars(pilot.data(), pilot.data() + pilot.size(), e.pilot);
        if (pilot.empty() || r.ec != std::errc() || r.ptr != pilot.data() + pilot.size() ||
            e.pilot < 1) {
            why = "PILOT is a pilot's number, 1 or more";
            return false;
        }
    }
    const std::size_t dash = times.find('-');
    if (dash == std::string::npos || !toSeconds(times.substr(0, dash), e.fromS) ||
        !toSeconds(times.substr(dash + 1), e.toS)) {
        why = "FROM-TO are seconds after the pilot connects, such as 5-12.5";
        return false;
    }
    if (e.toS <= e.fromS) {
        why = "FROM must come before TO";
        return false;
    }
    out = e;
    return true;
}

void applyExceedances(AircraftState& s, const std::vector<Exceedance>& list, double originS,
                      const std::function<AircraftState(double)>& normal) {
    const double t = s.t - originS;
    // The sinks first: the speeds' companions depend on the altitude.
    bool sinking = false;
    double altFt = s.altFt, vsFpm = s.vsFpm;
    for (const Exceedance& e : list) {
        double a = 0, v = 0;
        if (e.kind != ExceedKind::Sink || !sinkAt(e, t, originS, normal, s, a, v)) continue;
        if (!sinking || a < altFt) {
            altFt = a;
            vsFpm = v;
        }
        sinking = true;
    }
    if (sinking) {
        s.altFt = altFt;
        s.vsFpm = vsFpm;
        s.pitchDeg = 2.0 + std::atan2(vsFpm / 60.0, s.iasKt * kKtToMps / 0.3048) * 180 / kPi;
        setSpeed(s, s.iasKt);
    }
    for (const Exceedance& e : list) {
        if (!inside(e, t)) continue;
        switch (e.kind) {
            case ExceedKind::Stall:
                setSpeed(s, kStallKt);
                s.aoaDeg = 16;
                s.pitchDeg = 12;
                break;
            case ExceedKind::Overspeed:
                setSpeed(s, kOverspeedKt);
                s.aoaDeg = 1;
                s.pitchDeg = -3;
                break;
            case ExceedKind::Bank:
                // Steepened in the direction the aircraft turns (to the right when level).
                s.bankDeg = s.bankDeg < 0 ? -kExceedBankDeg : kExceedBankDeg;
                s.gForce = 1.0 / std::cos(kExceedBankDeg * kPi / 180);
                break;
            case ExceedKind::G:
                s.gForce = kExceedG;
                break;
            case ExceedKind::Sink:
                break;
        }
    }
}

}  // namespace pilot
