// The logs read back: a flight log and its column file written by the server's own writers for a
// known list decode to the values sent; a damaged or missing column file; bad lines keep their
// numbers; a hostile value is quoted short and escaped; the file read a line at a time in bounded
// memory; the exports' fields and track; the plot's pixels; a transition log by its zones.
#include "recorder/log_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "known_log_list.h"
#include "log_lines.h"
#include "log_plot.h"
#include "recorder/column_file.h"
#include "recorder/flight_log.h"
#include "recorder/log_export.h"
#include "recorder/variable_catalogue.h"
#include "shell/slots/slot_table.h"
#include "temp_dir.h"
#include "transition/transition_log.h"
#include "wire_bytes.h"

namespace {

using wire::f64;
using wire::i32;

constexpr int kKnownLines = 4;
// The client's clock of each sample, hours 14, minutes 59.
constexpr int kSeconds[kKnownLines] = {58, 58, 59, 59};
constexpr int kMillis[kKnownLines] = {0, 400, 37, 995};

// The raw sample k of the known list, as the client sends it: a climb to the north-east.
std::string knownSample(int k) {
    const double lat = 45.5 + 0.001 * k, lon = 7.125 + 0.002 * k;
    return f64(lat * 40000700 / 360) + f64(lon * 4294967296.0 * 65536 / 360) +
           f64(304.8 + 3.048 * k) + i32(14) + i32(59) + i32(kSeconds[k]) + i32(kMillis[k]) +
           i32(1000 + k) +
           text16(k == 1   ? "A,B \"x\""
                  : k == 2 ? "TWO  WORDS"
                           : "") +
           i32(0x2250) + i32(40 + k) + f64(1.25e-3 * (k + 1)) + f64(lat) + f64(lon) +
           f64(300 + 3 * k);
}

// Writes the known log and its column file into the folder through the server's writers.
std::string writeKnownLog(const TempDir& dir) {
    auto s = knownSlot(250);
    const std::string path = dir.file("Regflt");
    EXPECT_TRUE(s->flightLogFile.open(path.c_str()));
    EXPECT_TRUE(writeFlightColumns(path, *s, 0));
    for (int k = 0; k < kKnownLines; ++k) {
        const std::string body = knownSample(k);
        writeSampleLine(*s, reinterpret_cast<const unsigned char*>(body.data()),
                        static_cast<int>(body.size()));
    }
    s->flightLogFile.close();
    return path;
}

std::string fixture(const std::string& name) {
    return std::string(KES_LOG_FIXTURES) + "/" + name;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LogReader, TheCommittedKnownLogIsWhatTheServerWrites) {
    // The scripted tests of kes-log use the committed copy; it must stay the writer's output.
    TempDir dir;
    writeKnownLog(dir);
    if (std::getenv("KES_LOG_UPDATE_FIXTURES") != nullptr) {  // after a deliberate change
        std::ofstream(fixture("Regflt"), std::ios::binary) << dir.read("Regflt");
        std::ofstream(fixture("Regflt.cols"), std::ios::binary) << dir.read("Regflt.cols");
    }
    EXPECT_EQ(dir.read("Regflt"), readText(fixture("Regflt")));
    EXPECT_EQ(dir.read("Regflt.cols"), readText(fixture("Regflt.cols")));
}

TEST(LogReader, KnownLogDecodesToTheValuesSent) {
    TempDir dir;
    writeKnownLog(dir);
    const std::string columns = dir.read("Regflt.cols");
    const FlightLogContents log = readFlightLog(dir.read("Regflt"), &columns);
    ASSERT_TRUE(log.typed) << log.columnProblem;
    EXPECT_TRUE(log.bad.empty()) << log.bad[0].error;
    EXPECT_EQ(log.delayMs, 250);
    ASSERT_EQ(log.rows.size(), static_cast<std::size_t>(kKnownLines));
    ASSERT_EQ(log.columns.size(), std::size(kKnownLogList));
    EXPECT_EQ(log.columns[0].name, "PLANE_LATITUDE");
    EXPECT_EQ(log.columns[9].reference.heading, 30);
    for (int k = 0; k < kKnownLines; ++k) {
        const auto& v = log.rows[k].values;
        EXPECT_EQ(log.rows[k].line, k + 1);
        EXPECT_NEAR(v[0].number, 45.5 + 0.001 * k, 1e-6);
        EXPECT_NEAR(v[1].number, 7.125 + 0.002 * k, 1e-6);
        EXPECT_NEAR(v[2].number, (304.8 + 3.048 * k) / 0.3048, 0.01);
        EXPECT_EQ(v[3].time[2], static_cast<std::uint32_t>(kSeconds[k]));
        EXPECT_EQ(v[3].time[3], static_cast<std::uint32_t>(kMillis[k]));
        EXPECT_EQ(v[4].number, 1000 + k);
        EXPECT_EQ(v[5].text, k == 1 ? "A,B \"x\"" : k == 2 ? "TWO  WORDS" : "");
        EXPECT_EQ(v[6].number, 122.5);
        EXPECT_EQ(v[7].number, 40 + k);
        EXPECT_NEAR(v[8].number, 1.25e-3 * (k + 1), 1e-9);
        EXPECT_EQ(v[9].kind, LogValue::Kind::Position);
    }
    EXPECT_EQ(log.rows[0].values[8].text, "1.250e-03");
    // hh:mm:ss.ss to the nearest hundredth, carried on: "59.995" is the next minute.
    const char* const clocks[kKnownLines] = {"14:59:58.00", "14:59:58.40", "14:59:59.04",
                                             "15:00:00.00"};
    for (int k = 0; k < kKnownLines; ++k) EXPECT_EQ(clockText(log.rows[k].values[3]), clocks[k]);
}

TEST(LogReader, WithoutItsColumnFileTheColumnsAreNumbered) {
    TempDir dir;
    writeKnownLog(dir);
    for (const char* damage :
         {"", "KES columns\t7\tflight\r\n",
          "KES columns\t1\tflight\r\ncolumn\t2\t1\tTICK18\tB\tfixed\t6\traw\r\n",
          "KES columns\t1\ttransition\r\n"}) {
        const std::string columns = damage;
        const FlightLogContents log =
            readFlightLog(dir.read("Regflt"), *damage ? &columns : nullptr);
        SCOPED_TRACE(damage);
        EXPECT_FALSE(log.typed);
        EXPECT_EQ(log.columnProblem.empty(), *damage == '\0');
        EXPECT_TRUE(log.bad.empty()) << log.bad[0].error;
        // Every value found, the time and the position known by their look, an empty text by
        // the six spaces around it.
        ASSERT_EQ(log.rows.size(), static_cast<std::size_t>(kKnownLines));
        ASSERT_EQ(log.columns.size(), 10u);
        EXPECT_EQ(log.columns[0].name, "1");
        EXPECT_EQ(log.rows[0].values[3].kind, LogValue::Kind::Time);
        EXPECT_EQ(log.rows[0].values[5].text, "");
        EXPECT_EQ(log.rows[2].values[5].text, "TWO  WORDS");
        EXPECT_EQ(log.rows[0].values[6].text, "122.50");  // after a BCD value's four spaces
        EXPECT_EQ(log.rows[0].values[9].kind, LogValue::Kind::Position);
    }
}

TEST(LogReader, BadLinesAreReportedByNumberAndTheOthersKept) {
    const std::string columns =
        "KES columns\t1\tflight\r\n"
        "column\t1\t1\tTICK18\tB\tfixed\t6\traw\r\n"
        "column\t2\t73\tPLANE_ALTITUDE\tN\tfixed\t2\traw\r\n";
    const std::string text =
        "1   2.50   \r\nx   2.50   \r\n3   2.50\r\n4   2.50   5   \r\n5   7.00   \r\n";
    const FlightLogContents log = readFlightLog(text, &columns);
    ASSERT_EQ(log.rows.size(), 2u);
    EXPECT_EQ(log.rows[1].line, 5);
    ASSERT_EQ(log.bad.size(), 3u);
    EXPECT_EQ(log.bad[0].line, 2);
    EXPECT_EQ(log.bad[0].error, "value 1 (TICK18): not a whole number: \"x\"");
    EXPECT_EQ(log.bad[1].line, 3);
    EXPECT_EQ(log.bad[1].error,
              "value 2 (PLANE_ALTITUDE): not followed by its separator of 3 spaces");
    EXPECT_EQ(log.bad[2].error, "text after the last value: \"5   \"");
}

TEST(LogReader, ALineThatFitsNoReadingOfItsTextsIsRefusedAtOnce) {
    // 128 texts over a line of spaces: every text could end in many places, and none fits.
    std::string columns = "KES columns\t1\tflight\r\n";
    for (int k = 1; k <= 128; ++k)
        columns += "column\t" + std::to_string(k) + "\t19\tADF_IDENTITY\tC\tfixed\t6\traw\r\n";
    const FlightLogContents log = readFlightLog(std::string(2000, ' ') + "x\r\n", &columns);
    ASSERT_TRUE(log.typed) << log.columnProblem;
    ASSERT_EQ(log.bad.size(), 1u);
    EXPECT_EQ(log.bad[0].line, 1);
}

TEST(LogReader, DamagedColumnFilesSayWhereAndWhat) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 1: the file is empty"},
        {"KES rows\t1\tflight\r\n", "line 1: not a column file"},
        {"KES columns\t1\tflight\r\ncolumn\t1\t1\tTICK18\tQ\tfixed\t6\traw\r\n",
         "line 2: value type \"Q\" not known"},
        {"KES columns\t1\tflight\r\ncolumn\t1\t-2\tOriented Position\tS\tfixed\t6\traw\r\n",
         "line 2: 8 fields, expected 12"},
        {"KES columns\t1\ttransition\r\nzone\t0\t2\r\ncolumn\t1\t1\tTICK18\tB\tfixed\t6\traw\r\n",
         "line 3: the last zone lacks columns"},
    };
    for (const auto& c : cases) {
        ColumnFile file;
        std::string error;
        EXPECT_FALSE(readColumnFile(c.text, file, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(LogExport, TheCsvStraightFromTheTextIsTheCsvOfTheReadLog) {
    // kes-log export --csv reads the rows one by one without keeping them: the same CSV and the
    // same bad lines as the whole log read first, with, without and with a damaged column file,
    // for a log with a bad line, an empty one and a last line without its line end.
    TempDir dir;
    writeKnownLog(dir);
    std::string text = dir.read("Regflt");
    text.insert(text.find("\r\n") + 2, "\r\n10x1   2   \r\n");
    text += "45.5   7.1";
    const std::string good = dir.read("Regflt.cols"), damaged = "KES columns\t1\r\n";
    ASSERT_EQ(readFlightLog(text, &good).bad.size(), 2u);
    for (const std::string* columns : {&good, static_cast<const std::string*>(nullptr), &damaged}) {
        for (const std::string& log : {text, dir.read("Regflt"), std::string()}) {
            const FlightLogContents read = readFlightLog(log, columns);
            FlightLogContents streamed;
            EXPECT_EQ(flightLogCsv(log, columns, streamed), toCsv(read));
            EXPECT_TRUE(streamed.rows.empty());
            EXPECT_EQ(streamed.columns.size(), read.columns.size());
            EXPECT_EQ(streamed.columnProblem, read.columnProblem);
            ASSERT_EQ(streamed.bad.size(), read.bad.size());
            for (std::size_t k = 0; k < read.bad.size(); ++k) {
                EXPECT_EQ(streamed.bad[k].line, read.bad[k].line);
                EXPECT_EQ(streamed.bad[k].error, read.bad[k].error);
            }
        }
    }
}

TEST(LogExport, OrientedPositionIsThreeFieldsAndTurnsBackIntoDegrees) {
    TempDir dir;
    writeKnownLog(dir);
    std::string columns = dir.read("Regflt.cols");
    const FlightLogContents log = readFlightLog(dir.read("Regflt"), &columns);
    const std::vector<LogField> fields = logFields(log);
    ASSERT_EQ(fields.size(), 12u);
    EXPECT_EQ(fields[9].name, "PosX");
    EXPECT_EQ(fields[11].name, "PosZ");
    EXPECT_EQ(findField(fields, "posy"), 10);
    EXPECT_EQ(findField(fields, "3"), 2);
    EXPECT_EQ(findField(fields, "NOPE"), -1);
    // Without the latitude and longitude columns the track comes from Oriented Position.
    columns.replace(columns.find("\t71\tPLANE_LATITUDE"), 17, "\t74\tALT_FROM_BAROM");
    const FlightLogContents oriented = readFlightLog(dir.read("Regflt"), &columns);
    Track byDegrees, byFrame;
    ASSERT_TRUE(trackOf(log, byDegrees));
    ASSERT_TRUE(trackOf(oriented, byFrame));
    EXPECT_EQ(byFrame.source, "Oriented Position, PLANE_ALTITUDE");
    ASSERT_EQ(byFrame.points.size(), byDegrees.points.size());
    for (std::size_t k = 0; k < byFrame.points.size(); ++k) {
        // PosX and PosY keep 6 decimals of metres: a few millionths of a degree.
        EXPECT_NEAR(byFrame.points[k].latitude, byDegrees.points[k].latitude, 1e-6);
        EXPECT_NEAR(byFrame.points[k].longitude, byDegrees.points[k].longitude, 1e-6);
        EXPECT_NEAR(byDegrees.points[k].elevation, 304.8 + 3.048 * k, 0.01);
    }
}

TEST(LogReader, TransitionLogDecodesEachRecordByItsZonesColumns) {
    TempDir dir;
    auto s = std::make_unique<UserSlot>();
    s->userDir = dir.path;
    s->transitionsHeld = 2;
    s->zoneActions[0].add(73, kValueN);
    s->zoneActions[0].add(kSystemTimeId, kSpecialTypeWord);
    s->zoneFormats[0].zoneSampleSize = s->zoneActions[0].sampleSize();
    ASSERT_TRUE(openTransitionLog(*s));
    const std::string sections[] = {
        "tran" + i32(0) + i32(3) + f64(12.5) + f64(-3.25) + f64(250) + f64(0) + i32(10) + i32(0) +
            i32(1) + i32(5),
        "tran" + i32(1) + i32(1) + f64(1) + f64(2) + f64(3),
    };
    for (const std::string& t : sections)
        writeCrossingRecord(*s, reinterpret_cast<const unsigned char*>(t.data()),
                            static_cast<int>(t.size()));
    s->transitionLogFile.close();
    std::string columns = dir.read("transition.dat.cols");
    std::string text = dir.read("transition.dat") + "Transition Num: x\r\n";
    ASSERT_TRUE(looksLikeTransitionLog(text));
    const TransitionLogContents log = readTransitionLog(text, &columns);
    ASSERT_TRUE(log.typed) << log.columnProblem;
    ASSERT_EQ(log.records.size(), 2u);
    const auto& first = log.records[0];
    EXPECT_EQ(first.zone, 0);
    EXPECT_EQ(first.face, 3);
    EXPECT_EQ(first.xyz[1], -3.25);
    ASSERT_EQ(first.values.size(), 2u);
    EXPECT_EQ(first.values[0].text, "0.000000e+00");  // the out-of-range rule of this log
    EXPECT_EQ(clockText(first.values[1]), "10:00:01.01");
    EXPECT_TRUE(log.records[1].values.empty());
    ASSERT_EQ(log.bad.size(), 1u);
    EXPECT_EQ(log.bad[0].line, 3);
    EXPECT_EQ(log.bad[0].error, "zone: not a number: \"x\"");
    // Two zones with different lists: the value columns are numbered.
    EXPECT_EQ(transitionCsv(log),
              "zone,face,X,Y,Z,value 1,value 2\r\n"
              "0,3,12.50000000000,-3.25000000000,250.00000000000,0.000000e+00,10:00:01.01\r\n"
              "1,1,1.00000000000,2.00000000000,3.00000000000,,\r\n");
}

TEST(LogReader, AnErrorQuotesAtMost80BytesWithControlBytesEscaped) {
    ColumnFile file;
    std::string error;
    ASSERT_TRUE(readColumnFile("KES columns\t1\tflight\ncolumn\t1\t1\tTICK18\tB\tfixed\t6\traw\n",
                               file, error))
        << error;
    std::vector<LogValue> values;
    ASSERT_FALSE(parseLogLine(std::string("1\0\x1b[2J\x7f\\z", 9), file.columns, values, error));
    EXPECT_EQ(error, "value 1 (TICK18): not a whole number: \"1\\x00\\x1b[2J\\x7f\\x5cz\"");
    ASSERT_FALSE(parseLogLine(std::string(100000, 'x'), file.columns, values, error));
    EXPECT_EQ(error, "value 1 (TICK18): not a whole number: \"" + std::string(80, 'x') +
                         "\"... (100000 bytes)");
}

TEST(LogLines, LinesAcrossTheBufferEachWholeOrCut) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;  // "!" before a line handed on cut
    };
    const Case cases[] = {
        {"line ends", "ab\r\ncd\n\nef", {"ab", "cd", "", "ef"}},
        {"a CR alone stays", "a\rb\n", {"a\rb"}},
        {"the longest whole", "12345678\r\n12345678\nx", {"12345678", "12345678", "x"}},
        {"longer is cut", "123456789\nok\n", {"!12345678", "ok"}},
        {"far longer, no line end", std::string(100, 'z'), {"!zzzzzzzz"}},
        {"far longer, then more",
         std::string(50, '\0') + "\nlast\r\n",
         {std::string("!").append(8, '\0'), "last"}},
        {"nothing", "", {}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::ofstream(dir.file("log"), std::ios::binary) << c.text;
        LogLines lines(dir.file("log"), 8);
        ASSERT_TRUE(lines.opened());
        std::vector<std::string> got;
        std::string_view line;
        bool cut = false;
        while (lines.next(line, cut)) {
            got.emplace_back(cut ? "!" : "");
            got.back().append(line);
        }
        EXPECT_EQ(got, c.lines) << c.name;
        EXPECT_EQ(lines.number(), static_cast<long long>(c.lines.size())) << c.name;
        EXPECT_FALSE(lines.failed()) << c.name;
    }
    EXPECT_FALSE(LogLines(dir.file("none")).opened());
}

// Whether any pixel of the rectangle is dark (lettering in black, antialiased).
bool lettered(const PlotImage& im, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (const Rgb c = im.at(x, y); c.r < 128 && c.g < 128 && c.b < 128) return true;
    return false;
}

TEST(LogPlot, SeriesAxesValuesAndLegendLandWhereTheLayoutPutsThem) {
    PlotData d;
    d.xTitle = "System Time (hh:mm:ss)";
    d.yTitle = "ft";
    d.timeAxis = true;
    d.series = {{"PLANE_ALTITUDE (ft)", {}}, {"AIRSPEED", {}}};
    for (int k = 0; k <= 10; ++k) {
        d.x.push_back(54000 + 6 * k);  // 15:00:00 on, a minute in all
        d.series[0].y.push_back(k);
        d.series[1].y.push_back(k == 7 ? std::nan("") : 3.0);  // a gap at 7
    }
    PlotLayout L;
    const PlotImage im = drawPlot(d, L);
    EXPECT_EQ(L.x0, 54000);
    EXPECT_EQ(L.x1, 54060);
    EXPECT_EQ(L.y0, -0.5);
    EXPECT_EQ(L.y1, 10.5);
    EXPECT_EQ(L.top, 30);  // one row of legend
    const int bottom = L.height - L.bottom - 1, right = L.width - L.right - 1;
    EXPECT_EQ(im.at(0, L.height - 1), kPlotBackground);
    EXPECT_EQ(im.at(L.left, L.top + 5), kPlotAxes);
    EXPECT_EQ(im.at(right, bottom - 5), kPlotAxes);
    // The series (the second drawn on top), its gap, and an empty spot.
    EXPECT_EQ(im.at(L.px(54009), L.py(1.5)), kSeriesColours[0]);
    EXPECT_EQ(im.at(L.px(54054), L.py(9)), kSeriesColours[0]);
    EXPECT_EQ(im.at(L.px(54027), L.py(3)), kSeriesColours[1]);
    EXPECT_EQ(im.at(L.px(54018), L.py(3)), kSeriesColours[1]);
    EXPECT_EQ(im.at(L.px(54039), L.py(3)), kPlotBackground);
    EXPECT_EQ(im.at(L.px(54025), L.py(7.7)), kPlotBackground);
    // The grid at the values: every 10 s across, every 2 ft up; and not between them.
    EXPECT_EQ(im.at(L.px(54010), L.py(6.5)), kPlotGrid);
    EXPECT_EQ(im.at(L.px(54030), L.py(9.5)), kPlotGrid);
    EXPECT_EQ(im.at(L.px(54035), L.py(4)), kPlotGrid);
    EXPECT_EQ(im.at(L.px(54035), L.py(5)), kPlotBackground);
    // Lettering: the y values left of each grid line, the times under the frame, the axes'
    // titles, the legend's names beside swatches of the series' colours.
    for (const double v : {0.0, 4.0, 10.0})
        EXPECT_TRUE(lettered(im, 0, L.py(v) - 5, L.left - 6, L.py(v) + 6)) << v;
    EXPECT_FALSE(lettered(im, 30, L.py(5) - 4, L.left - 6, L.py(5) + 4));
    for (const double v : {54000.0, 54030.0, 54060.0})
        EXPECT_TRUE(lettered(im, L.px(v) - 20, bottom + 8, L.px(v) + 20, bottom + 22)) << v;
    EXPECT_TRUE(lettered(im, L.width / 2 - 40, L.height - 20, L.width / 2 + 40, L.height - 4));
    EXPECT_TRUE(lettered(im, 6, (L.top + bottom) / 2 - 5, 22, (L.top + bottom) / 2 + 5));
    EXPECT_EQ(im.at(L.left + 10, 15), kSeriesColours[0]);
    EXPECT_TRUE(lettered(im, L.left + 26, 8, L.left + 140, 22));
    TempDir dir;
    std::string error;
    ASSERT_TRUE(writePng(im, dir.file("p.png"), error)) << error;
    EXPECT_EQ(dir.read("p.png").substr(1, 3), "PNG");
}

TEST(LogPlot, AxisValuesAreRoundAndWrittenAsTheirStepNeeds) {
    struct Case {
        double lo, hi;
        bool time;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {-0.5, 10.5, false, {"0", "2", "4", "6", "8", "10"}},
        {0.013, 0.021, false, {"0.014", "0.016", "0.018", "0.020"}},
        {-250, 120, false, {"-250", "-200", "-150", "-100", "-50", "0", "50", "100"}},
        {54000,
         54060,
         true,
         {"15:00:00", "15:00:10", "15:00:20", "15:00:30", "15:00:40", "15:00:50", "15:01:00"}},
        {86395,
         86430,
         true,
         {"23:59:55", "00:00:00", "00:00:05", "00:00:10", "00:00:15", "00:00:20", "00:00:25",
          "00:00:30"}},
        {3600.2,
         3601.1,
         true,
         {"01:00:00.2", "01:00:00.4", "01:00:00.6", "01:00:00.8", "01:00:01.0"}},
        {0, 36000, true, {"00:00:00", "02:00:00", "04:00:00", "06:00:00", "08:00:00", "10:00:00"}},
    };
    for (const Case& c : cases) {
        const std::vector<double> values = axisValues(c.lo, c.hi, c.time, 8);
        std::vector<std::string> texts;
        for (const double v : values)
            texts.push_back(axisText(v, values.size() > 1 ? values[1] - values[0] : 1, c.time));
        EXPECT_EQ(texts, c.texts) << c.lo << " to " << c.hi;
    }
}

}  // namespace
