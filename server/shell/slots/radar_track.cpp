// The per-user track: the latest fix and the ten-minute trail, behind a small spin lock.
#include "shell/slots/radar_track.h"

#include <cmath>

#include "base/little_endian.h"

namespace {

constexpr double kKnotsPerFtS = 0.3048 * 3600 / 1852;
constexpr double kFeetPerMetre = 1 / 0.3048;

}  // namespace

RadarFix radarFix(const unsigned char* naviBody, std::int64_t nowMs) {
    return radarFix(navPosition(naviBody), nowMs);
}

RadarFix radarFix(const NavPosition& p, std::int64_t nowMs) {
    RadarFix f;
    f.latitudeDeg = p.latitudeDeg;
    f.longitudeDeg = p.longitudeDeg;
    f.altitudeFt = p.altitudeFt;
    f.headingDeg = p.headingTrueDeg;
    // Speed over the ground from its north and east parts.
    f.groundSpeedKt = std::hypot(p.northSpeedFtS, p.eastSpeedFtS) * kKnotsPerFtS;
    f.timeMs = nowMs;
    return f;
}

// The Navigation view's conversions: the ground altitude in 256ths of a metre, the vertical
// speed in ft/s, G in 624ths.
NavFlight navFlight(const unsigned char* b) {
    using le::getF64, le::getI32;
    NavFlight f;
    f.onGround = getI32(b + 0) == 0;
    f.groundAltitudeFt = getF64(b + 344) * 256 * kFeetPerMetre;
    f.airspeedKt = getF64(b + 48);
    f.verticalSpeedFtMin = getF64(b + 104) * 60;
    f.bankDeg = getF64(b + 216);
    f.g = getF64(b + 160) / 624;
    return f;
}

void RadarTrack::add(const RadarFix& fix) {
    SpinGuard guard(lock_);
    fix_ = fix;
    flight_ = {};
    hasFix_ = true;
    fixFromNavi_ = false;
    addToTrail(fix.latitudeDeg, fix.longitudeDeg, fix.timeMs);
}

void RadarTrack::addNavi(const unsigned char* naviBody, std::int64_t nowMs) {
    const NavPosition p = navPosition(naviBody);
    const NavFlight f = navFlight(naviBody);
    SpinGuard guard(lock_);
    position_ = p;
    flight_ = f;
    fix_.timeMs = nowMs;
    hasFix_ = true;
    fixFromNavi_ = true;
    addToTrail(p.latitudeDeg, p.longitudeDeg, nowMs);
}

void RadarTrack::addToTrail(double latitudeDeg, double longitudeDeg, std::int64_t timeMs) {
    while (count_ > 0 && at(0).timeMs < timeMs - kTrailAgeMs) {
        first_ = (first_ + 1) % kTrailCapacity;
        --count_;
    }
    // What is left lies within kTrailAgeMs before the fix, at least kTrailSpacingMs apart, so the
    // new point always has room.
    if (count_ == 0 || timeMs - at(count_ - 1).timeMs >= kTrailSpacingMs) {
        trail_[(first_ + count_) % kTrailCapacity] = {latitudeDeg, longitudeDeg, timeMs};
        ++count_;
    }
}

void RadarTrack::copyTo(TrackCopy& out, std::int64_t nowMs) const {
    SpinGuard guard(lock_);
    out.hasFix = hasFix_;
    out.fix = fixFromNavi_ ? radarFix(position_, fix_.timeMs) : fix_;
    out.trailCount = 0;
    for (int k = 0; k < count_; ++k) {
        const TrailPoint& p = at(k);
        if (p.timeMs >= nowMs - kTrailAgeMs) out.trail[out.trailCount++] = p;
    }
}

bool RadarTrack::latest(RadarFix& fix, NavFlight& flight) const {
    SpinGuard guard(lock_);
    if (!hasFix_) return false;
    fix = fixFromNavi_ ? radarFix(position_, fix_.timeMs) : fix_;
    flight = flight_;
    return true;
}
