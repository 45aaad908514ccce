// Little-endian encoding and decoding of the wire's integers, doubles and fixed-size texts.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pilot {

using Bytes = std::vector<std::uint8_t>;

inline void putU16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putU32(std::uint8_t* at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(v >> (8 * k));
}
inline void putI32(std::uint8_t* at, std::int32_t v) {
    putU32(at, static_cast<std::uint32_t>(v));
}
inline void putU64(std::uint8_t* at, std::uint64_t v) {
    for (int k = 0; k < 8; ++k) at[k] = static_cast<std::uint8_t>(v >> (8 * k));
}
inline void putI64(std::uint8_t* at, std::int64_t v) {
    putU64(at, static_cast<std::uint64_t>(v));
}
inline void putF64(std::uint8_t* at, double v) {
    putU64(at, std::bit_cast<std::uint64_t>(v));
}
// Copies the text into a field of the given size, cut at the size, the rest NUL.
inline void putText(std::uint8_t* at, std::size_t size, std::string_view text) {
    std::memset(at, 0, size);
    std::memcpy(at, text.data(), std::min(size, text.size()));
}

inline std::uint16_t getU16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline std::uint32_t getU32(const std::uint8_t* at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(at[k]) << (8 * k);
    return v;
}
inline std::int32_t getI32(const std::uint8_t* at) {
    return static_cast<std::int32_t>(getU32(at));
}
inline std::int16_t getI16(const std::uint8_t* at) {
    return static_cast<std::int16_t>(getU16(at));
}
inline std::uint64_t getU64(const std::uint8_t* at) {
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v |= static_cast<std::uint64_t>(at[k]) << (8 * k);
    return v;
}
inline std::int64_t getI64(const std::uint8_t* at) {
    return static_cast<std::int64_t>(getU64(at));
}
inline double getF64(const std::uint8_t* at) {
    return std::bit_cast<double>(getU64(at));
}
// The text of a field up to its first NUL or the field's end.
inline std::string getText(const std::uint8_t* at, std::size_t size) {
    const auto* end = std::find(at, at + size, std::uint8_t{0});
    return std::string(at, end);
}

// A double rounded to the nearest int64, held inside the type's range.
inline std::int64_t clampToI64(double v) {
    if (!(v == v)) return 0;
    if (v >= 9223372036854775807.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<std::int64_t>(v < 0 ? v - 0.5 : v + 0.5);
}
inline std::int32_t clampToI32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(v < 0 ? v - 0.5 : v + 0.5);
}

}  // namespace pilot
