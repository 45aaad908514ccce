// An hour's flight at 100 samples a second for the Track pane's measurements: fifteen circuits of
// about eight miles round one field, each a little wider than the last, climbing to 3000 ft and
// back on each.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "graph/track_picture.h"
#include "radar/radar_scope.h"

constexpr std::size_t kTrackFlightSamples = 360000;

inline std::vector<TrackSample> trackFlight() {
    constexpr double kPi = 3.14159265358979323846;
    std::vector<TrackSample> s(kTrackFlightSamples);
    const GeoPoint field{47.46, 8.55};
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / 100;
        const double turn = t / 240;  // a circuit every four minutes
        const double a = 2 * kPi * turn;
        const double r = 1.2 + 0.02 * turn;
        const GeoPoint g = offsetPoint(field, {2 * r * std::sin(a), r * (1 - std::cos(a))});
        s[i] = {t, g.latitudeDeg, g.longitudeDeg,
                500 + 2500 * std::sin(kPi * (turn - std::floor(turn)))};
    }
    return s;
}
