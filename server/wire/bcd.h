// Binary-coded decimal on the wire: which variables the client sends as four BCD digits, and the
// frequency rule that both ends apply to them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The ADF frequencies, whose digits are the number itself.
constexpr bool isBcdPlain(int identifier) {
    return identifier == 16 || identifier == 18;
}

// The radios and the transponder, whose digits are a frequency of 1xx.yy MHz without its 1.
constexpr bool isBcdFrequency(int identifier) {
    switch (identifier) {
        case 23:
        case 24:
        case 27:
        case 38:
        case 617:
        case 870:
        case 871:
        case 872:
        case 873:
            return true;
        default:
            return false;
    }
}

// The number of the four low digits.
constexpr int bcdNumber(std::uint32_t bits) {
    return static_cast<int>((bits >> 12 & 0xF) * 1000 + (bits >> 8 & 0xF) * 100 +
                            (bits >> 4 & 0xF) * 10 + (bits & 0xF));
}

// The four digits of a number, held inside 0 to 9999.
constexpr std::uint32_t toBcd(int n) {
    n = std::clamp(n, 0, 9999);
    return static_cast<std::uint32_t>((n / 1000) << 12 | (n / 100 % 10) << 8 | (n / 10 % 10) << 4 |
                                      n % 10);
}

// The frequency rule: 10000 is added to the digits' number and the sum read in hundredths of a
// MHz, so 0x2270 is 122.70 MHz.
constexpr int kBcdFrequencyOffset = 10000;
constexpr double bcdFrequencyMhz(std::uint32_t bits) {
    return (bcdNumber(bits) + kBcdFrequencyOffset) / 100.0;
}
inline std::uint32_t frequencyBcd(double mhz) {
    return toBcd(static_cast<int>(std::lround(mhz * 100.0)) - kBcdFrequencyOffset);
}
