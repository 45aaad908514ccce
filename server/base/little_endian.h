// The wire's little-endian integers and doubles: one reader and one writer per width.
#pragma once

#include <bit>
#include <cstdint>

namespace le {

// None of these functions checks a length: the caller guarantees that the full width is there at
// `at`. Going byte by byte, they work at any alignment.
inline std::uint8_t getU8(const unsigned char* at) {
    return at[0];
}
inline std::uint16_t getU16(const unsigned char* at) {
    // Both bytes promote to int, so the shift loses nothing: 34 12 reads as 0x1234.
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline std::uint32_t getU32(const unsigned char* at) {
    // Widened to unsigned first, because a top byte of 0x80 or more shifted by 24 as an int would
    // run into the sign bit.
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
inline std::uint64_t getU64(const unsigned char* at) {
    // The low half comes first; the high half is widened before the shift, as shifting 32 bits by
    // 32 is undefined.
    return static_cast<std::uint64_t>(getU32(at)) | static_cast<std::uint64_t>(getU32(at + 4))
                                                        << 32;
}
inline std::int8_t getI8(const unsigned char* at) {
    return static_cast<std::int8_t>(at[0]);
}
inline std::int16_t getI16(const unsigned char* at) {
    // The sign comes from the top bit: FE FF is 0xFFFE, thus -2.
    return static_cast<std::int16_t>(getU16(at));
}
inline std::int32_t getI32(const unsigned char* at) {
    return static_cast<std::int32_t>(getU32(at));
}
inline std::int64_t getI64(const unsigned char* at) {
    return static_cast<std::int64_t>(getU64(at));
}
inline double getF64(const unsigned char* at) {
    // Reinterprets the bits without converting the number, so -0.0 and infinities come through
    // unchanged.
    return std::bit_cast<double>(getU64(at));
}

inline void putU8(unsigned char* at, std::uint8_t v) {
    at[0] = v;
}
inline void putU16(unsigned char* at, std::uint16_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}
inline void putU32(unsigned char* at, std::uint32_t v) {
    // Lowest byte first: 0x12345678 goes out as 78 56 34 12.
    for (int k = 0; k < 4; ++k) at[k] = static_cast<unsigned char>(v >> (8 * k));
}
inline void putU64(unsigned char* at, std::uint64_t v) {
    for (int k = 0; k < 8; ++k) at[k] = static_cast<unsigned char>(v >> (8 * k));
}
inline void putI8(unsigned char* at, std::int8_t v) {
    at[0] = static_cast<unsigned char>(v);
}
inline void putI16(unsigned char* at, std::int16_t v) {
    // Negative values wrap modulo 2^16, which getI16 undoes: -2 is written as FE FF.
    putU16(at, static_cast<std::uint16_t>(v));
}
inline void putI32(unsigned char* at, std::int32_t v) {
    putU32(at, static_cast<std::uint32_t>(v));
}
inline void putI64(unsigned char* at, std::int64_t v) {
    putU64(at, static_cast<std::uint64_t>(v));
}
inline void putF64(unsigned char* at, double v) {
    putU64(at, std::bit_cast<std::uint64_t>(v));
}

}  // namespace le
