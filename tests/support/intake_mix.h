// A realistic stream of inbound sections for one slot: snapshots, acknowledgements and samples.
#pragma once

#include <cstdint>
#include <string>

#include "intake/framing.h"

// Sample size of the "regd" sections in the mix (ten values of 8 bytes).
constexpr int kMixSampleSize = 80;

inline std::string intakeMix(std::size_t atLeast) {
    auto section = [](const char* tag, int length, int seed) {
        std::string s(tag, 4);
        for (int k = 0; k < length; ++k) s += static_cast<char>((k * 31 + seed) & 0xFF);
        return s;
    };
    std::string stream;
    for (int round = 0; stream.size() < atLeast; ++round) {
        stream += section("navi", kNavBodySize, round);
        stream += section("radi", kRadioBodySize, round);
        stream += section("cont", 4, round);
        for (int k = 0; k < 8; ++k) stream += section("regd", kMixSampleSize, round + k);
        stream += section("elec", kElecBodySize, round);
        stream += section("gpsd", kGpsBodySize, round);
    }
    return stream;
}
