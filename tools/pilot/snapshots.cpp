// Snapshot bodies: each field written so that the server's view conversion gives back the
// aircraft's value in the unit the view shows.
#include "snapshots.h"

#include <algorithm>
#include <cmath>

#include "wire.h"

namespace pilot {

namespace {

constexpr double kTwo32 = 4294967296.0;
constexpr double kTwo48 = 281474976710656.0;
constexpr double kTwo64 = 18446744073709551616.0;
constexpr double kViewPi = 3.141592654;  // the GPS view's own pi
constexpr double kFt = 0.3048;
constexpr double kPi = 3.14159265358979323846;

// GPS view: degrees = v / 2^32 * 8.998425275576774e-6 and v / 2^64 * 360.
std::int64_t gpsLat(double deg) {
    return clampToI64(deg / 8.998425275576774e-6 * kTwo32);
}
std::int64_t gpsLon(double deg) {
    return clampToI64(deg / 360.0 * kTwo64);
}
// GPS view: degrees = v * 360 / 2 / pi; nautical miles = v / 1855; knots = v * 1.943844.
double gpsAngle(double deg) {
    return deg * 2.0 * kViewPi / 360.0;
}
double gpsDistance(double metres) {
    return metres / 1852.0 * 1855.0;
}
double gpsSpeed(double kt) {
    return kt / 1.943844;
}
// Radio view: 65536 = 360 degrees.
double radioAngle(double deg) {
    return wrap360(deg) * 65536.0 / 360.0;
}

struct StationView {
    double distanceNm = 0, bearingMag = 0, radialMag = 0, closureKt = 0, elevationDeg = 0;
};

StationView lookAt(const AircraftState& s, const FlightOptions& o, LocalPoint station) {
    const LocalPoint me = toLocal(o, s.lat, s.lon);
    StationView v;
    const double d = distanceM(me, station);
    v.distanceNm = d / 1852.0;
    v.bearingMag = wrap360(bearingDeg(me, station) - s.magVarDeg);
    v.radialMag = wrap360(bearingDeg(station, me) - s.magVarDeg);
    // Speed along the line to the station: ground speed times the cosine of the angle off it.
    const double off = (bearingDeg(me, station) - s.headingTrueDeg) * kPi / 180.0;
    v.closureKt = std::fabs(s.gsKt * std::cos(off));
    v.elevationDeg = std::atan2((s.altFt - s.groundElevFt) * kFt, std::max(d, 1.0)) * 180.0 / kPi;
    return v;
}

// Signal strength falling with distance, 0 beyond 100 nm.
double signal(double nm) {
    return std::max(0.0, 255.0 * (1.0 - nm / 100.0));
}

}  // namespace

std::array<std::uint8_t, kNaviBody> encodeNavi(const AircraftState& s) {
    std::array<std::uint8_t, kNaviBody> b{};
    std::uint8_t* p = b.data();
    putI32(p + 0, s.onGround ? 0 : 1);
    putI32(p + 4, 1);                                          // flight director on
    putF64(p + 8, s.lat * 40007000.0 / 360.0);                 // view: v * 360 / 40007000
    putF64(p + 16, s.lon * kTwo48 / 360.0);                    // view: v * 360 / 2^48
    putF64(p + 24, s.altFt * kFt);                             // view: v / 0.3048
    putF64(p + 32, 0.0);                                       // turn coordinator ball centred
    putI32(p + 40, s.iasKt < 48.0 || s.stallWarning ? 1 : 0);  // stall warning
    putF64(p + 48, s.iasKt);
    putF64(p + 56, 163.0 * 128.0);                 // barber pole 163 kt; view: v / 128
    putF64(p + 64, s.mach * 64000.0 / 3.2);        // view: v * 3.2 / 64000
    putF64(p + 72, s.vsFpm / 60.0 * kFt * 256.0);  // m/s; view: v / 256
    putF64(p + 80, 0.30 * 64000.0 / 3.2);          // maximum operating mach
    putF64(p + 88, s.northFps);
    putF64(p + 96, s.eastFps);
    putF64(p + 104, s.vsFpm / 60.0);                  // ft/s; view: v * 60
    putF64(p + 112, s.tasKt);                         // true airspeed
    putI32(p + 120, s.iasKt > 163.0 ? 1 : 0);         // overspeed warning
    putF64(p + 128, 0.30);                            // barber pole mach
    putF64(p + 136, s.gsKt * 1852.0 / 3600.0 / kFt);  // forward ground speed, ft/s
    putF64(p + 144, 0.0);                             // no side slip
    putF64(p + 152, s.vsFpm);
    putF64(p + 160, s.gForce * 624.0);  // view: v / 624
    putF64(p + 168, 0.9 * 624.0);
    putF64(p + 176, std::max(s.gForce, 1.2) * 624.0);
    putF64(p + 184, s.turnRateDps * 65536.0 / 360.0);  // view: v * 360 / 65536
    for (int k = 0; k < 3; ++k) putF64(p + 192 + 8 * k, s.pitchDeg);
    for (int k = 0; k < 3; ++k) putF64(p + 216 + 8 * k, s.bankDeg);
    putF64(p + 240, s.headingMagDeg);
    putF64(p + 248, s.magVarDeg);
    putF64(p + 256, s.headingMagDeg);  // whiskey compass
    putF64(p + 264, s.headingMagDeg);  // heading gyro
    putF64(p + 272, 0.0);              // no gyro drift
    putF64(p + 280, s.headingTrueDeg);
    putF64(p + 288, s.aoaDeg);
    putF64(p + 296, 0.0);  // attitude bars centred
    putI32(p + 304, 0);    // not caged
    putF64(p + 312, 1013.25);
    putF64(p + 320, 29.92);
    putF64(p + 328, 29.92);
    putF64(p + 336, 5.0);
    putF64(p + 344, s.groundElevFt * kFt / 256.0);  // metres; view: v * 256
    putU16(p + 352, static_cast<std::uint16_t>(s.dayOfYear));
    putI32(p + 356, s.year);
    putU16(p + 360, static_cast<std::uint16_t>(s.minute));
    putU16(p + 362, static_cast<std::uint16_t>(s.second));
    putU16(p + 364, static_cast<std::uint16_t>(s.hour));
    putU16(p + 366, static_cast<std::uint16_t>(s.minute));
    putU16(p + 368, static_cast<std::uint16_t>(s.second));
    putI64(p + 376, 1);                    // time factor
    putF64(p + 384, s.t / 3600.0 / 10.0);  // hours; view: v * 10
    putI32(p + 392, s.secondsOfDay);
    putU16(p + 396, static_cast<std::uint16_t>(s.weekDay));
    putU16(p + 398, static_cast<std::uint16_t>(s.month));
    putU16(p + 400, static_cast<std::uint16_t>(s.monthDay));
    putI32(p + 404, s.year);
    putI32(p + 408, 0);  // time zone offset, minutes
    putU16(p + 412, 50);
    putU16(p + 414, 50);
    putU16(p + 416, 100);
    return b;
}

std::array<std::uint8_t, kRadiBody> encodeRadi(const AircraftState& s, const FlightOptions& o,
                                               const RadioStack& r) {
    std::array<std::uint8_t, kRadiBody> b{};
    std::uint8_t* p = b.data();
    const StationView n1 = lookAt(s, o, r.nav1At), n2 = lookAt(s, o, r.nav2At),
                      adf = lookAt(s, o, r.adfAt);
    putU32(p + 0, frequencyBcd(r.com1));
    putU32(p + 4, frequencyBcd(r.nav1));
    putU32(p + 8, frequencyBcd(r.nav2));
    putU32(p + 12, toBcd(r.adfKhz));
    putText(p + 16, 8, r.nav1Id);
    putText(p + 24, 8, r.nav2Id);
    putI32(p + 36, 0x01);  // VOR with DME
    putI32(p + 40, 0x81);  // ILS with DME
    putText(p + 44, 12, r.adfId);
    putF64(p + 56, radioAngle(n1.radialMag));
    putF64(p + 64, radioAngle(n2.radialMag));
    putI32(p + 72, clampToI32(radioAngle(adf.radialMag)));
    putI32(p + 76, 1);
    putI32(p + 80, 1);
    putF64(p + 88, n1.distanceNm);
    putF64(p + 96, n2.distanceNm);
    putF64(p + 104, n1.closureKt);
    putF64(p + 112, n2.closureKt);
    putF64(p + 120, n1.bearingMag);
    putF64(p + 128, n2.bearingMag);
    // Course needles: VOR full scale 10 degrees (view: v * 10 / 127), localiser 2.5 degrees
    // (view: v * 2.5 / 127); the deviation of the radial from the selected course.
    const double dev1 = std::clamp(wrap180(n1.radialMag - r.nav1Obi), -10.0, 10.0);
    const double dev2 = std::clamp(wrap180(n2.radialMag - r.nav2Obi), -2.5, 2.5);
    putF64(p + 136, dev1 * 127.0 / 10.0);
    putF64(p + 144, dev2 * 127.0 / 2.5);
    putI32(p + 152, static_cast<std::int32_t>(std::lround(s.magVarDeg)));
    putI32(p + 156, static_cast<std::int32_t>(std::lround(s.magVarDeg)));
    putI32(p + 160, r.nav1Obi);
    putI32(p + 164, r.nav2Obi);
    putU32(p + 168, toBcd(r.transponder));
    putF64(p + 176, signal(n1.distanceNm));
    putF64(p + 184, signal(n2.distanceNm));
    putF64(p + 192, signal(adf.distanceNm));
    putF64(p + 200, wrap360(adf.bearingMag + s.magVarDeg - s.headingTrueDeg));  // relative
    putU32(p + 208, frequencyBcd(r.com2));
    // Glide slopes: 3 degree path, 0.7 degree full scale (view: v * 0.7 / 120).
    const double gs = std::clamp(n2.elevationDeg - 3.0, -0.7, 0.7);
    putF64(p + 216, 0.0);
    putF64(p + 224, gs * 120.0 / 0.7);
    putU32(p + 232, frequencyBcd(r.com1Stby));
    putU32(p + 236, frequencyBcd(r.com2Stby));
    putU32(p + 240, frequencyBcd(r.nav1Stby));
    putU32(p + 244, frequencyBcd(r.nav2Stby));
    putI32(p + 248, 1);  // COM1 transmits
    putI32(p + 252, 0);
    putI32(p + 260, 1);
    putI32(p + 264, 1);
    putI32(p + 268, 0);
    putI32(p + 276, 1);
    putI32(p + 280, 0);
    putI32(p + 284, 1);
    putI32(p + 288, 1);
    putI32(p + 292, 0);
    putI32(p + 296, 0);
    putI32(p + 300, 1);
    return b;
}

std::array<std::uint8_t, kElecBody> encodeElec(const AircraftState& s, const Engines& engines) {
    (void)s;
    std::array<std::uint8_t, kElecBody> b{};
    std::uint8_t* p = b.data();
    // Each running engine drives its generator at 28.5 V; with none the battery carries the
    // load and the bus sags to its voltage.
    const bool charging = engines.runningCount() > 0;
    const double busV = charging ? 28.0 : 24.2;
    const double mainA = 14.5, avionicsA = 6.2;
    const double total = mainA + avionicsA;
    double genShare = charging ? total / engines.runningCount() : 0.0;
    putF64(p + 0, charging ? 0.0 : total);  // battery load
    putF64(p + 8, charging ? 24.6 : 24.2);
    putF64(p + 16, busV);
    putF64(p + 24, charging ? 0.0 : total);
    putF64(p + 32, 24.6);
    putF64(p + 40, 0.4);
    for (int n = 1; n <= 4; ++n) {
        const bool on = n <= engines.count() && engines.engine(n).running;
        putF64(p + 48 + 16 * (n - 1), on ? 28.5 : 0.0);
        putF64(p + 56 + 16 * (n - 1), on ? genShare : 0.0);
    }
    putF64(p + 112, busV);
    putF64(p + 120, mainA);
    putF64(p + 128, busV);
    putF64(p + 136, avionicsA);
    putF64(p + 144, total);
    for (int off = 152; off <= 212; off += 4) putI32(p + off, off == 172 ? 0 : 1);
    putI32(p + 180, engines.count() > 1 ? 1 : 0);  // feather circuit only on twins and more
    putI32(p + 192, engines.count() > 1 ? 1 : 0);  // prop sync likewise
    return b;
}

std::array<std::uint8_t, kGpsdBody> encodeGpsd(const AircraftState& s) {
    std::array<std::uint8_t, kGpsdBody> b{};
    std::uint8_t* p = b.data();
    putI64(p + 8, gpsLat(s.lat));
    putI64(p + 16, gpsLon(s.lon));
    // The view shows v * 0.3048 / 2^32 as feet; the field holds feet / 0.3048 with 32 fraction
    // bits so that the text is the height in feet.
    putI64(p + 24, clampToI64(s.altFt / kFt * kTwo32));
    putF64(p + 32, gpsAngle(s.magVarDeg));
    putF64(p + 40, gpsSpeed(s.gsKt));
    putF64(p + 48, gpsAngle(s.headingTrueDeg));  // ground track, true
    putF64(p + 56, gpsAngle(s.headingMagDeg));
    putI32(p + 64, 1);  // plan loaded
    putI32(p + 68, 1);  // waypoint loaded
    putI32(p + 72, 0);  // no direct-to
    putI32(p + 76, s.activeWp);
    putI64(p + 80, gpsLat(s.wp.lat));
    putI64(p + 88, gpsLon(s.wp.lon));
    // Previous waypoint: latitude and longitude in degrees and its height in feet, as doubles.
    putF64(p + 104, s.prevWp.lat);
    putF64(p + 112, s.prevWp.lon);
    putF64(p + 120, s.altFt);
    putF64(p + 128, gpsDistance(s.wpDistanceM));
    putF64(p + 136, gpsAngle(s.wpBearingTrueDeg));
    putF64(p + 144, gpsDistance(s.crossTrackM));
    putF64(p + 152, gpsAngle(s.wpBearingTrueDeg));  // heading required to the waypoint
    putF64(p + 160, gpsAngle(s.legTrueDeg));        // desired track of the leg
    putI32(p + 168, s.wpCount);
    putText(p + 176, 8, s.wp.name);
    return b;
}

}  // namespace pilot
