// The one writer and reader of reals in the cross build, against what the Windows program used
// before: the MinGW runtime's std::to_chars and strtod (a Wine test, tests/wine/test_real_text.py).
// Exits 0 when every text is the same byte for byte and every reading the same.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/real_reader.h"
#include "base/real_writer.h"

namespace {

int differences = 0;

// Counts every difference but prints the first 20, so one broad fault does not flood the output
// while the total stays exact.
void differ(const std::string& what, const std::string& before, const std::string& now) {
    if (++differences <= 20)
        std::printf("%s: \"%s\" before, \"%s\" now\n", what.c_str(), before.c_str(), now.c_str());
}

// Any NaN matches any other, whatever its bits. The sign test tells -0.0 from 0.0, which == takes
// as equal.
bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Seeded reals of every magnitude: bit patterns, short decimals, powers of two, and the log's
// range from 2^-12 to 2^57.
std::vector<double> seededReals(int count) {
    // The fixed seed gives the same values on each run, so a difference can be reproduced.
    std::mt19937_64 random(40);
    std::vector<double> values;
    for (int k = 0; k < count; ++k) {
        double v = 0;
        const std::uint64_t bits = random();
        switch (k % 4) {
            case 0:
                // Any 64 bits may come up, so NaNs, infinities and subnormals are among the
                // values.
                std::memcpy(&v, &bits, sizeof v);
                break;
            case 1:
                // A whole number below 10^8 over 10^0 to 10^11: 12345678 with exponent 3 gives
                // 12345.678.
                v = static_cast<double>(bits % 100000000) /
                    std::pow(10.0, static_cast<int>(random() % 12));
                break;
            case 2:
                // Exponents run from -1074, the smallest subnormal, to 1023, the largest finite
                // power of two.
                v = std::ldexp(1.0, static_cast<int>(bits % 2098) - 1074);
                break;
            default:
                // The top 53 bits over 2^53 give a fraction from 0 to just under 1, so the
                // mantissa starts at 1 and the exponent runs from -12 to 57.
                v = std::ldexp(1.0 + static_cast<double>(bits >> 11) / 9007199254740992.0,
                               static_cast<int>(random() % 70) - 12);
        }
        // Signs change every four values, one round of the four kinds, so each kind occurs with
        // both signs.
        values.push_back(k % 8 < 4 ? v : -v);
    }
    return values;
}

// Makes 33 comparisons per value: the shortest text, then 16 precisions in each of two notations.
// Texts are cut at the returned end pointer, since to_chars writes no terminating zero.
void checkWriting(double v) {
    char before[kRealTextRoom];
    char now[kRealTextRoom];
    char* end = std::to_chars(before, before + sizeof before, v).ptr;
    std::string b(before, end), n(now, writeShortestReal(now, v));
    if (b != n) differ("shortest", b, n);
    for (RealNotation notation : {RealNotation::Fixed, RealNotation::Scientific}) {
        const auto format = notation == RealNotation::Fixed ? std::chars_format::fixed
                                                            : std::chars_format::scientific;
        for (int precision = 0; precision <= 15; ++precision) {
            end = std::to_chars(before, before + sizeof before, v, format, precision).ptr;
            b.assign(before, end);
            n.assign(now, writeReal(now, v, notation, precision));
            if (b != n) differ("precision " + std::to_string(precision), b, n);
        }
    }
}

void checkReading(const std::string& text) {
    double before = 0, now = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), before);
    // The whole text must be used up and in range: "1,5" stops at the comma and "1e400" overflows,
    // so both count as refused, and readReal must refuse them too.
    const bool took = r.ec == std::errc() && r.ptr == text.data() + text.size();
    const bool takes = readReal(text, now);
    if (took != takes || (took && !same(before, now))) differ("whole text " + text, "", "");
    char* end = nullptr;
    before = std::strtod(text.c_str(), &end);
    // Here the number of characters read must agree as well as the value; for "1e+" strtod reads
    // just the "1".
    const std::size_t read = readRealPrefix(text.c_str(), now);
    // What a text without a number reads as is not looked at.
    if (read != static_cast<std::size_t>(end - text.c_str()) || (read != 0 && !same(before, now)))
        differ("start of " + text, "", "");
}

// Edge cases of syntax and range. For instance, 3e-324 is above half the smallest subnormal and
// 2e-324 below it, so they round to different results.
const char* const kTexts[] = {
    "",
    " ",
    "x",
    "+",
    "-",
    "+-1",
    "--1",
    ".",
    "-.",
    ".5",
    "5.",
    "1e",
    "1e+",
    "1E+3",
    "2x",
    "  \t\n\v\f\r12",
    "1,5",
    "1 2",
    "00012.50",
    "0x",
    "0x10",
    "0X1.8p1",
    "-0x.8",
    "0x1p",
    "0xg",
    "inf",
    "-Infinity",
    "infin",
    "nan",
    "nan(1)",
    "1e400",
    "-1.7976931348623159e308",
    "1e-400",
    "-1e-400",
    "1e-310",
    "3e-324",
    "2e-324",
    "0x1p2000",
    "0x1p-1080",
    "0x1p-1074",
    "1e99999999999999999999",
    "1e-99999999999999999999",
    "123456789012345678901234567890",
};

}  // namespace

int main() {
    const std::vector<double> values = seededReals(20000);
    for (double v : values) checkWriting(v);
    int texts = 0;
    for (const char* t : kTexts) {
        checkReading(t);
        ++texts;
    }
    // A step of 7 shares no factor with the cycle of 8 kinds and signs, so the sample still meets
    // them all.
    for (std::size_t k = 0; k < values.size(); k += 7) {
        char text[kShortestRealRoom];
        const std::string shortest(text, writeShortestReal(text, values[k]));
        // from_chars takes neither a leading space nor a plus sign, while strtod skips both; the
        // added "x" tests where reading stops.
        for (const std::string& t : {shortest, " " + shortest, "+" + shortest, shortest + "x"}) {
            checkReading(t);
            ++texts;
        }
    }
    std::printf("%zu reals written, %d texts read: %d differences\n", values.size(), texts,
                differences);
    return differences == 0 ? 0 : 1;
}
