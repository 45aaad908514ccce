// Shared by the Radar tests: a "navi" body holding the fields the Radar reads, and a fix.
#pragma once

#include <array>
#include <cstdint>

#include "base/little_endian.h"
#include "shell/slots/radar_track.h"

// The fields in the simulator's units; the rest of the body is zero.
inline std::array<unsigned char, 424> naviBody(double latDeg, double lonDeg, double altFt,
                                               double hdg, double northFtS, double eastFtS) {
    std::array<unsigned char, 424> b{};
    le::putF64(b.data() + 8, latDeg * 40007000 / 360);
    le::putF64(b.data() + 16, lonDeg * 281474976710656.0 / 360);
    le::putF64(b.data() + 24, altFt * 0.3048);
    le::putF64(b.data() + 88, northFtS);
    le::putF64(b.data() + 96, eastFtS);
    le::putF64(b.data() + 240, hdg - 2);  // magnetic: not the Radar's
    le::putF64(b.data() + 280, hdg);
    return b;
}

// A fix at a latitude and a time, the rest zero.
inline RadarFix fixAt(double latDeg, std::int64_t timeMs) {
    RadarFix f;
    f.latitudeDeg = latDeg;
    f.timeMs = timeMs;
    return f;
}
