// How one recorded value is written into a log: notation, precision, conversion.
#pragma once

#include <cstdint>

struct VarFormat {
    std::uint8_t isSet = 0;           // 1 once set by the operator; 0 means the defaults
    std::int16_t precision = 0;       // digits after the decimal point
    std::uint8_t simpleRead = 0;      // 1: the raw value is converted to a readable one
    std::uint8_t normalNotation = 0;  // 1 fixed-point, 0 scientific
};

constexpr int kMaxListVars = 128;
constexpr int kMaxZones = 128;

// The widest value a sample can carry, and so the largest sample of 128 values.
constexpr int kMaxValueBytes = 24;
constexpr int kMaxSampleBytes = kMaxListVars * kMaxValueBytes;

// Per transition zone: the formats of its action list and the size of one crossing report's data.
struct ZoneFormat {
    VarFormat formats[kMaxListVars];
    std::int32_t zoneSampleSize = 0;
};
