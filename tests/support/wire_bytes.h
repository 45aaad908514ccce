// Wire values as byte strings, for the sections and messages that tests build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/little_endian.h"

namespace wire {

inline std::string u32(std::uint32_t v) {
    std::string b(4, '\0');
    le::putU32(reinterpret_cast<unsigned char*>(b.data()), v);
    return b;
}
inline std::string i32(std::int32_t v) {
    std::string b(4, '\0');
    le::putI32(reinterpret_cast<unsigned char*>(b.data()), v);
    return b;
}
inline std::string f64(double v) {
    std::string b(8, '\0');
    le::putF64(reinterpret_cast<unsigned char*>(b.data()), v);
    return b;
}

// One zone of a zone file: its vertex count, floor and ceiling, then `vertices` corners (a small
// polygon near 45.6 N 8.7 E, whatever the count).
inline std::string zone(std::int32_t vertices = 3) {
    std::string b = i32(vertices) + f64(1000) + f64(2500);
    for (int k = 0; k < vertices; ++k) b += f64(45.6 + 0.01 * k) + f64(8.7 + 0.01 * (k % 2));
    return b;
}

// A well-formed zone file of `count` zones of `vertices` corners each.
inline std::string zoneFile(std::int32_t count, std::int32_t vertices = 3) {
    std::string b = i32(count);
    for (int z = 0; z < count; ++z) b += zone(vertices);
    return b;
}

// The twelve bytes of an engine order: the tag, then the mode and the action as 32-bit words.
inline std::vector<unsigned char> engineOrder(const char* tag, std::uint32_t mode,
                                              std::uint32_t action) {
    std::vector<unsigned char> b(tag, tag + 4);
    b.resize(12);
    le::putU32(b.data() + 4, mode);
    le::putU32(b.data() + 8, action);
    return b;
}

}  // namespace wire
