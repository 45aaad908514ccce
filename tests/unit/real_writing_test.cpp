// The one writer of reals: printf's fixed and scientific forms at every precision the logs use,
// and the shortest text, byte for byte as std::ostream and std::to_chars wrote them before.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/real_writer.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string written(double v, RealNotation notation, int precision) {
    char text[kRealTextRoom];
    return std::string(text, writeReal(text, v, notation, precision));
}

std::string shortest(double v) {
    char text[kShortestRealRoom];
    return std::string(text, writeShortestReal(text, v));
}

struct WrittenCase {
    double value;
    RealNotation notation;
    int precision;
    const char* text;
};

// Both ways a real gets its digits (integer arithmetic from 2^-8 to below 2^53, snprintf
// beyond), ties to even, carries through every digit, and what has no digits.
const WrittenCase kWritten[] = {
    {0.0, RealNotation::Fixed, 0, "0"},
    {-0.0, RealNotation::Fixed, 2, "-0.00"},
    {0.0, RealNotation::Scientific, 3, "0.000e+00"},
    {0.125, RealNotation::Fixed, 2, "0.12"},
    {0.375, RealNotation::Fixed, 2, "0.38"},
    {2.5, RealNotation::Fixed, 0, "2"},
    {3.5, RealNotation::Fixed, 0, "4"},
    {2.675, RealNotation::Fixed, 2, "2.67"},
    {0.99609375, RealNotation::Fixed, 2, "1.00"},
    {-9.999999999999999, RealNotation::Fixed, 3, "-10.000"},
    {1523.4, RealNotation::Scientific, 2, "1.52e+03"},
    {9999999999.5, RealNotation::Scientific, 0, "1e+10"},
    {45.63, RealNotation::Fixed, 15, "45.630000000000003"},
    {1e-9, RealNotation::Fixed, 6, "0.000000"},
    {1e-9, RealNotation::Scientific, 2, "1.00e-09"},
    {5e-324, RealNotation::Scientific, 15, "4.940656458412465e-324"},
    {5e-324, RealNotation::Fixed, 15, "0.000000000000000"},
    {1e22, RealNotation::Fixed, 0, "10000000000000000000000"},
    {1e300, RealNotation::Scientific, 3, "1.000e+300"},
    {-DBL_MAX, RealNotation::Scientific, 15, "-1.797693134862316e+308"},
    {9007199254740993.0, RealNotation::Fixed, 1, "9007199254740992.0"},
    {kInf, RealNotation::Fixed, 3, "inf"},
    {-kInf, RealNotation::Scientific, 0, "-inf"},
    {kNaN, RealNotation::Fixed, 6, "nan"},
    {std::copysign(kNaN, -1.0), RealNotation::Scientific, 6, "-nan"},
};

TEST(RealWriting, TheTableIsWrittenByteForByte) {
    for (const WrittenCase& c : kWritten)
        EXPECT_EQ(written(c.value, c.notation, c.precision), c.text)
            << c.text << (c.notation == RealNotation::Fixed ? " fixed " : " scientific ")
            << c.precision;
}

// Every value in both notations and every precision against the stream's own output.
void expectAsAnOutputStreamPrintsThem(const std::vector<double>& values) {
    for (RealNotation notation : {RealNotation::Fixed, RealNotation::Scientific}) {
        for (int precision = 0; precision <= 15; ++precision) {
            std::ostringstream expected;
            expected << (notation == RealNotation::Fixed ? std::fixed : std::scientific)
                     << std::setprecision(precision);
            std::string got;
            for (double v : values) {
                expected << v << ' ';
                got += written(v, notation, precision) + ' ';
            }
            EXPECT_EQ(got, expected.str())
                << (notation == RealNotation::Fixed ? "fixed" : "scientific") << ", precision "
                << precision;
        }
    }
}

// The log stream's seeded sweep (full mantissas from 2^-12 to 2^57, short decimals and their
// near ties), and the reals of every other magnitude, subnormals among them.
TEST(RealWriting, SeededRealsReadAsAnOutputStreamPrintsThemInBothNotationsAtEveryPrecision) {
    std::mt19937_64 random(20);
    std::vector<double> values;
    for (int k = 0; k < 1000; ++k) {
        const int exponent = static_cast<int>(random() % 70) - 12;
        const double mantissa = 1.0 + static_cast<double>(random() >> 11) / 9007199254740992.0;
        values.push_back(std::ldexp(mantissa, exponent) * (k % 2 == 0 ? 1 : -1));
        values.push_back(static_cast<double>(random() % 100000000) /
                         std::pow(10.0, static_cast<int>(random() % 10)));
    }
    for (int k = 0; k < 1000; ++k) {
        const int exponent = static_cast<int>(random() % 2098) - 1074;
        const double mantissa = 1.0 + static_cast<double>(random() >> 11) / 9007199254740992.0;
        values.push_back(std::ldexp(mantissa, exponent) * (k % 2 == 0 ? 1 : -1));
    }
    expectAsAnOutputStreamPrintsThem(values);
}

struct ShortestCase {
    double value;
    const char* text;
};

// Fixed where it is not longer than scientific, a whole number with its exact digits, and the
// farther of two neighbours where only it reads back (at a power of two, below which the
// doubles lie twice as close).
const ShortestCase kShortest[] = {
    {0.0, "0"},
    {-0.0, "-0"},
    {1.0, "1"},
    {-1.5, "-1.5"},
    {0.1, "0.1"},
    {1.0 / 3, "0.3333333333333333"},
    {1200.5, "1200.5"},
    {60.0, "60"},
    {100.0, "100"},
    {0.0001, "1e-04"},
    {0.00012, "0.00012"},
    {1.2e-5, "1.2e-05"},
    {123456.0, "123456"},
    {1e15, "1e+15"},
    {1e21, "1e+21"},
    {12345678901234567890.0, "12345678901234567168"},
    {9223372036854775808.0, "9223372036854775808"},
    {1e100, "1e+100"},
    {5e-324, "5e-324"},
    {DBL_MAX, "1.7976931348623157e+308"},
    {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
    {0x1p89, "6.189700196426902e+26"},
    {0x1p-652, "5.351097043477547e-197"},
    {0x1p-1017, "7.120236347223045e-307"},
    {kInf, "inf"},
    {-kInf, "-inf"},
    {kNaN, "nan"},
    {std::copysign(kNaN, -1.0), "-nan"},
};

TEST(RealWriting, TheShortestTableIsWrittenByteForByte) {
    for (const ShortestCase& c : kShortest) EXPECT_EQ(shortest(c.value), c.text);
}

// Against std::to_chars, which wrote the limits, the column files and the Graph's values
// before: random bit patterns (every magnitude), short decimals, and powers of two.
TEST(RealWriting, SeededShortestTextsAreStdToCharsTexts) {
    std::mt19937_64 random(30);
    for (int k = 0; k < 30000; ++k) {
        double v;
        if (k % 3 == 0) {
            const std::uint64_t bits = random();
            std::memcpy(&v, &bits, sizeof v);
        } else if (k % 3 == 1) {
            v = static_cast<double>(random() % 100000000) /
                std::pow(10.0, static_cast<int>(random() % 12));
        } else {
            v = std::ldexp(1.0, static_cast<int>(random() % 2098) - 1074);
        }
        char expected[64];
        char* const end = std::to_chars(expected, expected + sizeof expected, v).ptr;
        ASSERT_EQ(shortest(v), std::string(expected, end)) << k;
    }
}

}  // namespace
