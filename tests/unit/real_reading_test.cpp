// The one reader of reals: the texts each reader takes and refuses, and the values it takes them
// as: a flight log's number, the alert limits in Alerts.txt and in their dialog, and the numbers
// typed into the recorder's edits.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "alerts/alert_limits.h"
#include "alerts/alert_limits_dialog.h"
#include "base/real_reader.h"
#include "fake_dialog.h"
#include "recorder/log_reader.h"
#include "recorder/number_reading.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNo = 12345;  // refused: no value

// What each reader makes of one text: the value it takes, kNo when it refuses the text (the edits
// refuse none: a text without a number reads as 0).
struct ReadCase {
    const char* text;
    double log;  // a number of a flight log: the whole text, as std::from_chars reads it
    double
        limits;   // Alerts.txt and the Alert limits dialog: strtod's reading, blanks after, finite
    double edit;  // an edit of the recorder's windows: the plain decimal at its start, else 0
};

const ReadCase kCases[] = {
    {"1.5", 1.5, 1.5, 1.5},
    {"-2", -2, -2, -2},
    {"+2", kNo, 2, 2},
    {" 2", kNo, 2, 2},
    {"\t7", kNo, 7, 7},
    {"2 ", kNo, 2, 2},
    {"2x", kNo, kNo, 2},
    {"1,5", kNo, kNo, 1},
    {"1 2", kNo, kNo, 1},
    {".5", 0.5, 0.5, 0.5},
    {"5.", 5, 5, 5},
    {"00012.50", 12.5, 12.5, 12.5},
    {"0.1", 0.1, 0.1, 0.1},
    {"1e3", 1000, 1000, 1000},
    {"1E+3", 1000, 1000, 1000},
    {"-2.5e-3", -0.0025, -0.0025, -0.0025},
    {"1e", kNo, kNo, 1},
    {"1e+", kNo, kNo, 1},
    {"", kNo, kNo, 0},
    {".", kNo, kNo, 0},
    {"-", kNo, kNo, 0},
    {"--1", kNo, kNo, 0},
    {"+-1", kNo, kNo, 0},
    {"e5", kNo, kNo, 0},
    {"0x10", kNo, 16, 0},
    {"0X1.8p1", kNo, 3, 0},
    {"-0x.8", kNo, -0.5, -0.0},
    {"0x", kNo, kNo, 0},
    {"0x1p", kNo, kNo, 0},
    {"inf", kInf, kNo, 0},
    {"-Infinity", -kInf, kNo, 0},
    {"nan", kNaN, kNo, 0},
    {"nan(1)", kNaN, kNo, 0},
    {"1e307", 1e307, 1e307, 1e307},
    {"1e400", kNo, kNo, kInf},
    {"-1.7976931348623159e308", kNo, kNo, -kInf},
    {"1e-400", kNo, 0, 0},
    {"-1e-400", kNo, -0.0, -0.0},
    {"1e-310", 1e-310, 1e-310, 1e-310},
    {"3e-324", 5e-324, 5e-324, 5e-324},
    {"2e-324", kNo, 0, 0},
    {"0x1p-1080", kNo, 0, 0},
};

// The same double, a NaN for a NaN, a zero of the same sign for a zero.
bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// A flight log's line of one number column.
double logReads(const std::string& text) {
    LogColumn c;
    c.position = 1;
    c.identifier = 1;
    c.type = 'N';
    std::vector<LogValue> values;
    std::string error;
    if (!parseLogLine(text + "   ", {c}, values, error)) return kNo;
    return values.at(0).number;
}

// Alerts.txt with g-min set to the text, below a g-max that bounds nothing.
double limitsFileReads(const std::string& text) {
    AlertLimits limits;
    if (!parseAlertLimits("g-max 1e308\r\ng-min " + text + "\r\n", limits)) return kNo;
    return limits.gMin;
}

// The Alert limits dialog's OK with G low set to the text.
double limitsDialogReads(const std::string& text) {
    TempDir dir;
    ServerState state;
    state.serverDir = dir.path;
    FakeOwner board{0x700};
    openAlertLimitsDialog(board, state);
    FakeDialog d(*board.back().logic, board.back().handle);
    d.texts[IDC_AL_G_LOW] = text;
    d.texts[IDC_AL_G_HIGH] = "1e308";
    d.command(kOkCommandId);
    if (!d.boxes.empty() || !d.closed) return kNo;
    return state.alerts.setLimits.gMin;
}

TEST(RealReading, EachReaderTakesAndRefusesTheTextsItDid) {
    for (const ReadCase& c : kCases) {
        const std::string text = c.text;
        // A log's values end at a blank: a number with one in it never reaches the reader.
        if (text.find_first_of(" \t") == std::string::npos) {
            EXPECT_TRUE(same(logReads(text), c.log)) << '"' << text << "\" log";
        }
        EXPECT_TRUE(same(limitsFileReads(text), c.limits)) << '"' << text << "\" Alerts.txt";
        EXPECT_TRUE(same(limitsDialogReads(text), c.limits)) << '"' << text << "\" dialog";
        EXPECT_TRUE(same(readDecimalNumber(text), c.edit)) << '"' << text << "\" edit";
    }
}

// The two readings themselves against what they stand for: std::from_chars on the whole text,
// and the C library's strtod (whose value for a text without a number is not looked at).
TEST(RealReading, TheReadingsAreFromCharsAndStrtod) {
    for (const ReadCase& c : kCases) {
        const std::string text = c.text;
        double v = kNo;
        EXPECT_TRUE(same(readReal(text, v) ? v : kNo, c.log)) << '"' << text << '"';
        double fromChars = kNo;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), fromChars);
        EXPECT_EQ(readReal(text, v), r.ec == std::errc() && r.ptr == text.data() + text.size());

        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        const std::size_t n = readRealPrefix(text.c_str(), v);
        EXPECT_EQ(n, static_cast<std::size_t>(end - text.c_str())) << '"' << text << '"';
        if (n != 0) {
            EXPECT_TRUE(same(v, expected)) << '"' << text << '"';
        }
    }
}

}  // namespace
