// The simulated flight: a circuit around the field or a straight track, with a clock and a plan.
#include "aircraft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace pilot {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKtToMps = 1852.0 / 3600.0;
constexpr double kFt = 0.3048;
constexpr double kG = 9.80665;
// The flight begins at 2004-06-15 10:00:00 Zulu, a Tuesday.
constexpr long kStartDays = 12584;  // days from 1970-01-01 to 2004-06-15
constexpr int kStartSecondsOfDay = 10 * 3600;
constexpr double kTrackWpSpacingM = 10 * 1852.0;

double rad(double deg) {
    return deg * kPi / 180.0;
}
double deg(double rad) {
    return rad * 180.0 / kPi;
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

int dayOfYear(int y, int m, int d) {
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return before[m - 1] + d + (leap && m > 2 ? 1 : 0);
}

void setClock(AircraftState& s) {
    // In whole milliseconds first: flight times come in milliseconds, and cutting the fraction of
    // a double would give some of them the millisecond before (two samples 1 ms apart would then
    // carry the same clock).
    const long long totalMs = std::llround((kStartSecondsOfDay + s.t) * 1000.0);
    const long whole = static_cast<long>(totalMs / 1000);
    const long days = kStartDays + whole / 86400;
    const long sod = whole % 86400;
    civilFromDays(days, s.year, s.month, s.monthDay);
    s.dayOfYear = dayOfYear(s.year, s.month, s.monthDay);
    s.weekDay = static_cast<int>((days + 3) % 7);  // 1970-01-01 was a Thursday (3)
    s.secondsOfDay = static_cast<int>(sod);
    s.hour = static_cast<int>(sod / 3600);
    s.minute = static_cast<int>(sod / 60 % 60);
    s.second = static_cast<int>(sod % 60);
    s.millisecond = static_cast<int>(totalMs % 1000);
}

// The GPS plan: waypoints in flying order and the active leg at the aircraft's position.
struct Plan {
    Waypoint wps[4];
    LocalPoint pts[4];
    int count = 0;
};

}  // namespace

double metresPerDegreeLat() {
    return 40007000.0 / 360.0;
}
double metresPerDegreeLon(double latDeg) {
    return std::cos(rad(latDeg)) * 40075000.0 / 360.0;
}

LocalPoint toLocal(const FlightOptions& o, double lat, double lon) {
    return {(lat - o.homeLat) * metresPerDegreeLat(),
            (lon - o.homeLon) * metresPerDegreeLon(o.homeLat)};
}

void toLatLon(const FlightOptions& o, LocalPoint p, double& lat, double& lon) {
    lat = o.homeLat + p.north / metresPerDegreeLat();
    lon = o.homeLon + p.east / metresPerDegreeLon(o.homeLat);
}

double wrap360(double d) {
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}
double wrap180(double d) {
    d = wrap360(d);
    return d > 180.0 ? d - 360.0 : d;
}
double bearingDeg(LocalPoint from, LocalPoint to) {
    return wrap360(deg(std::atan2(to.east - from.east, to.north - from.north)));
}
double distanceM(LocalPoint a, LocalPoint b) {
    return std::hypot(a.north - b.north, a.east - b.east);
}

Aircraft::Aircraft(FlightOptions options) : options_(std::move(options)) {
    if (options_.lesson.lesson != nullptr)
        lessonFlight_ = std::make_shared<LessonFlight>(options_.lesson, 0.0, options_.radiusM,
                                                       options_.fieldElevationFt,
                                                       options_.altitudeFt, options_.speedKt);
}

AircraftState Aircraft::lessonAt(double t) const {
    const FlightOptions& o = options_;
    const LessonFlight::Point& p = lessonFlight_->at(t - exceedOriginS_);
    AircraftState s;
    s.t = t;
    s.groundElevFt = o.fieldElevationFt;
    s.magVarDeg = o.magVarDeg;
    s.altFt = p.altFt;
    s.headingMagDeg = p.headingMagDeg;
    s.headingTrueDeg = wrap360(p.headingMagDeg + o.magVarDeg);
    s.iasKt = p.iasKt;
    s.gsKt = p.iasKt;
    s.tasKt = p.iasKt * (1.0 + 0.02 * s.altFt / 1000.0);
    s.mach = s.tasKt * kKtToMps / 340.3;
    const double v = p.iasKt * kKtToMps;
    s.northFps = v * std::cos(rad(s.headingTrueDeg)) / kFt;
    s.eastFps = v * std::sin(rad(s.headingTrueDeg)) / kFt;
    s.vsFpm = p.vsFpm;
    s.bankDeg = p.bankDeg;
    s.turnRateDps = 1091 * std::tan(rad(p.bankDeg)) / std::max(p.iasKt, 40.0);
    s.pitchDeg = 2.0 + deg(std::atan2(p.vsFpm / 60 * kFt, std::max(v, 1.0)));
    s.aoaDeg = 4.0;
    s.gForce = p.g;
    s.onGround = p.onGround;
    s.stallWarning = p.stall;
    toLatLon(o, {p.north, p.east}, s.lat, s.lon);
    // The GPS plan: the field, straight ahead of nothing.
    s.wpCount = 1;
    s.wp.name = "FIELD";
    s.wp.lat = o.homeLat;
    s.wp.lon = o.homeLon;
    s.prevWp = s.wp;
    const LocalPoint me{p.north, p.east}, field{0, 0};
    s.wpDistanceM = distanceM(me, field);
    s.wpBearingTrueDeg = bearingDeg(me, field);
    s.legTrueDeg = s.wpBearingTrueDeg;
    setClock(s);
    return s;
}

AircraftState Aircraft::at(double t) const {
    if (lessonFlight_ != nullptr) return lessonAt(t);
    AircraftState s = normalAt(t);
    if (!options_.exceedances.empty())
        applyExceedances(s, options_.exceedances, exceedOriginS_,
                         [this](double when) { return normalAt(when); });
    return s;
}

AircraftState Aircraft::normalAt(double t) const {
    const FlightOptions& o = options_;
    AircraftState s;
    s.t = t;
    s.groundElevFt = o.fieldElevationFt;
    s.magVarDeg = o.magVarDeg;
    s.iasKt = o.speedKt;
    const double v = o.speedKt * kKtToMps;  // ground speed, no wind
    LocalPoint p;
    double trackDeg = 0;
    double climbMps = 0;
    double turnRadPerS = 0;
    Plan plan;
    if (o.kind == FlightKind::Circuit) {
        // Counter-clockwise (left-hand) circle around the field, starting due east of it; the
        // height swings 100 ft up and down once per lap.
        const double omega = v / o.radiusM;
        const double theta = omega * t;
        p = {o.radiusM * std::sin(theta), o.radiusM * std::cos(theta)};
        trackDeg = wrap360(-deg(theta));
        turnRadPerS = -omega;
        const double swing = 100.0 * kFt;
        s.altFt = o.altitudeFt + 100.0 * std::sin(theta);
        climbMps = swing * std::cos(theta) * omega;
        // Waypoints at north, west, south and east of the field, in flying order.
        static const char* names[] = {"NORTH", "WEST", "SOUTH", "EAST"};
        for (int k = 0; k < 4; ++k) {
            const double a = (k + 1) * kPi / 2;
            plan.pts[k] = {o.radiusM * std::sin(a), o.radiusM * std::cos(a)};
            plan.wps[k].name = names[k];
            toLatLon(o, plan.pts[k], plan.wps[k].lat, plan.wps[k].lon);
        }
        plan.count = 4;
        const double lap = std::fmod(theta, 2 * kPi);
        s.activeWp = static_cast<int>(lap / (kPi / 2)) % 4;
    } else {
        const double d = v * t;
        trackDeg = wrap360(o.trackHeadingDeg);
        p = {d * std::cos(rad(trackDeg)), d * std::sin(rad(trackDeg))};
        s.altFt = o.altitudeFt;
        // Waypoints every 10 nm along the track; the plan shows the next four.
        const int passed = static_cast<int>(d / kTrackWpSpacingM);
        for (int k = 0; k < 4; ++k) {
            const double at = (passed + k) * kTrackWpSpacingM;
            plan.pts[k] = {at * std::cos(rad(trackDeg)), at * std::sin(rad(trackDeg))};
            char name[16];
            std::snprintf(name, sizeof name, "TRK%02d", (passed + k) % 100);
            plan.wps[k].name = name;
            toLatLon(o, plan.pts[k], plan.wps[k].lat, plan.wps[k].lon);
        }
        plan.count = 4;
        s.activeWp = 1;
    }
    toLatLon(o, p, s.lat, s.lon);
    s.headingTrueDeg = trackDeg;
    s.headingMagDeg = wrap360(trackDeg - o.magVarDeg);
    s.gsKt = o.speedKt;
    // True airspeed grows about 2 % per 1000 ft.
    s.tasKt = o.speedKt * (1.0 + 0.02 * s.altFt / 1000.0);
    s.northFps = v * std::cos(rad(trackDeg)) / kFt;
    s.eastFps = v * std::sin(rad(trackDeg)) / kFt;
    s.vsFpm = climbMps / kFt * 60.0;
    s.turnRateDps = deg(turnRadPerS);
    s.bankDeg = deg(std::atan(v * turnRadPerS / kG));
    s.aoaDeg = 4.0;
    s.pitchDeg = 2.0 + deg(std::atan2(climbMps, v));
    s.gForce = 1.0 / std::cos(rad(s.bankDeg));
    s.mach = s.tasKt * kKtToMps / 340.3;
    s.onGround = false;

    s.wpCount = plan.count;
    const int a = s.activeWp;
    const int prev = (a + plan.count - 1) % plan.count;
    s.wp = plan.wps[a];
    s.prevWp = plan.wps[prev];
    if (o.kind == FlightKind::Track) {
        s.prevWp = plan.wps[0];
        toLatLon(o, plan.pts[0], s.prevWp.lat, s.prevWp.lon);
    }
    const LocalPoint from = o.kind == FlightKind::Track ? plan.pts[0] : plan.pts[prev];
    const LocalPoint to = plan.pts[a];
    s.wpDistanceM = distanceM(p, to);
    s.wpBearingTrueDeg = bearingDeg(p, to);
    s.legTrueDeg = bearingDeg(from, to);
    // Cross track: distance from the leg's line, right of it positive.
    const double legLen = distanceM(from, to);
    if (legLen > 0) {
        const double ln = (to.north - from.north) / legLen, le = (to.east - from.east) / legLen;
        s.crossTrackM = (p.east - from.east) * ln - (p.north - from.north) * le;
    }
    setClock(s);
    return s;
}

}  // namespace pilot
