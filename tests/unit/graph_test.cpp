// The Graph window's core: round scales, the log read on as it grows (a torn last line waits), a
// log without a column file, System Time past midnight, and the window's logic through a fake:
// four ticks at most, the curves inside the plot on their own scales, a dragged zoom and Zoom out,
// the cursor's reading, the live tail, and Export writing what kes-log's exports write.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "fake_graph.h"
#include "fake_main_window.h"
#include "filling_file.h"
#include "graph/graph_export.h"
#include "graph/graph_log.h"
#include "graph/graph_scale.h"
#include "graph/graph_view.h"
#include "net/user_list.h"
#include "null_gui.h"
#include "recorder/log_export.h"
#include "recorder/log_reader.h"
#include "resource.h"
#include "shell/main_window.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"
#include "transition/zone_file.h"

namespace {

// PLANE_LATITUDE and PLANE_LONGITUDE in degrees, PLANE_ALTITUDE in feet, TICK18, System Time.
const std::string kColumns =
    "KES columns\t1\tflight\r\ndelay\t250\r\n"
    "column\t1\t71\tPLANE_LATITUDE\tN\tfixed\t6\tsimple\r\n"
    "column\t2\t72\tPLANE_LONGITUDE\tN\tfixed\t6\tsimple\r\n"
    "column\t3\t73\tPLANE_ALTITUDE\tN\tfixed\t2\tsimple\r\n"
    "column\t4\t1\tTICK18\tB\tfixed\t6\traw\r\n"
    "column\t5\t-1\tSystem Time\tS\tfixed\t6\traw\r\n";

// Line k of that log: a climb to the north-east, ten seconds a line from 10:00:00.
std::string line(int k) {
    char text[160];
    std::snprintf(text, sizeof text, "%.6f   %.6f   %.2f   %d   %d:%d:%d.%d   \r\n",
                  45.5 + 0.001 * k, 7.125 + 0.002 * k, 1000.0 + 10 * k, 18 * k, 10, k / 6,
                  k % 6 * 10, 0);
    return text;
}

std::uintmax_t logSize(const std::string& path) {
    return std::filesystem::file_size(path);
}

// Binary mode keeps the "\r\n" as given, so byte counts match the strings. The stream closes on
// return, so the text is in the file before the next read; append plays a growing log, and the
// default a file started again.
void write(const std::string& path, const std::string& text, bool append = false) {
    std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out << text;
}

// Each case gives a range and the low end and step expected for it: 539.21 to 541.1 has a step of
// 0.2 and starts at 539.2, the multiple just below. A range of no width is widened around its
// value, and one without numbers gets a scale from 0.
TEST(GraphScale, RoundStepsHoldTheRange) {
    struct Case {
        double min, max, low, step;
    } const cases[] = {
        {0, 95, 0, 10},  {539.21, 541.1, 539.2, 0.2}, {5, 5, 2.5, 0.5},   {0, 0, -0.5, 0.1},
        {-3, 17, -5, 5}, {0.5, 0.5004, 0.5, 0.00005}, {NAN, NAN, 0, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        const ValueScale s = niceScale(c.min, c.max);
        EXPECT_NEAR(s.low, c.low, 1e-9);
        EXPECT_NEAR(s.step, c.step, 1e-12);
        // A comparison with NaN is false, so the check that the scale holds its range makes sense
        // only for a range that has numbers.
        if (std::isfinite(c.min)) {
            EXPECT_LE(s.low, c.min);
            EXPECT_GE(s.high(), c.max);
        }
    }
    // The step is the first round one that leaves 90 pixels between ticks: 60 s over 600 pixels
    // needs at least 9 s, hence 10; 3600 s needs 540, hence 600; 1000 lines over 500 pixels need
    // 180, hence 200.
    EXPECT_EQ(timeTickStep(60, 600, 90, GraphTimeBase::SystemTime), 10);
    EXPECT_EQ(timeTickStep(3600, 600, 90, GraphTimeBase::Delay), 600);
    EXPECT_EQ(timeTickStep(1000, 500, 90, GraphTimeBase::Line), 200);
    char text[32];
    // 62.256 s past ten o'clock, with the flag that asks for hundredths: .256 is rounded to .26.
    timeText(36000 + 62.256, GraphTimeBase::SystemTime, true, text, sizeof text);
    EXPECT_STREQ(text, "10:01:02.26");
    timeText(86400 + 5, GraphTimeBase::SystemTime, false, text, sizeof text);
    EXPECT_STREQ(text, "00:00:05");  // the next day
}

// Feeds two lines in three pieces, the second line cut twice. A line becomes a sample only when
// its line end arrives, and an unfinished one is not counted as bad meanwhile.
TEST(GraphLog, ATornLastLineWaitsForItsEnd) {
    GraphLog log;
    log.reset(&kColumns);
    const std::string a = line(0), b = line(1);
    log.append(a + b.substr(0, 12));
    EXPECT_EQ(log.sampleCount(), 1u);
    // The 12 bytes held back count as taken, so a caller that reads on from this offset does not
    // feed them twice.
    EXPECT_EQ(log.bytesTaken(), a.size() + 12);
    log.append(b.substr(12, 5));  // still no line end
    EXPECT_EQ(log.sampleCount(), 1u);
    log.append(b.substr(17));
    ASSERT_EQ(log.sampleCount(), 2u);
    EXPECT_EQ(log.badLines(), 0);
    ASSERT_EQ(log.fields().size(), 4u);  // System Time is the time axis
    EXPECT_EQ(log.fields()[2].name, "PLANE_ALTITUDE");
    EXPECT_DOUBLE_EQ(log.value(2, 1), 1010);
    EXPECT_EQ(log.timeBase(), GraphTimeBase::SystemTime);
    // Ten seconds, the distance of two lines' clocks; the axis is in seconds whatever the base's
    // text looks like.
    EXPECT_DOUBLE_EQ(log.time(1) - log.time(0), 10);
    ASSERT_TRUE(log.hasTrack());
    EXPECT_NEAR(log.positions()[1].latitudeDeg, 45.501, 1e-9);
    EXPECT_NEAR(log.positions()[1].altitudeFt, 1010, 1e-6);
    // A line that does not decode is counted and left out.
    log.append("garbage\r\n" + line(2));
    EXPECT_EQ(log.sampleCount(), 3u);
    EXPECT_EQ(log.badLines(), 1);
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix and leaves the reason's wording open.
    EXPECT_EQ(log.firstBadLine().rfind("line 3: ", 0), 0u) << log.firstBadLine();
}

TEST(GraphLog, WithoutAColumnFileTheColumnsAreNumberedAndTheLineIsTheTime) {
    GraphLog log;
    log.reset(nullptr);
    // No fields yet: with no column file the number of columns is known only once a line has come.
    EXPECT_TRUE(log.fields().empty());
    log.append("12.5   7   \r\n13.5   8   \r\n");
    ASSERT_EQ(log.fields().size(), 2u);
    EXPECT_EQ(log.fields()[0].name, "1");
    EXPECT_EQ(log.fields()[1].name, "2");
    EXPECT_EQ(log.timeBase(), GraphTimeBase::Line);
    // Line numbers start at 1, so the second sample is at time 2.
    EXPECT_DOUBLE_EQ(log.time(1), 2);
    EXPECT_DOUBLE_EQ(log.value(0, 1), 13.5);
    EXPECT_FALSE(log.hasTrack());
    char text[32];
    valueText(13.5, log.fields()[0], text, sizeof text);
    EXPECT_STREQ(text, "13.5");
}

// A clock that jumps back from 23:59:59.5 to 0:0:0.25 is taken as the next day, so 86400 s are
// added and the times keep rising. The search for the nearest sample depends on that order.
TEST(GraphLog, SystemTimePastMidnightGoesOnAndTheNearestSampleIsFound) {
    const std::string columns =
        "KES columns\t1\tflight\r\ndelay\t500\r\n"
        "column\t1\t-1\tSystem Time\tS\tfixed\t6\traw\r\n"
        "column\t2\t1\tTICK18\tB\tfixed\t6\traw\r\n";
    GraphLog log;
    log.reset(&columns);
    log.append("23:59:59.500   1   \r\n0:0:0.250   2   \r\n0:0:1.0   3   \r\n");
    ASSERT_EQ(log.sampleCount(), 3u);
    EXPECT_DOUBLE_EQ(log.time(1), 86400.25);
    EXPECT_TRUE(log.timesInOrder());
    // The samples are at 86399.5, 86400.25 and 86401. From 86400.5 the second is 0.25 away and the
    // third 0.5; from 86400.7 the third is nearer, 0.3 against 0.45. A time before the first
    // sample gives the first.
    EXPECT_EQ(log.nearestSample(86400.5), 1u);
    EXPECT_EQ(log.nearestSample(86400.7), 2u);
    EXPECT_EQ(log.nearestSample(0), 0u);
}

// GraphLog decodes lines by a path of its own, so readFlightLog serves as the reference: for each
// line both must agree on whether it is a row, and then on every value.
TEST(GraphLog, ItsQuickDecodingTakesAndRefusesTheLinesTheReaderDoes) {
    const std::string columns =
        "KES columns\t1\tflight\r\n"
        "column\t1\t73\tPLANE_ALTITUDE\tN\tscientific\t3\traw\r\n"
        "column\t2\t1\tTICK18\tB\tfixed\t6\traw\r\n"
        "column\t3\t23\tCOM_FREQUENCY\tD\tfixed\t2\tbcd\r\n"
        "column\t4\t4\tCLOCK_MINUTE\tD\tfixed\t6\traw\r\n"
        "column\t5\t-1\tSystem Time\tS\tfixed\t6\traw\r\n"
        "column\t6\t-2\tOriented Position\tS\tfixed\t6\traw\t45\t7\t0\t90\r\n";
    // The first and last lines are well formed, with the largest unsigned 32-bit number and a
    // "nan" at the limits. Each line between them breaks one thing: a blank too few or too many, a
    // character or a missing blank at the end, a fraction or a minus sign in a whole-number
    // column, a clock with a part missing.
    const char* const lines[] = {
        "1.500e+03   -7   122.80    4294967295   10:0:0.5   PosX: 1.5  PosY: -2  PosZ: 3   ",
        "1.500e+03   -7   122.80   4   10:0:0.5   PosX: 1.5  PosY: -2  PosZ: 3   ",  // BCD gap
        "1.500e+03  -7   122.80    4   10:0:0.5   PosX: 1.5  PosY: -2  PosZ: 3   ",
        "1.500e+03    -7   122.80    4   10:0:0.5   PosX: 1.5  PosY: -2  PosZ: 3   ",
        "1.500e+03   -7   122.80    4   10:0:0.5   PosX: 1.5  PosY: -2  PosZ: 3   x",
        "1.500e+03   -7   122.80    4   10:0:0.5   PosX: 1.5  PosY: -2  PosZ: 3  ",
        "1.500e+03   7.5   122.80    4   10:0:0.5   PosX: 1.5  PosY: -2  PosZ: 3   ",
        "1.500e+03   -7   122.80    -4   10:0:0.5   PosX: 1.5  PosY: -2  PosZ: 3   ",
        "1.500e+03   -7   122.80    4   10:0.5   PosX: 1.5  PosY: -2  PosZ: 3   ",
        "1.500e+03   -7   122.80    4   10:0:0.5   PosX: 1.5 PosY: -2  PosZ: 3   ",
        "nan   -7   122.80    4   23:59:59.999   PosX: 0  PosY: 0  PosZ: 0   ",
    };
    int good = 0;
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        GraphLog log;
        log.reset(&columns);
        log.append(std::string(line) + "\r\n");
        const FlightLogContents whole = readFlightLog(std::string(line) + "\r\n", &columns);
        ASSERT_EQ(log.sampleCount(), whole.rows.size());
        EXPECT_EQ(log.badLines(), static_cast<int>(whole.bad.size()));
        if (whole.rows.empty()) continue;
        ++good;
        const std::vector<LogField> fields = logFields(whole);
        // Counts the log's own fields apart from the reader's, because System Time is the time
        // axis and has no field in the log; it moves on only for the columns that both have.
        std::size_t f = 0;
        for (const LogField& field : fields) {
            if (field.name == "System Time") continue;
            double expected = NAN;
            fieldNumber(whole.rows[0].values[static_cast<std::size_t>(field.column)], field,
                        expected);
            ASSERT_EQ(log.fields()[f].name, field.name);
            // NaN is not equal to itself, so a value without a number needs a check of its own.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(log.value(f, 0)));
            else
                EXPECT_DOUBLE_EQ(log.value(f, 0), expected) << field.name;
            ++f;
        }
        // Every field of the log has been compared, so it holds none that the reader lacks.
        EXPECT_EQ(f, log.fields().size());
    }
    // Guards the comparison itself: if both decoders refused everything, the loop above would pass
    // without checking a value.
    EXPECT_EQ(good, 2);  // the first and the last
}

// The window on a log in a temporary folder, opened through Browse...
struct GraphFixture : ::testing::Test {
    // The column file and the log are in place before Browse, and the fake dialog's answer is set
    // before the command that asks for it. Each test therefore starts with ten lines open,
    // spanning 90 seconds, and nothing ticked.
    GraphFixture() {
        path = dir.file("Regflt");
        write(path + ".cols", kColumns);
        std::string text;
        for (int k = 0; k < 10; ++k) text += line(k);
        write(path, text);
        window = std::make_unique<FakeGraphWindow>(view, 900, 500);
        window->dialog().fileChoice = path;
        window->command(IDC_GRAPH_BROWSE);
    }
    const GraphLayout& layout() { return view.layout(); }
    const GraphPicture& paint() { return view.paint(*window); }
    std::string reading() { return window->dialog().getText(IDC_GRAPH_READING); }

    // The order of these members matters: they are destroyed from the bottom up, so the window
    // goes before the view it was built on, the view before its state, and the folder last.
    TempDir dir;
    std::string path;
    ServerState state;
    GraphView view{state};
    std::unique_ptr<FakeGraphWindow> window;
};

// Ticks are kept in the order they were made, not in the order of the list, and that order is what
// unticking changes.
TEST_F(GraphFixture, AnUntickedColumnGivesUpItsPlaceAndTheCurvesStayInsideThePlot) {
    ASSERT_EQ(window->dialog().lists[IDC_GRAPH_COLUMNS].size(), 4u);
    EXPECT_EQ(window->timerMs, kGraphFollowMs);
    for (int row = 0; row < 4; ++row) window->tick(IDC_GRAPH_COLUMNS, row);
    EXPECT_EQ(view.ticked(), (std::vector<int>{0, 1, 2, 3}));
    // The same call toggles the row. Row 1 leaves the second place, the rows behind it move up,
    // and on the next tick it joins at the end, giving 0, 2, 3, 1.
    window->tick(IDC_GRAPH_COLUMNS, 1);  // untick, then a fifth is one too many
    window->tick(IDC_GRAPH_COLUMNS, 1);
    EXPECT_EQ(view.ticked(), (std::vector<int>{0, 2, 3, 1}));

    const GraphPicture& p = paint();
    const GraphLayout& L = layout();
    EXPECT_TRUE(L.track);
    EXPECT_LT(L.plotRight, L.trackLeft);
    int series = 0;
    for (const GraphLine& l : p.lines) {
        // The inks ordered before Series1 draw other things than curves; those lines are not held
        // to the checks below.
        if (l.ink < GraphInk::Series1) continue;
        ++series;
        // Both start at the opposite edge so that the first point replaces them. Pixel rows grow
        // downwards, so the top is the smallest y.
        int top = L.plotBottom, bottom = L.plotTop;
        for (int k = l.first; k < l.first + l.count; ++k) {
            const GraphPoint q = p.points[static_cast<std::size_t>(k)];
            EXPECT_GE(q.x, L.plotLeft);
            EXPECT_LE(q.x, L.plotRight);
            top = std::min(top, q.y);
            bottom = std::max(bottom, q.y);
        }
        // Each rising curve runs from low in the plot to high in it, on its own scale.
        EXPECT_GT(bottom - top, (L.plotBottom - L.plotTop) / 2);
        // The first sample lies on the left edge, since the whole log is shown.
        EXPECT_EQ(p.points[static_cast<std::size_t>(l.first)].x, L.plotLeft);
    }
    EXPECT_EQ(series, 4);
    EXPECT_TRUE(p.track);
    // A short log is not thinned: all ten positions go into the track.
    EXPECT_EQ(p.trackPicture.samplesUsed, 10u);
}

TEST_F(GraphFixture, TheFifthOfFiveTicksIsUntickedAndSaidSo) {
    // A log whose column file lists more fields: a fifth tick is refused.
    std::string columns = kColumns + "column\t6\t61\tAIRSPEED\tN\tfixed\t1\traw\r\n";
    write(path + ".cols", columns);
    std::string text;
    for (int k = 0; k < 3; ++k) text += line(k).substr(0, line(k).size() - 2) + "120.0   \r\n";
    write(path, text);
    window->timer();  // the column file changed: read again
    ASSERT_EQ(window->dialog().lists[IDC_GRAPH_COLUMNS].size(), 5u);
    EXPECT_EQ(view.log().sampleCount(), 3u);
    for (int row = 0; row < 5; ++row) window->tick(IDC_GRAPH_COLUMNS, row);
    EXPECT_EQ(view.ticked().size(), 4u);
    EXPECT_FALSE(window->listIsSelected(IDC_GRAPH_COLUMNS, 4));
    EXPECT_NE(window->dialog().getText(IDC_GRAPH_STATUS).find("At most four columns can be ticked"),
              std::string::npos);
}

// One session on the same window: reading at both edges, a zoom to the last part, a press too
// short to zoom, and Zoom out. Each step builds on the state the one before it left.
TEST_F(GraphFixture, ADragZoomsTheCursorReadsAndZoomOutGoesBack) {
    window->tick(IDC_GRAPH_COLUMNS, 2);
    window->tick(IDC_GRAPH_COLUMNS, 3);
    paint();
    // Painted first, so the layout is in place, and copied, so the pixel positions used below stay
    // put through the later paints.
    const GraphLayout L = layout();
    EXPECT_DOUBLE_EQ(view.shownTo() - view.shownFrom(), 90);
    view.onMouseMove(*window, L.plotLeft, (L.plotTop + L.plotBottom) / 2);
    EXPECT_EQ(reading(), "10:00:00.00\r\nPLANE_ALTITUDE: 1000.00\r\nTICK18: 0");
    view.onMouseMove(*window, L.plotRight, (L.plotTop + L.plotBottom) / 2);
    // The right edge is the tenth line, k = 9: 90 seconds on, 1000 + 90 feet and 18 * 9 = 162. The
    // two values come in the order of the ticks.
    EXPECT_EQ(reading(), "10:01:30.00\r\nPLANE_ALTITUDE: 1090.00\r\nTICK18: 162");
    const GraphPicture& p = paint();
    // The cursor is drawn last, over the curves, which is why the back of the lines and of the
    // points belongs to it.
    EXPECT_EQ(p.lines.back().ink, GraphInk::Cursor);
    EXPECT_EQ(p.points.back().x, L.plotRight);
    EXPECT_TRUE(p.trackPicture.hasCursor);

    // Six tenths across a plot of 90 seconds is 54 seconds. The position is a whole pixel, so the
    // start of the zoom is checked with a tolerance, while the end, released on the edge itself,
    // is exact.
    const int mid = L.plotLeft + (L.plotRight - L.plotLeft) * 6 / 10;
    view.onMouseDown(*window, mid, L.plotTop + 5);
    view.onMouseDrag(*window, L.plotRight, L.plotTop + 5);
    // The band is there only while the button is down, so it has to be looked for between the drag
    // and the release.
    const std::vector<GraphRect>& rects = paint().rects;
    EXPECT_TRUE(std::any_of(rects.begin(), rects.end(),
                            [](const GraphRect& r) { return r.ink == GraphInk::Band; }));
    view.onMouseUp(*window, L.plotRight, L.plotTop + 5);
    EXPECT_TRUE(window->dialog().isEnabled(IDC_GRAPH_ZOOM_OUT));
    paint();
    EXPECT_NEAR(view.shownFrom() - 36000, 54, 0.2);
    EXPECT_DOUBLE_EQ(view.shownTo() - 36000, 90);
    view.onMouseMove(*window, L.plotLeft, L.plotTop + 5);
    EXPECT_EQ(reading().substr(0, 11), "10:00:50.00");  // the sample nearest 54 s on is at 50 s
    // A press that hardly moves zooms nothing.
    view.onMouseDown(*window, mid, L.plotTop + 5);
    // Two pixels from the press: taken as a click, so the zoom already in place must stay as it
    // was.
    view.onMouseUp(*window, mid + 2, L.plotTop + 5);
    paint();
    EXPECT_NEAR(view.shownFrom() - 36000, 54, 0.2);

    window->command(IDC_GRAPH_ZOOM_OUT);
    EXPECT_FALSE(window->dialog().isEnabled(IDC_GRAPH_ZOOM_OUT));
    paint();
    // Back to the first line at 10:00:00, which is 36000 seconds into the day.
    EXPECT_DOUBLE_EQ(view.shownFrom(), 36000);
}

TEST_F(GraphFixture, TheTimerReadsOnlyNewLinesAndATornOneWaits) {
    window->tick(IDC_GRAPH_COLUMNS, 3);
    EXPECT_EQ(window->dialog().getText(IDC_GRAPH_STATUS), "Regflt: 10 lines");
    const std::string next = line(11);
    write(path, line(10) + next.substr(0, 9), true);
    const int redraws = window->redraws;
    window->timer();
    EXPECT_EQ(view.log().sampleCount(), 11u);
    EXPECT_GT(window->redraws, redraws);
    EXPECT_EQ(window->dialog().getText(IDC_GRAPH_STATUS), "Regflt: 11 lines");
    EXPECT_EQ(view.ticked(), (std::vector<int>{3}));  // kept while the log grows
    const int quiet = window->redraws;
    window->timer();  // nothing new: nothing drawn again
    EXPECT_EQ(window->redraws, quiet);
    write(path, next.substr(9), true);
    window->timer();
    EXPECT_EQ(view.log().sampleCount(), 12u);
    // A new recording in the same file (cut back) is read from its start.
    write(path, line(0));
    window->timer();
    EXPECT_EQ(view.log().sampleCount(), 1u);
    EXPECT_EQ(view.ticked(), (std::vector<int>{3}));
    // A new recording written over it between two turns, longer than what was read, and one
    // whose first line is the old one's: each read again from its start, neither taken on from
    // the old length.
    for (const int second : {101, 50}) {
        write(path, line(0) + line(1) + line(2));
        window->timer();
        ASSERT_EQ(view.log().sampleCount(), 3u);
        std::string again = second == 101 ? line(100) : line(0);
        for (int k = second; k < second + 19; ++k) again += line(k);
        write(path, again);
        window->timer();
        EXPECT_EQ(view.log().sampleCount(), 20u) << second;
        EXPECT_DOUBLE_EQ(view.log().value(3, 1), 18.0 * second) << second;
    }
    // Cut back to fewer lines, a torn one among them: only what the file still has.
    write(path, line(0) + line(1) + line(2).substr(0, 5));
    window->timer();
    EXPECT_EQ(view.log().linesInFile(), 3);
}

// With the zones its user held and a transition log beside the log, the Track pane outlines the
// zones and crosses each crossing; the time axis marks each crossing at its System Time, or, for
// a record without one, at the time of the log's position nearest to it.
TEST_F(GraphFixture, ZonesAndCrossingsBesideTheLogShowOnTheTrackAndTheTimeAxis) {
    // Reaching north of the track, beyond the pane's frame.
    const ZoneShape triangle{1000, 2500, {{45.5, 7.125}, {45.515, 7.125}, {45.505, 7.145}}};
    write(dir.file("transition.zones"), encodeZoneFile({triangle}));
    write(dir.file("transition.dat.cols"),
          "KES columns\t1\ttransition\r\nzone\t0\t1\r\n"
          "column\t1\t-1\tSystem Time\tS\tfixed\t6\traw\r\n");
    write(dir.file("transition.dat"),
          "Transition Num: 0  Num face: 1  X: 45.50300000000  Y: 7.13100000000  "
          "Z: 1030.00000000000    Data  10:0:35.0   \r\n"
          "Transition Num: 1  Num face: 2  X: 45.50600000000  Y: 7.13700000000  "
          "Z: 1060.00000000000    Data  \r\n");
    view.onTimer(*window);  // the transition log is new: read with the zones
    const GraphPicture& p = paint();

    int outline = 0, crosses = 0;
    for (const TrackLine& l : p.trackPicture.lines) {
        outline += l.ink == TrackInk::Zone;
        crosses += l.ink == TrackInk::Crossing;
        if (l.ink != TrackInk::Zone) continue;
        // Cut at the frame: off the legend's and the scale bar's strips.
        for (const TrackPixel q : {l.from, l.to}) {
            EXPECT_GE(q.y, kTrackStripPx);
            EXPECT_LE(q.y, p.trackPicture.height - kTrackStripPx);
        }
    }
    EXPECT_EQ(outline, 3);
    EXPECT_EQ(crosses, 4);
    std::vector<std::string> labels;
    for (const TrackText& t : p.trackPicture.texts)
        if (t.ink == TrackInk::Zone || t.ink == TrackInk::Crossing) labels.push_back(t.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"1  1000-2500 ft", "1", "2"}));

    const GraphLayout& L = layout();
    auto xAt = [&](double t) {
        return L.plotLeft + (t - view.shownFrom()) / (view.shownTo() - view.shownFrom()) *
                                (L.plotRight - L.plotLeft);
    };
    std::vector<int> marks;
    for (const GraphLine& l : p.lines)
        if (l.ink == GraphInk::Crossing)
            marks.push_back(p.points[static_cast<std::size_t>(l.first)].x);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NEAR(marks[0], xAt(36035), 1.0);  // its System Time, 10:00:35
    EXPECT_NEAR(marks[1], xAt(36060), 1.0);  // the position of line 7, 10:01:00
}

TEST_F(GraphFixture, ExportWritesWhatTheExportsOfKesLogWrite) {
    // A line that does not decode, and a last line without its end.
    write(path, "not a line\r\n" + line(10).substr(0, line(10).size() - 2), true);
    const std::string logText = dir.read("Regflt");
    const FlightLogContents whole = readFlightLog(logText, &kColumns);
    ASSERT_EQ(whole.bad.size(), 1u);
    Track track;
    ASSERT_TRUE(trackOf(whole, track));
    struct Case {
        int type;
        const char* name;
        std::string expected;
    } const cases[] = {
        {1, "out.csv", toCsv(whole)},
        {2, "out.gpx", toGpx(track, "Regflt", "2026-12-24")},
        {3, "out.kml", toKml(track, "Regflt", "2026-12-24")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportFormat format = c.type == 1   ? ExportFormat::Csv
                                    : c.type == 2 ? ExportFormat::Gpx
                                                  : ExportFormat::Kml;
        const ExportResult r = exportFlightLog(path, dir.file(c.name), format, "2026-12-24");
        EXPECT_EQ(r.outcome, ExportResult::Outcome::Written);
        EXPECT_EQ(r.rows, 11);
        EXPECT_EQ(r.badLines, 1);
        EXPECT_EQ(dir.read(c.name), c.expected);
    }

    // Through the window: the types offered, the name proposed, the file and the status line.
    window->saveChoice = dir.file("debrief");
    window->saveType = 1;
    window->command(IDC_GRAPH_EXPORT);
    EXPECT_EQ(window->savePaths.back(), path + ".csv");
    EXPECT_EQ(window->saveFilters.back(),
              std::string("CSV (*.csv)\0*.csv\0GPX (*.gpx)\0*.gpx\0KML (*.kml)\0*.kml\0\0", 55));
    EXPECT_EQ(dir.read("debrief.csv"), toCsv(whole));
    EXPECT_NE(window->dialog()
                  .getText(IDC_GRAPH_STATUS)
                  .find("Exported 11 rows to debrief.csv, 1 line left out"),
              std::string::npos);
    // A log without positions offers CSV alone, and GPX of it is refused as kes-log refuses it.
    write(path + ".cols", "KES columns\t1\tflight\r\ncolumn\t1\t1\tTICK18\tB\tfixed\t6\traw\r\n");
    write(path, "5   \r\n");
    window->timer();
    window->command(IDC_GRAPH_EXPORT);
    EXPECT_EQ(window->saveFilters.back(), std::string("CSV (*.csv)\0*.csv\0\0", 19));
    EXPECT_EQ(exportFlightLog(path, dir.file("none.gpx"), ExportFormat::Gpx, "").outcome,
              ExportResult::Outcome::NoPosition);
}

// An export is written to a part file first and takes the real name only when it is whole. A
// failure half way must therefore cost neither the old file nor leave a piece of the new one.
TEST_F(GraphFixture, AnExportThatCannotBeWrittenLeavesNoPartAndKeepsTheOldFile) {
    // A disk that fills after a kilobyte, the file written there before, and none there before.
    std::vector<std::string> opened;
    // Stands in for the default opener: it notes the path asked for, opens a real file there and
    // wraps it so that writing fails after 1024 bytes. A real file is needed, since the test looks
    // at what is left in the folder.
    const ExportOpener fills = [&opened](const std::string& at) -> std::unique_ptr<OutputFile> {
        opened.push_back(at);
        auto file = createOutputFile(at.c_str());
        if (!file) return nullptr;
        return std::make_unique<FillingRealFile>(std::move(file), 1024);
    };
    std::string text;
    // 200 lines of some 50 bytes each, about ten kilobytes, so either format runs past the limit.
    for (int k = 0; k < 200; ++k) text += line(k);
    write(path, text);
    write(dir.file("old.csv"), "the last debrief\r\n");
    for (const char* name : {"old.csv", "new.gpx"}) {
        SCOPED_TRACE(name);
        // The fifth character tells the names apart: 'c' of "csv" or 'g' of "gpx".
        const ExportFormat format = name[4] == 'c' ? ExportFormat::Csv : ExportFormat::Gpx;
        const ExportResult r = exportFlightLog(path, dir.file(name), format, "", fills);
        EXPECT_EQ(r.outcome, ExportResult::Outcome::CannotWrite);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), dir.file(name) + kExportPartSuffix);  // beside it, not over it
    }
    EXPECT_EQ(dir.read("old.csv"), "the last debrief\r\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        left.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before the comparison.
    // Listing the whole folder also finds a leftover under an unexpected name.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Regflt", "Regflt.cols", "old.csv"}));
    // With room, the same export replaces the old file whole, and leaves no part behind.
    EXPECT_EQ(exportFlightLog(path, dir.file("old.csv"), ExportFormat::Csv, "").outcome,
              ExportResult::Outcome::Written);
    EXPECT_EQ(dir.read("old.csv"), toCsv(readFlightLog(text, &kColumns)));
    EXPECT_FALSE(std::filesystem::exists(dir.file("old.csv") + kExportPartSuffix));

    // Through the window: a file that cannot be written is said so, and nothing is left there.
    window->saveChoice = dir.file("missing") + "/debrief.csv";
    window->saveType = 1;
    window->command(IDC_GRAPH_EXPORT);
    ASSERT_FALSE(window->dialog().boxes.empty());
    EXPECT_EQ(window->dialog().boxes.back().text, "Cannot write " + window->saveChoice);
    EXPECT_EQ(window->dialog().boxes.back().caption, "Error");
}

// Thinning to pixel columns must keep each column's lowest and highest value; taking one sample in
// 500 would almost surely miss a spike that is a single line wide.
TEST(GraphWindow, ALongLogsCurveGatheredByBlocksKeepsEverySpike) {
    // 100,000 samples of 0 with one spike of 10 and one dip of -10, 500 to a pixel column: their
    // blocks each within one column.
    TempDir dir;
    const std::string path = dir.file("long");
    write(path + ".cols",
          "KES columns\t1\tflight\r\ndelay\t10\r\ncolumn\t1\t1\tTICK18\tB\tfixed\t6\traw\r\n");
    std::string text;
    for (int k = 0; k < 100000; ++k)
        text += k == 53800 ? "10   \r\n" : k == 69700 ? "-10   \r\n" : "0   \r\n";
    write(path, text);
    ServerState state;
    GraphView view(state);
    FakeGraphWindow window(view, 200 + 8 + 200 + 8, 400);
    window.dialog().fileChoice = path;
    window.command(IDC_GRAPH_BROWSE);
    window.tick(IDC_GRAPH_COLUMNS, 0);
    const GraphPicture& p = view.paint(window);
    const GraphLayout& L = view.layout();
    const auto series = std::find_if(p.lines.begin(), p.lines.end(),
                                     [](const GraphLine& l) { return l.ink == GraphInk::Series1; });
    ASSERT_NE(series, p.lines.end());
    const auto first = p.points.begin() + series->first;
    const auto last = first + series->count;
    // The smallest y is the highest point on screen, so this finds the spike, and the largest y
    // below finds the dip.
    const auto top = std::min_element(first, last, [](auto a, auto b) { return a.y < b.y; });
    const auto bottom = std::max_element(first, last, [](auto a, auto b) { return a.y < b.y; });
    // Exactly on the edges: a spike that was averaged or skipped would end short of them.
    EXPECT_EQ(top->y, L.plotTop);  // the scale runs -10 to 10
    EXPECT_EQ(bottom->y, L.plotBottom);
    const double perPx = (L.plotRight - L.plotLeft) / (view.shownTo() - view.shownFrom());
    EXPECT_NEAR(top->x - L.plotLeft, 538.00 * perPx, 1);
    EXPECT_NEAR(bottom->x - L.plotLeft, 697.00 * perPx, 1);
    // Columns with the same level add no points of their own; one point or more for each of the
    // 200 columns would be far above this bound.
    EXPECT_LT(series->count, 20);  // a level line, two spikes
}

// A seeded walk with spikes, and runs of lines without a number ("nan"), some longer than the
// lowest blocks: line k's value, or "nan".
std::string seededValue(std::mt19937& random, double& walk) {
    // The walk moves on for every value, also for a "nan", so the values after a gap do not depend
    // on how it was drawn. A spike is added to the text alone and does not shift the walk.
    walk += std::uniform_real_distribution<double>(-1, 1)(random);
    // Of 1000 outcomes, 0 to 2 give a spike up, 3 to 5 a spike down and 990 to 999 a "nan"; the
    // rest give the walk itself.
    const int dice = static_cast<int>(random() % 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", dice < 3 ? walk + 500 : dice < 6 ? walk - 500 : walk);
    return dice >= 990 ? "nan" : text;
}

// Compares summary, which may use ready blocks, with a plain pass over the same samples. The seed
// is fixed, so a failure comes back on every run.
TEST(GraphLog, ItsBlockSummariesOfAnyRunAreThoseOfItsSamples) {
    const std::string columns =
        "KES columns\t1\tflight\r\ndelay\t10\r\n"
        "column\t1\t73\tPLANE_ALTITUDE\tN\tfixed\t2\traw\r\n";
    std::mt19937 random(20261224);
    std::string text;
    double walk = 0;
    for (int k = 0; k < 70000; ++k) {
        // A stretch of 600 lines without a number: whole blocks of two levels are empty.
        text +=
            (k >= 41000 && k < 41600 ? std::string("nan") : seededValue(random, walk)) + "   \r\n";
    }
    GraphLog log;
    log.reset(&columns);
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    auto check = [&](std::size_t from, std::size_t to) {
        // The answer for a run without any number, empty or all "nan": an inverted range, and no
        // first or last. summary has to return the same.
        GraphLog::Block plain = {INFINITY, -INFINITY, NAN, NAN};
        for (std::size_t s = from; s < to; ++s) {
            const double v = log.value(0, s);
            if (!std::isfinite(v)) continue;
            // low is still infinite only until the first finite value, which is the one to keep as
            // first.
            if (plain.low == INFINITY) plain.first = v;
            plain.last = v;
            plain.low = std::min(plain.low, v);
            plain.high = std::max(plain.high, v);
        }
        const GraphLog::Block b = log.summary(0, from, to);
        // An ASSERT in a lambda leaves just the lambda, so the loops below go on after a failure.
        ASSERT_TRUE(same(b.low, plain.low) && same(b.high, plain.high) &&
                    same(b.first, plain.first) && same(b.last, plain.last))
            << "samples " << from << " to " << to << " of " << log.sampleCount();
    };
    // Read in pieces of any size, and asked after each: blocks still filling are never used.
    for (std::size_t at = 0; at < text.size();) {
        // Pieces of up to 300,000 bytes, cut without regard to line ends, so lines are torn and
        // blocks are left partly filled at arbitrary points.
        const std::size_t piece = std::min<std::size_t>(text.size() - at, 1 + random() % 300000);
        log.append(std::string_view(text).substr(at, piece));
        at += piece;
        const std::size_t n = log.sampleCount();
        for (int k = 0; k < 300; ++k) {
            // Taken modulo n + 1, because the end of a run is exclusive and n itself is a valid
            // end. The two come in any order and are sorted at the call; equal ones test the empty
            // run.
            std::size_t a = random() % (n + 1), b = random() % (n + 1);
            if (k % 3 == 0) b = std::min(n, a + random() % 700);  // a pixel column's worth
            if (k % 5 == 0) a = a / 512 * 512;                    // on a block's edge
            check(std::min(a, b), std::max(a, b));
        }
        check(0, n);
    }
    EXPECT_EQ(log.sampleCount(), 70000u);
    // A run of 600 lines with no number has no first value, even though whole blocks inside it
    // exist.
    EXPECT_TRUE(std::isnan(log.summary(0, 41000, 41600).first));
}

TEST(GraphWindow, ALongLogsCurveIsTheCurveOfItsSamplesGatheredOneByOne) {
    // The same samples twice: in time order, gathered through the blocks, and with the first two
    // lines' times swapped (their values alike), which the window gathers a sample at a time.
    // The pictures are the same, over the whole log and zoomed.
    const std::string columns =
        "KES columns\t1\tflight\r\n"
        "column\t1\t73\tPLANE_ALTITUDE\tN\tfixed\t2\traw\r\n"
        "column\t2\t-1\tSystem Time\tS\tfixed\t6\traw\r\n";
    std::mt19937 random(1224);
    std::vector<std::string> values;
    double walk = 0;
    // The second value repeats the first. Swapping the two lines' times then changes nothing to be
    // drawn, and yet puts the times out of order.
    for (int k = 0; k < 120000; ++k)
        values.push_back(k == 1 ? values[0] : seededValue(random, walk));
    auto clock = [](int k) {
        char text[32];
        std::snprintf(text, sizeof text, "%d:%d:%d.%d", 10 + k / 360000, k / 6000 % 60,
                      k / 100 % 60, k % 100 * 10);
        return std::string(text);
    };
    TempDir dir;
    // Each log has a state, view and window of its own, so neither picture can profit from what
    // the other has already gathered.
    struct Window {
        ServerState state;
        GraphView view{state};
        std::unique_ptr<FakeGraphWindow> window;
    } windows[2];
    for (int w = 0; w < 2; ++w) {
        const std::string path = dir.file("log" + std::to_string(w));
        write(path + ".cols", columns);
        std::string text;
        for (int k = 0; k < 120000; ++k)
            text += values[static_cast<std::size_t>(k)] + "   " +
                    clock(w == 1 && k < 2 ? 1 - k : k) + "   \r\n";
        write(path, text);
        windows[w].window = std::make_unique<FakeGraphWindow>(windows[w].view, 700, 400);
        windows[w].window->dialog().fileChoice = path;
        windows[w].window->command(IDC_GRAPH_BROWSE);
        windows[w].window->tick(IDC_GRAPH_COLUMNS, 0);
    }
    // These two make sure that the logs really take different paths; if both were in order, the
    // comparison of the curves would prove nothing.
    ASSERT_TRUE(windows[0].view.log().timesInOrder());
    ASSERT_FALSE(windows[1].view.log().timesInOrder());
    // Paints afresh and copies the first curve's points out as pairs, which vectors can compare
    // and which outlive the next paint.
    auto curve = [](Window& w) {
        const GraphPicture& p = w.view.paint(*w.window);
        std::vector<std::pair<int, int>> points;
        for (const GraphLine& l : p.lines)
            if (l.ink == GraphInk::Series1)
                for (int k = l.first; k < l.first + l.count; ++k)
                    points.emplace_back(p.points[static_cast<std::size_t>(k)].x,
                                        p.points[static_cast<std::size_t>(k)].y);
        return points;
    };
    const std::vector<std::pair<int, int>> whole = curve(windows[0]);
    EXPECT_GT(whole.size(), 200u);
    EXPECT_EQ(whole, curve(windows[1]));
    for (Window& w : windows) {  // a zoom on a stretch whose ends are no block's
        const GraphLayout& L = w.view.layout();
        // A drag of 104 pixels, well past what counts as a click. Its ends fall at odd places so
        // that the blocks at both ends are only partly inside.
        w.view.onMouseDown(*w.window, L.plotLeft + 37, L.plotTop + 5);
        w.view.onMouseUp(*w.window, L.plotLeft + 141, L.plotTop + 5);
    }
    const std::vector<std::pair<int, int>> zoomed = curve(windows[0]);
    // Without this, a zoom that did nothing would pass, as both windows would still show the same
    // whole curve.
    EXPECT_NE(zoomed, whole);
    EXPECT_EQ(zoomed, curve(windows[1]));
}

TEST(GraphWindow, ALongTrackFollowedIsTheTrackOfTheWholeLogOpenedAfresh) {
    // Past 20,000 positions the pane takes every k-th: kept from turn to turn as the log grows,
    // across the steps 1, 2 and 3, it is the pane of the same log opened at the end.
    TempDir dir;
    const std::string path = dir.file("Regflt");
    write(path + ".cols", kColumns);
    std::string text;
    for (int k = 0; k < 19000; ++k) text += line(k);
    write(path, text);
    ServerState state;
    GraphView view(state);
    FakeGraphWindow window(view, 900, 500);
    window.dialog().fileChoice = path;
    window.command(IDC_GRAPH_BROWSE);
    view.paint(window);
    for (int k = 19000; k < 42002;) {
        std::string more;
        for (const int stop = std::min(42002, k + 2999); k < stop; ++k) more += line(k);
        write(path, more, true);
        window.timer();
        view.paint(window);
    }
    ASSERT_EQ(view.log().positions().size(), 42002u);
    GraphView fresh(state);
    FakeGraphWindow again(fresh, 900, 500);
    again.dialog().fileChoice = path;
    again.command(IDC_GRAPH_BROWSE);
    const TrackPicture& followed = view.paint(window).trackPicture;
    const TrackPicture& opened = fresh.paint(again).trackPicture;
    EXPECT_EQ(followed.samplesUsed, 14002u);  // every third, and the last
    EXPECT_EQ(opened.samplesUsed, followed.samplesUsed);
    ASSERT_EQ(opened.points.size(), followed.points.size());
    for (std::size_t k = 0; k < opened.points.size(); ++k) {
        EXPECT_EQ(opened.points[k].x, followed.points[k].x) << k;
        EXPECT_EQ(opened.points[k].y, followed.points[k].y) << k;
    }
    // A new recording in the file, of the same step: its positions, none of the last one's.
    text.clear();
    for (int k = 1000; k < 42000; ++k) text += line(k);
    write(path, text);
    window.timer();
    ASSERT_EQ(view.log().positions().size(), 41000u);
    GraphView third(state);
    FakeGraphWindow once(third, 900, 500);
    once.dialog().fileChoice = path;
    once.command(IDC_GRAPH_BROWSE);
    const TrackPicture& next = view.paint(window).trackPicture;
    const TrackPicture& whole = third.paint(once).trackPicture;
    EXPECT_EQ(next.samplesUsed, whole.samplesUsed);
    EXPECT_EQ(next.start.x, whole.start.x);
    EXPECT_EQ(next.start.y, whole.start.y);
    EXPECT_EQ(next.points.size(), whole.points.size());
}

// The first file is known by its text alone, as it has no column file; the second by the word in
// its column file's first line, while its log is empty.
TEST_F(GraphFixture, ATransitionLogOrAFileThatCannotBeReadIsRefusedWithAMessage) {
    struct Case {
        std::string name, columns, text, box;
    } const cases[] = {
        {"transition.dat", "", "Transition Num: 1  Num face: 2  X: 1  Y: 2  Z: 3    Data  \r\n",
         "transition.dat is a transition log; the Graph shows flight logs"},
        {"zones.log", "KES columns\t1\ttransition\r\nzone\t1\t0\r\n", "",
         "zones.log is a transition log; the Graph shows flight logs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(dir.file(c.name), c.text);
        if (!c.columns.empty()) write(dir.file(c.name) + ".cols", c.columns);
        window->dialog().fileChoice = dir.file(c.name);
        window->command(IDC_GRAPH_BROWSE);
        ASSERT_FALSE(window->dialog().boxes.empty());
        EXPECT_EQ(window->dialog().boxes.back().text, c.box);
        // The fixture had a log open, so this shows that a refused file also closes the one before
        // it: no columns left to tick and nothing to export.
        EXPECT_EQ(window->dialog().getText(IDC_GRAPH_STATUS), "No log open");
        EXPECT_FALSE(window->dialog().isEnabled(IDC_GRAPH_EXPORT));
        EXPECT_TRUE(window->dialog().lists[IDC_GRAPH_COLUMNS].empty());
    }
    // No such file was written. Reading fails before its kind can be judged, hence a different
    // message.
    window->dialog().fileChoice = dir.file("none");
    window->command(IDC_GRAPH_BROWSE);
    EXPECT_EQ(window->dialog().boxes.back().text, "Cannot read " + dir.file("none"));
    EXPECT_EQ(window->dialog().boxes.back().caption, "Error");
}

// A pilot who came back after a quit recorded into ALPHA1, then ALPHA2: the Graph lists the logs
// of every folder of the call-sign, the last written first, each row naming its folder, and opens
// the newest.
TEST(GraphWindow, TheLogsOfEveryFolderOfTheCallsignAreListedNewestFirst) {
    TempDir dir;
    const std::string base = dir.file("ALPHA");
    const struct {
        std::string path;
        int lines;
        int ageSeconds;
    } logs[] = {
        {base + "/Regflt", 1, 300},
        {base + "1/Regflt", 2, 100},
        {base + "1/Regflt1", 3, 200},
        {base + "2/Regflt", 4, 0},
        {dir.file("ALPHAX") + "/Regflt", 5, 0},
    };
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& l : logs) {
        std::filesystem::create_directories(std::filesystem::path(l.path).parent_path());
        std::string text;
        for (int k = 0; k < l.lines; ++k) text += line(k);
        write(l.path, text);
        std::filesystem::last_write_time(l.path, now - std::chrono::seconds(l.ageSeconds));
    }
    ServerState state;
    state.slots.create(1);
    ASSERT_TRUE(allocateSlot(state.slots, 0, kNoSocket));
    UserSlot& user = state.slots.slot(0);
    std::strcpy(user.callsign, "ALPHA");
    user.userDirBase = base;
    user.userDir = base + "2";
    user.listRow = 0;
    user.admitted = kOn;
    GraphView view(state);
    FakeGraphWindow window(view, 900, 500, 200, 0);
    EXPECT_EQ(window.dialog().lists[IDC_GRAPH_LOGS],
              (std::vector<std::string>{
                  "ALPHA2/Regflt   " + std::to_string(logSize(logs[3].path)) + " bytes, 4 lines",
                  "ALPHA1/Regflt   " + std::to_string(logSize(logs[1].path)) + " bytes, 2 lines",
                  "ALPHA1/Regflt1   " + std::to_string(logSize(logs[2].path)) + " bytes, 3 lines",
                  "ALPHA/Regflt   " + std::to_string(logSize(logs[0].path)) + " bytes, 1 lines",
              }));
    EXPECT_EQ(view.log().sampleCount(), 4u);  // the newest, opened
}

// The Graph on the selected user's logs: once that user has left, it says so and keeps the log
// on the screen, then takes the next user selected in the users list.
TEST(GraphWindow, WhenItsUserHasLeftItFollowsTheNextSelection) {
    TempDir dir;
    ServerState state;
    NullGui gui;
    state.gui = &gui;
    ASSERT_TRUE(state.slots.create(2));
    const char* names[2] = {"ALPHA", "BRAVO"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(allocateSlot(state.slots, i, 10 + i));
        UserSlot& s = state.slots.slot(i);
        std::strcpy(s.callsign, names[i]);
        s.admitted = kOn;
        s.userDir = dir.file(names[i]);
        std::filesystem::create_directory(s.userDir);
        std::ofstream(s.userDir + "/Regflt") << "1   \r\n2   \r\n";
    }
    userListRows(state.slots);
    GraphView view{state};
    FakeGraphWindow window(view, 800, 500, 200, 0);
    EXPECT_EQ(window.dialog().getText(IDC_GRAPH_USER), "Logs of ALPHA");
    view.onTimer(window);
    EXPECT_EQ(window.dialog().getText(IDC_GRAPH_USER), "Logs of ALPHA");

    releaseSlot(state.slots, gui, 0, ReleaseWay::Quit);
    userListRows(state.slots);
    window.selectUsersRow(-1);
    view.onTimer(window);
    EXPECT_EQ(window.dialog().getText(IDC_GRAPH_USER),
              "ALPHA has left: the next user selected is shown");
    EXPECT_EQ(view.log().linesRead(), 2);  // its log stays
    view.onTimer(window);                  // nothing selected yet: it waits
    window.selectUsersRow(0);
    window.timer();  // and the worker's listing
    EXPECT_EQ(window.dialog().getText(IDC_GRAPH_USER), "Logs of BRAVO");
    EXPECT_EQ(window.dialog().lists[IDC_GRAPH_LOGS].size(), 1u);
}

// A log without System Time is timed by its index (the server's clock in UTC), and the alerts of
// its user and the crossings beside it are marked on the time axis and on the Track.
TEST(GraphWindow, TheTimeIndexTimesTheLogAndPlacesItsUsersAlertsAndCrossings) {
    TempDir dir;
    const std::string folder = dir.file("UserData/ALPHA");
    std::filesystem::create_directories(folder);
    const std::string log = folder + "/Regflt";
    write(log + ".cols",
          "KES columns\t1\tflight\r\nstarted\t2027-01-05T04:10:00.000Z\r\nuser\tALPHA\r\n"
          "delay\t1000\r\ncolumn\t1\t71\tPLANE_LATITUDE\tN\tfixed\t6\tsimple\r\n"
          "column\t2\t72\tPLANE_LONGITUDE\tN\tfixed\t6\tsimple\r\n"
          "column\t3\t73\tPLANE_ALTITUDE\tN\tfixed\t1\tsimple\r\n");
    std::string lines;
    for (int k = 0; k < 5; ++k)
        lines += "45.50" + std::to_string(k) + "000   7.100000   1500.0   \r\n";
    write(log, lines);
    write(log + ".time",
          "1\t2027-01-05T04:10:00.000Z\r\n3\t2027-01-05T04:10:02.000Z\r\n"
          "5\t2027-01-05T04:10:04.500Z\r\n");
    write(dir.file("UserData/alerts.log"),
          "2027-01-05T04:10:01.500Z   ALPHA   bank   start   65.00 deg\r\n"
          "2027-01-05T04:10:01.500Z   BRAVO   bank   start   65.00 deg\r\n"
          "2027-01-05T04:10:03.000Z   ALPHA   bank   end   50.00 deg\r\n");
    write(folder + "/transition.dat.time", "1\t2027-01-05T04:10:03.000Z\r\n");

    ServerState state;
    state.serverDir = dir.path;
    GraphView view{state};
    FakeGraphWindow window(view, 900, 500);
    window.dialog().fileChoice = log;
    window.command(IDC_GRAPH_BROWSE);
    ASSERT_EQ(view.log().timeBase(), GraphTimeBase::ServerClock);
    // 04:10:00 UTC is 15000 s into the day; line 4 lies halfway between lines 3 and 5.
    const std::vector<double> expected = {15000, 15001, 15002, 15003.25, 15004.5};
    EXPECT_EQ(view.log().times(), expected);
    char text[48];
    timeText(view.log().time(0), view.log().timeBase(), false, text, sizeof text);
    EXPECT_STREQ(text, "04:10:00");

    const GraphPicture& p = view.paint(window);
    int alerts = 0, crossings = 0;
    for (const GraphLine& l : p.lines) {
        alerts += l.ink == GraphInk::AlertMark;
        crossings += l.ink == GraphInk::CrossingMark;
    }
    EXPECT_EQ(alerts, 1);  // ALPHA's start alone: not BRAVO's, not an end
    EXPECT_EQ(crossings, 1);
    ASSERT_TRUE(p.track);
    int onTrack = 0;
    for (const TrackCircle& c : p.trackPicture.circles)
        onTrack += c.ink == TrackInk::AlertMark || c.ink == TrackInk::CrossingMark;
    EXPECT_EQ(onTrack, 2);
}

TEST(GraphWindow, TheMenuCommandOpensOneAndBringsItToTheFront) {
    ServerState state;
    FakeMainWindow main;
    mainWindowCommand(state, main, ID_FILE_GRAPH);
    ASSERT_EQ(main.graphs.size(), 1u);
    EXPECT_EQ(main.graphResourceId, IDD_GRAPH);
    // The second command finds the window already open: no new one is made, and its handle is
    // brought to the front instead.
    mainWindowCommand(state, main, ID_FILE_GRAPH);
    EXPECT_EQ(main.graphs.size(), 1u);
    EXPECT_EQ(main.broughtToFront, (std::vector<WindowHandle>{0xB00}));
    // Without a selected user the window says so and opens no log.
    FakeGraphWindow window(*main.graphs.front(), 800, 500);
    EXPECT_EQ(window.dialog().getText(IDC_GRAPH_USER), "No user selected");
    EXPECT_EQ(window.dialog().getText(IDC_GRAPH_STATUS), "No log open");
    EXPECT_FALSE(window.dialog().isEnabled(IDC_GRAPH_EXPORT));
}

}  // namespace
