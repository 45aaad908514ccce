// The one way a real number is written: the exact digits of the reals a log mostly holds from
// integer arithmetic, the others from snprintf, and the shortest text that reads back.
#include "base/real_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/real_reader.h"

namespace {

// A real whose exact value is m / 2^shift with m below 2^53 and shift at most 60, taken apart into
// its whole part and the fraction's numerator over 2^shift. Those are the reals from 2^-8 to
// below 2^53 and zero: the values a log mostly holds. Their digits come from integer arithmetic,
// exactly, so they read as snprintf writes them (the exact binary value rounded, ties to even).
struct ExactReal {
    bool negative;
    std::uint64_t whole;
    std::uint64_t fraction;
    int shift;

    // The next decimal digit of the fraction; what is left of it stays. Times ten fits 64 bits
    // because the fraction stays below 2^60.
    int nextDigit() {
        fraction *= 10;
        const int digit = static_cast<int>(fraction >> shift);
        fraction &= (std::uint64_t{1} << shift) - 1;
        return digit;
    }

    // Whether the digits written so far, the last of them `last`, round up for what is left of
    // the fraction: more than half a unit of the last digit, or exactly half and `last` odd.
    bool roundsUp(char last) const {
        if (shift == 0) return false;
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        return fraction > half || (fraction == half && (last & 1) != 0);
    }
};

bool takeApart(double v, ExactReal& r) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    r.negative = (bits >> 63) != 0;
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0) {  // zero; the subnormals are left out
        r.whole = r.fraction = 0;
        r.shift = 0;
        return m == 0;
    }
    r.shift = 1075 - biased;
    if (r.shift < 0 || r.shift > 60) return false;
    m |= std::uint64_t{1} << 52;
    r.whole = m >> r.shift;
    r.fraction = m & ((std::uint64_t{1} << r.shift) - 1);
    return true;
}

// Adds one to the last of the digits in [first, end), skipping a point; true when the carry runs
// out of the first digit (all were nines and are zeros now).
bool carry(char* first, char* end) {
    for (char* at = end; at != first;) {
        --at;
        if (*at == '.') continue;
        if (*at != '9') {
            ++*at;
            return false;
        }
        *at = '0';
    }
    return true;
}

char* writeFixed(char* out, ExactReal r, int precision) {
    if (r.negative) *out++ = '-';
    char* const digits = out;
    out = std::to_chars(out, out + 20, r.whole).ptr;
    if (precision > 0) {
        *out++ = '.';
        for (int k = 0; k < precision; ++k) *out++ = static_cast<char>('0' + r.nextDigit());
    }
    if (r.roundsUp(out[-1]) && carry(digits, out)) {
        std::memmove(digits + 1, digits, static_cast<std::size_t>(out - digits));
        *digits = '1';
        ++out;
    }
    return out;
}

// "e", the exponent's sign and at least two of its digits.
char* writeExponent(char* out, int exponent) {
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int e = exponent < 0 ? -exponent : exponent;
    if (e >= 100) *out++ = static_cast<char>('0' + e / 100);
    *out++ = static_cast<char>('0' + e / 10 % 10);
    *out++ = static_cast<char>('0' + e % 10);
    return out;
}

char* writeScientific(char* out, ExactReal r, int precision) {
    if (r.negative) *out++ = '-';
    char d[24];  // the precision + 1 digits of the mantissa
    const int count = precision + 1;
    int exponent = 0;
    bool up = false;
    if (r.whole != 0) {
        const int n = static_cast<int>(std::to_chars(d, d + 20, r.whole).ptr - d);
        exponent = n - 1;
        if (n > count) {
            // Digits of the whole part are dropped: the first of them and what follows it decide.
            const char first = d[count];
            if (first != '5') {
                up = first > '5';
            } else {
                bool more = r.fraction != 0;
                for (int k = count + 1; k < n && !more; ++k) more = d[k] != '0';
                up = more || (d[count - 1] & 1) != 0;
            }
        } else {
            for (int k = n; k < count; ++k) d[k] = static_cast<char>('0' + r.nextDigit());
            up = r.roundsUp(d[count - 1]);
        }
    } else if (r.fraction != 0) {
        int digit;
        do {
            digit = r.nextDigit();
            --exponent;
        } while (digit == 0);
        d[0] = static_cast<char>('0' + digit);
        for (int k = 1; k < count; ++k) d[k] = static_cast<char>('0' + r.nextDigit());
        up = r.roundsUp(d[count - 1]);
    } else {
        std::memset(d, '0', static_cast<std::size_t>(count));
    }
    if (up && carry(d, d + count)) {
        d[0] = '1';  // the others are zeros
        ++exponent;
    }
    *out++ = d[0];
    if (precision > 0) {
        *out++ = '.';
        std::memcpy(out, d + 1, static_cast<std::size_t>(precision));
        out += precision;
    }
    return writeExponent(out, exponent);
}

// Infinities and NaN as std::to_chars writes them, the sign bit shown.
char* writeNonFinite(char* out, double v) {
    if (std::signbit(v)) *out++ = '-';
    std::memcpy(out, std::isnan(v) ? "nan" : "inf", 3);
    return out + 3;
}

// Whether digits × 10^exponent reads back as v.
bool readsBack(std::uint64_t digits, int exponent, double v) {
    char text[40];
    char* end = std::to_chars(text, text + 20, digits).ptr;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, exponent).ptr;
    double back;
    return readReal(std::string_view(text, static_cast<std::size_t>(end - text)), back) &&
           back == v;
}

}  // namespace

char* writeReal(char* out, double v, RealNotation notation, int precision) {
    ExactReal r;
    if (takeApart(v, r))
        return notation == RealNotation::Fixed ? writeFixed(out, r, precision)
                                               : writeScientific(out, r, precision);
    if (!std::isfinite(v)) return writeNonFinite(out, v);
    const int n = std::snprintf(out, kRealTextRoom,
                                notation == RealNotation::Fixed ? "%.*f" : "%.*e", precision, v);
    return out + n;
}

char* writeShortestReal(char* out, double v) {
    if (!std::isfinite(v)) return writeNonFinite(out, v);
    if (std::signbit(v)) *out++ = '-';
    const double a = std::fabs(v);
    if (a == 0) {
        *out++ = '0';
        return out;
    }
    // The p-digit decimals either side of `a` are the only ones of p digits that can read back
    // as it: the nearer first (snprintf's rounding of `a` to p digits), then the other. The
    // smallest p that gives one is the shortest; 17 digits always read back.
    std::uint64_t digits = 0;
    int exponent = 0;  // the value is digits × 10^exponent
    for (int p = 1; p <= 17; ++p) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*e", p - 1, a);
        digits = 0;
        const char* at = text;
        for (; *at != 'e'; ++at)
            if (*at != '.') digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
        int written = 0;  // "e-05" and the like
        std::from_chars(at + (at[1] == '+' ? 2 : 1), text + sizeof text, written);
        exponent = written - (p - 1);
        if (readsBack(digits, exponent, a)) break;
        double nearer = 0;
        readReal(text, nearer);
        std::uint64_t other = digits + 1;
        int otherExponent = exponent;
        if (nearer > a) {
            std::uint64_t lowest = 1;  // 10^(p-1): below it the decimals are a tenth as far apart
            for (int k = 1; k < p; ++k) lowest *= 10;
            other = digits == lowest ? lowest * 10 - 1 : digits - 1;
            otherExponent = digits == lowest ? exponent - 1 : exponent;
        }
        if (other != 0 && readsBack(other, otherExponent, a)) {
            digits = other;
            exponent = otherExponent;
            break;
        }
    }
    while (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    char d[20] = {};
    const int n = static_cast<int>(std::to_chars(d, d + sizeof d, digits).ptr - d);
    const int scientificExponent = exponent + n - 1;

    char scientific[kShortestRealRoom];
    char* s = scientific;
    *s++ = d[0];
    if (n > 1) {
        *s++ = '.';
        std::memcpy(s, d + 1, static_cast<std::size_t>(n - 1));
        s += n - 1;
    }
    s = writeExponent(s, scientificExponent);
    const int scientificLength = static_cast<int>(s - scientific);
    // Fixed: a whole number with every digit of its exact value, else the digits with the point
    // among them or after "0." and zeros.
    const int fixedLength = exponent >= 0             ? n + exponent
                            : scientificExponent >= 0 ? n + 1
                                                      : n + 1 - scientificExponent;
    if (fixedLength > scientificLength) {
        std::memcpy(out, scientific, static_cast<std::size_t>(scientificLength));
        return out + scientificLength;
    }
    if (exponent >= 0) {
        char whole[kShortestRealRoom + 8];
        const int w = std::snprintf(whole, sizeof whole, "%.0f", a);
        std::memcpy(out, whole, static_cast<std::size_t>(w));
        return out + w;
    }
    if (scientificExponent >= 0) {
        const int before = scientificExponent + 1;
        std::memcpy(out, d, static_cast<std::size_t>(before));
        out += before;
        *out++ = '.';
        std::memcpy(out, d + before, static_cast<std::size_t>(n - before));
        return out + (n - before);
    }
    *out++ = '0';
    *out++ = '.';
    for (int k = -1; k > scientificExponent; --k) *out++ = '0';
    std::memcpy(out, d, static_cast<std::size_t>(n));
    return out + n;
}
