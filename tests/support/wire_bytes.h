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
