// Little-endian encoding and decoding of the wire's integers, doubles and fixed-size texts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/little_endian.h"

namespace pilot {

using Bytes = std::vector<std::uint8_t>;

// The integer and double codec is the server's own: one definition of the wire.
using le::getF64;
using le::getI16;
using le::getI32;
using le::getI64;
using le::getU16;
using le::getU32;
using le::getU64;
using le::putF64;
using le::putI32;
using le::putI64;
using le::putU16;
using le::putU32;
using le::putU64;

// Copies the text into a field of the given size, cut at the size, the rest NUL.
inline void putText(std::uint8_t* at, std::size_t size, std::string_view text) {
    std::memset(at, 0, size);
    std::memcpy(at, text.data(), std::min(size, text.size()));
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
