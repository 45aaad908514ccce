// Numbers shown to the operator: printf-style into a buffer of 32 characters, cut there.
#pragma once

#include <cstdio>
#include <string>

constexpr int kDisplayTextSize = 32;

// `pattern` holds one int conversion ("%8d KB", "%-8d" ...).
inline std::string formatNumber(const char* pattern, int value) {
    char text[kDisplayTextSize];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}
