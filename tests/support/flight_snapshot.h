// A "navi" body built from the few readings the alerts judge, in the operator's units.
#pragma once

#include <array>
#include <cstdint>

#include "base/little_endian.h"
#include "wire/sections.h"

struct Flight {
    bool flying = true;
    std::int32_t stallWarning = 0;
    std::int32_t overspeedWarning = 0;
    double airspeedKt = 100;
    double bankDeg = 0;
    double g = 1;
    double verticalFtMin = 0;  // climbing above 0
    double altitudeFt = 3000;
    double groundFt = 0;  // the ground's elevation
};

inline std::array<unsigned char, kNavBodySize> naviBody(const Flight& f) {
    std::array<unsigned char, kNavBodySize> b{};
    unsigned char* p = b.data();
    le::putI32(p + 0, f.flying ? 1 : 0);
    le::putF64(p + 24, f.altitudeFt * 0.3048);  // metres
    le::putI32(p + 40, f.stallWarning);
    le::putF64(p + 48, f.airspeedKt);
    le::putF64(p + 104, f.verticalFtMin / 60);  // ft/s
    le::putI32(p + 120, f.overspeedWarning);
    le::putF64(p + 160, f.g * 624);
    le::putF64(p + 216, f.bankDeg);
    le::putF64(p + 344, f.groundFt * 0.3048 / 256);  // 256ths of a metre
    return b;
}
