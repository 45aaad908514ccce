// The Radar's track of one user: the latest position taken from the user's "navi" sections and a
// trail of the last ten minutes. Kept in the user's slot and freed with it.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/spin_lock.h"
#include "wire/nav_position.h"

constexpr std::int64_t kTrailAgeMs = 600000;    // the trail shows the last ten minutes
constexpr std::int64_t kTrailSpacingMs = 1000;  // at most one trail point a second
constexpr int kTrailCapacity = 601;             // ten minutes of points a second apart
constexpr std::int64_t kStaleAfterMs = 5000;    // an older position is drawn grey

// The flight values of a "navi" body that the Board shows beside the position, in its units.
struct NavFlight {
    bool onGround = false;
    double groundAltitudeFt = 0;  // the ground under the aircraft ("Ground Alt:"), in feet
    double airspeedKt = 0;        // indicated
    double verticalSpeedFtMin = 0;
    double bankDeg = 0;  // as sent
    double g = 0;
};
NavFlight navFlight(const unsigned char* naviBody);

// One position report, converted as the Navigation view shows it.
struct RadarFix {
    double latitudeDeg = 0;
    double longitudeDeg = 0;
    double altitudeFt = 0;
    double headingDeg = 0;  // true
    double groundSpeedKt = 0;
    std::int64_t timeMs = 0;  // when it arrived (threads::monotonicMs)
};

struct TrailPoint {
    double latitudeDeg;
    double longitudeDeg;
    std::int64_t timeMs;
};

// What the GUI thread copies out of a track to draw it.
struct TrackCopy {
    bool hasFix = false;
    RadarFix fix;
    int trailCount = 0;
    TrailPoint trail[kTrailCapacity];  // oldest first, none older than kTrailAgeMs
};

// The fix of a 424-byte "navi" body that arrived at nowMs.
RadarFix radarFix(const unsigned char* naviBody, std::int64_t nowMs);
// The fix of a "navi" body's position fields.
RadarFix radarFix(const NavPosition& position, std::int64_t nowMs);

// Written by the connection thread as "navi" sections arrive, read by the GUI thread; a small spin
// lock of its own keeps the two apart for the few microseconds either takes.
class RadarTrack {
  public:
    // The fix becomes the latest position; it joins the trail when the newest trail point is at
    // least kTrailSpacingMs older, and points older than kTrailAgeMs before it leave the trail.
    void add(const RadarFix& fix);
    // The same for the fix of a 424-byte "navi" body that arrived at nowMs, taken as it arrives
    // on the connection thread: only its position fields are kept, the fix is worked out when the
    // Radar copies the track, and the trail point's latitude and longitude when it joins.
    void addNavi(const unsigned char* naviBody, std::int64_t nowMs);

    // The latest fix and the trail points not older than kTrailAgeMs at nowMs.
    void copyTo(TrackCopy& out, std::int64_t nowMs) const;
    // The latest fix and the flight values of its "navi" body (zeros for a fix added without
    // one); false, and nothing set, before the first fix.
    bool latest(RadarFix& fix, NavFlight& flight) const;

  private:
    const TrailPoint& at(int k) const { return trail_[(first_ + k) % kTrailCapacity]; }
    // Drops the points older than kTrailAgeMs before timeMs and adds the point when due.
    void addToTrail(double latitudeDeg, double longitudeDeg, std::int64_t timeMs);

    mutable SpinLock lock_;
    bool hasFix_ = false;
    // The latest fix: fix_ itself, or the position of a "navi" body at fix_.timeMs.
    bool fixFromNavi_ = false;
    RadarFix fix_;
    NavPosition position_ = {};
    NavFlight flight_;  // of the latest "navi" body
    TrailPoint trail_[kTrailCapacity] = {};
    int first_ = 0;  // the oldest point
    int count_ = 0;
};
