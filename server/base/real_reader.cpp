// The one reading of a real number: std::from_chars, and strtod's reading of a text's start on it.
#include "base/real_reader.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the number in [first, last), which from_chars found out of range, is at least one in
// size (then too large for a double, else too small): where its first digit that is not zero
// stands against the point, and its exponent, in digits of the base (a hexadecimal number's
// exponent counts bits, four to a digit).
bool atLeastOne(const char* first, const char* last, bool hex) {
    long long place = 0;  // the first significant digit's place: 0 for the units
    bool seen = false, point = false;
    const char* at = first;
    for (; at != last && (*at == '.' || (hex ? isHexDigit(*at) : isDigit(*at))); ++at) {
        if (*at == '.') {
            point = true;
        } else if (!seen && *at == '0') {
            if (point) --place;
        } else if (!seen) {
            seen = true;
            if (point) --place;
        } else if (!point) {
            ++place;
        }
    }
    long long exponent = 0;
    if (at != last && (*at == 'e' || *at == 'E' || *at == 'p' || *at == 'P')) {
        ++at;
        const bool negative = at != last && *at == '-';
        if (at != last && (*at == '-' || *at == '+')) ++at;
        for (; at != last && isDigit(*at); ++at)
            if (exponent < 100000000) exponent = exponent * 10 + (*at - '0');
        if (negative) exponent = -exponent;
    }
    return hex ? place * 4 + exponent >= 0 : place + exponent >= 0;
}

}  // namespace

bool readReal(std::string_view text, double& v) {
    const char* const last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, v);
    return ec == std::errc() && end == last;
}

std::size_t readRealPrefix(const char* text, double& v) {
    v = 0;
    const char* at = text;
    while (isSpace(*at)) ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    if (*at == '-' || *at == '+') return 0;  // from_chars would take a second '-'
    // "0x" counts only when a hexadecimal digit follows, with or without a point before it.
    const bool hex = at[0] == '0' && (at[1] == 'x' || at[1] == 'X') &&
                     (isHexDigit(at[2]) || (at[2] == '.' && isHexDigit(at[3])));
    const char* const first = hex ? at + 2 : at;
    const char* const last = first + std::strlen(first);
    double read = 0;
    const auto [end, ec] = std::from_chars(
        first, last, read, hex ? std::chars_format::hex : std::chars_format::general);
    if (ec == std::errc::invalid_argument) return 0;
    if (ec == std::errc::result_out_of_range) read = atLeastOne(first, end, hex) ? HUGE_VAL : 0.0;
    v = negative ? -read : read;
    return static_cast<std::size_t>(end - text);
}
