// Numbers shown to the operator (printf-style into a buffer of 32 characters, cut there) and
// whole numbers read back from the operator's edits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

constexpr int kDisplayTextSize = 32;

// `pattern` holds one int conversion ("%8d KB", "%-8d" ...).
inline std::string formatNumber(const char* pattern, int value) {
    char text[kDisplayTextSize];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// atoi's reading (blanks, sign, digits up to the first other character, none gives 0), kept
// within 32 bits where atoi itself would be undefined.
inline std::int32_t readNumber(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
}
