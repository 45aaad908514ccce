// The log stream: numbers read exactly as std::ostream prints them with the same notation and
// precision; lines end with CR LF and reach the file one by one; closed and failed streams drop
// lines without harm.
#include "base/log_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "filling_file.h"
#include "log_line.h"
#include "temp_dir.h"

namespace {

using Notation = LogStream::Notation;

const double kReals[] = {
    0.0,
    -0.0,
    1.0,
    -1.5,
    0.125,  // a tie at two digits: both round to even
    0.1,
    2.675,
    122.5,
    1523.4,
    111.13055555555556,
    -78.71,
    1e9,
    1e-9,
    123456789.123456789,
    4294967295.0,
    1e22,
    1e300,
    -1e-300,
    5e-324,
    DBL_MAX,
    -DBL_MAX,
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    std::copysign(std::numeric_limits<double>::quiet_NaN(), -1.0),
};

TEST(LogStream, RealsReadAsAnOutputStreamPrintsThem) {
    for (Notation notation : {Notation::Fixed, Notation::Scientific}) {
        for (int precision = 0; precision <= 15; ++precision) {
            std::ostringstream expected;
            expected << (notation == Notation::Fixed ? std::fixed : std::scientific)
                     << std::setprecision(precision);
            for (double v : kReals) expected << v << ' ';
            const std::string got = logLine([&](LogStream& out) {
                out.setNotation(notation);
                out.setPrecision(precision);
                for (double v : kReals) {
                    out.writeReal(v);
                    out.write(" ");
                }
            });
            EXPECT_EQ(got, expected.str()) << "precision " << precision;
        }
    }
}

// Every value in both notations and every precision, written as one line each, against the
// stream's own output.
void expectReadAsAnOutputStreamPrintsThem(const std::vector<double>& values) {
    for (Notation notation : {Notation::Fixed, Notation::Scientific}) {
        for (int precision = 0; precision <= 15; ++precision) {
            std::ostringstream expected;
            expected << (notation == Notation::Fixed ? std::fixed : std::scientific)
                     << std::setprecision(precision);
            for (double v : values) expected << v << ' ';
            const std::string got = logLine([&](LogStream& out) {
                out.setNotation(notation);
                out.setPrecision(precision);
                for (double v : values) {
                    out.writeReal(v);
                    out.write(" ");
                }
            });
            EXPECT_EQ(got, expected.str()) << (notation == Notation::Fixed ? "fixed" : "scientific")
                                           << ", precision " << precision;
        }
    }
}

// The reals from 2^-8 to below 2^53 get their digits from integer arithmetic, the others from
// std::to_chars: the edges of that range, ties and carries that run through every digit.
TEST(LogStream, RealsAtTheEdgesOfTheirDigitsReadAsAnOutputStreamPrintsThem) {
    const double kTwo53 = 9007199254740992.0;
    const double kTwoMinus8 = 0.00390625;
    std::vector<double> values = {
        0.5,
        1.5,
        2.5,
        8.5,
        9.5,
        99.5,
        0.375,
        0.0625,
        999999.5,  // ties, to even
        1234567.5,
        1250000.25,
        1250000.0,
        1350000.0,
        9999999999.5,  // digits of the whole part dropped
        0.999999999999999,
        9.999999999999999,
        99999.99999,
        0.0999999,
        0.00999,
        0.99609375,  // carries
        1.0 / 3,
        2.0 / 3,
        1e15,
        1e16,
        123456789012345.6,
        4503599627370495.5,
        kTwoMinus8,
        std::nextafter(kTwoMinus8, 0.0),
        std::nextafter(kTwoMinus8, 1.0),
        kTwo53,
        kTwo53 - 1,
        std::nextafter(kTwo53, 0.0),
        kTwo53 + 2,
        std::ldexp(1.0, -9),
        std::ldexp(1.0, 52) + 0.5,
    };
    const std::size_t n = values.size();
    for (std::size_t k = 0; k < n; ++k) values.push_back(-values[k]);
    expectReadAsAnOutputStreamPrintsThem(values);
}

TEST(LogStream, SeededRealsOfEveryMagnitudeReadAsAnOutputStreamPrintsThem) {
    std::mt19937_64 random(20);
    std::vector<double> values;
    for (int k = 0; k < 1000; ++k) {
        // Full mantissas from 2^-12 to 2^57, and short decimals with their near ties.
        const int exponent = static_cast<int>(random() % 70) - 12;
        const double mantissa = 1.0 + static_cast<double>(random() >> 11) / 9007199254740992.0;
        values.push_back(std::ldexp(mantissa, exponent) * (k % 2 == 0 ? 1 : -1));
        values.push_back(static_cast<double>(random() % 100000000) /
                         std::pow(10.0, static_cast<int>(random() % 10)));
    }
    expectReadAsAnOutputStreamPrintsThem(values);
}

TEST(LogStream, PrecisionOutsideZeroToFifteenWritesFifteenDigits) {
    for (int precision : {16, 20, 32767, -1, -32768}) {
        EXPECT_EQ(logLine([&](LogStream& out) {
                      out.setPrecision(precision);
                      out.writeReal(1.0 / 3);
                  }),
                  "0.333333333333333")
            << precision;
    }
    EXPECT_EQ(logLine([](LogStream& out) {
                  out.setNotation(Notation::Scientific);
                  out.setPrecision(20);
                  out.writeReal(-1234.5);
              }),
              "-1.234500000000000e+03");
}

TEST(LogStream, IntegersAreDecimalWhateverTheNotation) {
    std::ostringstream expected;
    expected << std::scientific << std::setprecision(3) << 0 << ' ' << -2147483647 - 1 << ' '
             << 4711 << ' ' << 4294967295u << ' ' << UINT64_MAX;
    EXPECT_EQ(logLine([](LogStream& out) {
                  out.setNotation(Notation::Scientific);
                  out.setPrecision(3);
                  out.writeInt(0);
                  out.write(" ");
                  out.writeInt(-2147483647 - 1);
                  out.write(" ");
                  out.writeInt(4711);
                  out.write(" ");
                  out.writeUnsigned(4294967295u);
                  out.write(" ");
                  out.writeUnsigned(UINT64_MAX);
              }),
              expected.str());
}

TEST(LogStream, LinesLongerThanTheBufferArriveWhole) {
    std::string expected;
    const std::string got = logLine([&](LogStream& out) {
        out.setPrecision(15);
        for (int k = 0; k < 200; ++k) {
            out.writeReal(DBL_MAX);
            out.write("   ");
        }
    });
    std::ostringstream one;
    one << std::fixed << std::setprecision(15) << DBL_MAX << "   ";
    for (int k = 0; k < 200; ++k) expected += one.str();
    EXPECT_EQ(got, expected);
}

TEST(LogStream, EachLineReachesTheFileWhenItEnds) {
    TempDir dir;
    LogStream out;
    ASSERT_TRUE(out.open(dir.file("log").c_str()));
    ASSERT_TRUE(out.beginLine());
    out.writeInt(1);
    out.endLine();
    EXPECT_EQ(dir.read("log"), "1\r\n");  // flushed, though still open
    ASSERT_TRUE(out.beginLine());
    out.write("two");
    out.endLine();
    EXPECT_EQ(dir.read("log"), "1\r\ntwo\r\n");
    // Opening again empties the file.
    ASSERT_TRUE(out.open(dir.file("log").c_str()));
    EXPECT_EQ(dir.read("log"), "");
    ASSERT_TRUE(out.beginLine());
    out.write("three");
    out.endLine();
    EXPECT_EQ(dir.read("log"), "three\r\n");
}

TEST(LogStream, ClosedStreamTakesNoLine) {
    TempDir dir;
    LogStream out;
    EXPECT_FALSE(out.beginLine());
    EXPECT_FALSE(out.open((dir.path + "/no/such/folder/log").c_str()));
    EXPECT_FALSE(out.beginLine());
    ASSERT_TRUE(out.open(dir.file("log").c_str()));
    out.close();
    EXPECT_FALSE(out.beginLine());
    out.close();  // closing twice is harmless
}

TEST(LogStream, FailedWriteDropsTheLinesThatFollowUntilReopened) {
    TempDir dir;
    LogStream out;
    ASSERT_TRUE(out.open("/dev/full"));
    ASSERT_TRUE(out.beginLine());
    out.write("lost");
    out.endLine();  // the write fails: no crash, no wait
    EXPECT_FALSE(out.beginLine());
    ASSERT_TRUE(out.open(dir.file("log").c_str()));
    ASSERT_TRUE(out.beginLine());
    out.write("kept");
    out.endLine();
    EXPECT_EQ(dir.read("log"), "kept\r\n");
}

// A stream that retries loses the lines of a spell of failures alone, whole, and tells each spell
// once; the lines after it are written.
TEST(LogStream, RetryingStreamWritesOnAfterASpellOfFailures) {
    for (const SpellDisk::Mode spell : {SpellDisk::Full, SpellDisk::ReadOnly}) {
        auto disk = std::make_shared<SpellDisk>();
        LogStream out;
        out.setRetrying(true);
        ASSERT_TRUE(out.open(std::make_unique<SpellFile>(disk)));
        const auto line = [&out](const char* text) {
            if (!out.beginLine()) return;
            out.write(text);
            out.endLine();
        };
        line("one");
        for (int round = 0; round < 2; ++round) {
            disk->mode = spell;
            line("lost");
            EXPECT_TRUE(out.takeWriteFailure()) << spell;
            line("lost too");
            EXPECT_FALSE(out.takeWriteFailure()) << spell << ": the spell is told once";
            disk->mode = SpellDisk::Writable;
            line(round == 0 ? "two" : "three");
            EXPECT_FALSE(out.takeWriteFailure()) << spell;
        }
        EXPECT_EQ(disk->contents(), "one\r\ntwo\r\nthree\r\n") << spell;
        EXPECT_EQ(out.linesWritten(), 3u);
    }
}

// Opened for appending, the file keeps what it held: a run's lines follow the run's before; a
// torn last line stays as it is and the next line starts on a line of its own.
TEST(LogStream, AppendingKeepsTheLinesOfTheRunsBefore) {
    const struct {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        {"no file", "", "new\r\n"},
        {"whole lines", "old\r\n", "old\r\nnew\r\n"},
        {"a torn line", "old\r\nto", "old\r\nto\r\nnew\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (!c.before.empty()) std::ofstream(dir.file("log"), std::ios::binary) << c.before;
        LogStream out;
        ASSERT_TRUE(out.openForAppending(dir.file("log").c_str())) << c.what;
        ASSERT_TRUE(out.beginLine());
        out.write("new");
        out.endLine();
        EXPECT_EQ(dir.read("log"), c.after) << c.what;
        // A second start appends again.
        ASSERT_TRUE(out.openForAppending(dir.file("log").c_str())) << c.what;
        ASSERT_TRUE(out.beginLine());
        out.write("two");
        out.endLine();
        EXPECT_EQ(dir.read("log"), c.after + "two\r\n") << c.what;
    }
    LogStream out;
    EXPECT_FALSE(out.openForAppending("/no/such/folder/log"));
    EXPECT_FALSE(out.beginLine());
}

// A line that does not fit on an appended file is cut back to the file's end before it: the
// lines of the runs before, a torn one among them, stay to their last byte.
TEST(LogStream, LineThatDoesNotFitOnAnAppendedFileLeavesWhatItHeld) {
    const struct {
        const char* what;
        std::string before;
        std::size_t extra;  // bytes the disk takes after `before`
    } cases[] = {
        {"after whole lines, torn in the line", "old\r\n", 2},
        {"after whole lines, nothing of it", "old\r\n", 0},
        {"after a torn line, torn in its line end", "old\r\nto", 1},
        {"after a torn line, torn in the line", "old\r\nto", 4},
    };
    for (const auto& c : cases) {
        FillingDisk disk(c.before.size() + c.extra);
        *disk.contents = c.before;
        LogStream out;
        ASSERT_TRUE(out.open(AppendedFile{disk.file(), c.before.size(),
                                          c.before.empty() || c.before.back() == '\n'}));
        ASSERT_TRUE(out.beginLine());
        out.write("new line");
        out.endLine();
        EXPECT_EQ(*disk.contents, c.before) << c.what;
        EXPECT_TRUE(out.takeWriteFailure()) << c.what;
        EXPECT_FALSE(out.beginLine()) << c.what;
    }
    // A line that fits after a torn one, then one that does not: only the second goes.
    FillingDisk disk(30);
    *disk.contents = "old\r\nto";
    LogStream out;
    ASSERT_TRUE(out.open(AppendedFile{disk.file(), disk.contents->size(), false}));
    ASSERT_TRUE(out.beginLine());
    out.write("kept");
    out.endLine();
    ASSERT_TRUE(out.beginLine());
    out.write(std::string(40, 'x'));
    out.endLine();
    EXPECT_EQ(*disk.contents, "old\r\nto\r\nkept\r\n");
}

// Lines of one take go out in one write at its end; a write that falls short takes every line of
// the take back out, and the file ends on the line before it.
TEST(LogStream, LinesOfOneTakeGoOutTogetherOrNotAtAll) {
    const std::string before = "old\r\n";
    const struct {
        const char* what;
        std::size_t room;
        std::string after;
    } cases[] = {
        {"room for all", 100, before + "one\r\ntwo\r\nthree\r\n"},
        {"the last line torn", before.size() + 12, before},
        {"the last line end torn", before.size() + 16, before},
    };
    for (const auto& c : cases) {
        FillingDisk disk(c.room);
        *disk.contents = before;
        LogStream out;
        ASSERT_TRUE(out.open(AppendedFile{disk.file(), before.size(), true}));
        ASSERT_TRUE(out.beginLine());
        out.write("one");
        out.nextLine();
        out.write("two");
        out.nextLine();
        out.write("three");
        EXPECT_EQ(*disk.writes, 0) << c.what;
        out.endLine();
        EXPECT_EQ(*disk.writes, 1) << c.what;
        EXPECT_EQ(*disk.contents, c.after) << c.what;
    }
}

// A disk that fills up: the line that does not fit leaves nothing of itself in the file, which
// ends on the line before; the failure is taken once; lines after it are dropped.
TEST(LogStream, LineThatDoesNotFitLeavesTheFileOnItsLastLineEnd) {
    const std::string first = "123   10:0:7.5   \r\n";
    const std::string longLine(3 * 4096, 'x');  // written out in pieces before its end
    const struct {
        const char* what;
        std::string line;
        std::size_t room;  // bytes the disk takes in all
    } cases[] = {
        {"torn in a number", "789   10:0:8.25   ", first.size() + 13},
        {"all but its line end", "789   10:0:8.25   ", first.size() + 18},
        {"only its first piece", longLine, first.size() + 4096},
        {"nothing of it", "789   ", first.size()},
    };
    for (const auto& c : cases) {
        FillingDisk disk(c.room);
        LogStream out;
        ASSERT_TRUE(out.open(disk.file()));
        ASSERT_TRUE(out.beginLine());
        out.write(first.substr(0, first.size() - 2));
        out.endLine();
        EXPECT_FALSE(out.takeWriteFailure()) << c.what;
        ASSERT_TRUE(out.beginLine());
        out.write(c.line);
        out.endLine();
        EXPECT_EQ(*disk.contents, first) << c.what;
        EXPECT_TRUE(out.takeWriteFailure()) << c.what;
        EXPECT_FALSE(out.takeWriteFailure()) << c.what;  // told once
        EXPECT_FALSE(out.beginLine()) << c.what;
        EXPECT_FALSE(out.takeWriteFailure()) << c.what;
    }
}

}  // namespace
