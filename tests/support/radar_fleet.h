// A server state holding a fleet for the Radar's measurements: n connected users in circles round
// one field, each with ten minutes of trail.
#pragma once

#include <cmath>
#include <cstdio>

#include "platform/threads.h"
#include "shell/slots/radar_track.h"
#include "shell/slots/server_state.h"

// Fills slots 0 to n-1 of a state whose table has at least n slots; the newest fix of each user is
// at threads::monotonicMs() now.
inline void fillRadarFleet(ServerState& state, int n) {
    const std::int64_t now = threads::monotonicMs();
    for (int i = 0; i < n; ++i) {
        allocateSlot(state.slots, i, kNoSocket);
        UserSlot& s = state.slots.slot(i);
        std::snprintf(s.callsign, sizeof s.callsign, "KES%d", i + 1);
        s.admitted = kOn;
        s.connState = kConnected;
        s.listRow = i;
        const double radiusDeg = 0.03 + 0.002 * i;  // 3.3 km and 200 m more for each
        for (std::int64_t t = now - kTrailAgeMs; t <= now; t += kTrailSpacingMs) {
            const double a = (t % 1200000) / 1200000.0 * 6.283185307179586 + i;
            RadarFix f;
            f.latitudeDeg = 45.63 + radiusDeg * std::sin(a);
            f.longitudeDeg = 8.723 + radiusDeg * std::cos(a) / std::cos(45.63 * 3.14159 / 180);
            f.altitudeFt = 1768 + 10 * i;
            f.headingDeg = std::fmod(360 - a * 57.29577951308232, 360.0);
            f.groundSpeedKt = 100;
            f.timeMs = t;
            s.track.add(f);
        }
    }
}
