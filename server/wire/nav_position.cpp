// navPosition: the conversions of a "navi" body's position and motion fields.
#include "wire/nav_position.h"

#include "base/little_endian.h"

using le::getF64;

NavPosition navPosition(const unsigned char* b) {
    // Distances in the simulator's units: the latitude in metres along a meridian (40007000 m
    // round), the longitude in 2^48 parts of a turn, the altitude in metres.
    return {getF64(b + 8) * 360 / 40007000,
            getF64(b + 16) * 360 / 281474976710656.0,
            getF64(b + 24) / 0.3048,
            getF64(b + 88),
            getF64(b + 96),
            getF64(b + 280)};
}
