// The Track pane's picture: the fit in the frame, the colours by altitude, the cursor, degenerate
// and bad samples, and the bound that thinning keeps.
#include "graph/track_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "radar/radar_scope.h"

namespace {

// Checks buildTrackPicture, which turns samples of time, position and altitude into points,
// coloured runs, markers and legend texts in pane pixels. Tracks are laid out in nautical miles
// around a base position, and the expected pixels are worked out from the picture's own start and
// pxPerNm, so the tests do not depend on a particular scale. Other tests feed samples that are
// unusable, all alike or very many, and look for finite numbers, an unchanged picture and a
// bounded number of points.
constexpr double kPi = 3.14159265358979323846;
// Does two jobs: as a sample value it makes the sample unusable, and as a cursor time it asks for
// no cursor.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// A sample eastNm and northNm from a base position.
TrackSample at(double timeS, GeoPoint base, double eastNm, double northNm, double altitudeFt) {
    // Offsets are given in miles and converted by offsetPoint, so a track keeps its shape far
    // north and across the antimeridian, where plain steps in degrees would not.
    const GeoPoint g = offsetPoint(base, {eastNm, northNm});
    return {timeS, g.latitudeDeg, g.longitudeDeg, altitudeFt};
}

TrackPicture build(const std::vector<TrackSample>& s, double cursorTimeS = kNaN, int width = kWidth,
                   int height = kHeight) {
    // A fresh picture for each call, so nothing carries over from one case to the next; the test
    // of storage reuse calls buildTrackPicture itself for that reason.
    TrackPicture p;
    buildTrackPicture(s.data(), s.size(), width, height, cursorTimeS, p);
    return p;
}

// Compares whole texts, not parts: a legend with "9500 ft" does not pass for one with "500 ft".
bool hasText(const TrackPicture& p, const char* text) {
    for (const TrackText& t : p.texts)
        if (std::strcmp(t.text, text) == 0) return true;
    return false;
}

// Every point inside the frame with the margin to spare, give or take the rounding.
void expectInsideTheFrame(const TrackPicture& p, const char* what) {
    // The sides are inset by 2 pixels and the margin, the top and bottom by the strip and the
    // margin. Each limit is then moved out by 1 pixel for the rounding.
    const int left = 2 + kTrackMarginPx - 1, right = p.width - 2 - kTrackMarginPx + 1;
    const int top = kTrackStripPx + kTrackMarginPx - 1;
    const int bottom = p.height - kTrackStripPx - kTrackMarginPx + 1;
    // ASSERT ends the check at the first point outside, so a long track reports one point and not
    // thousands.
    for (const TrackPixel& q : p.points) {
        ASSERT_GE(q.x, left) << what;
        ASSERT_LE(q.x, right) << what;
        ASSERT_GE(q.y, top) << what;
        ASSERT_LE(q.y, bottom) << what;
    }
}

// A circle of radiusNm around a base, `turns` times round in `count` samples, climbing.
std::vector<TrackSample> circling(GeoPoint base, double radiusNm, double turns, std::size_t count) {
    std::vector<TrackSample> s(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The angle starts at due north and turns east. The last sample stops one step short of
        // the full number of turns, so it does not repeat the first one's place on the circle. 200
        // turns in 360,000 samples make 1,800 samples a turn.
        const double a = 2 * kPi * turns * static_cast<double>(i) / static_cast<double>(count);
        s[i] = at(0.01 * static_cast<double>(i), base, radiusNm * std::sin(a),
                  radiusNm * std::cos(a), 1000 + 4000.0 * static_cast<double>(i) / count);
    }
    return s;
}

TEST(TrackPicture, FitsTheFrameNorthUpWithOneScaleBothWays) {
    struct Case {
        const char* what;
        GeoPoint base;
        double eastNm, northNm;  // the track's extent, its first sample in the middle
    };
    const Case cases[] = {
        {"a long leg east", {47, 8}, 30, 2},
        {"a long leg north", {47, 8}, 1, 40},
        {"south-west across the antimeridian", {-20, 180}, 20, -15},
        {"a square mile far north", {78, 15}, 1, 1},
        {"a few tens of metres", {0, 0}, 0.02, 0.01},
    };
    for (const Case& c : cases) {
        // From the middle out west, then round a diamond by north, east and south, so that each
        // side's farthest sample is another.
        const double corners[][2] = {
            {0, 0}, {-c.eastNm / 2, 0}, {0, c.northNm / 2}, {c.eastNm / 2, 0}, {0, -c.northNm / 2}};
        std::vector<TrackSample> s;
        for (int leg = 0; leg < 4; ++leg) {
            // Later legs begin at 1 because their first corner is the last sample of the leg
            // before. That gives 51 + 3 * 50 = 201 samples, at times 0 to 200 without a repeat.
            for (int i = leg == 0 ? 0 : 1; i <= 50; ++i) {
                const double f = i / 50.0;
                const double* a = corners[leg];
                const double* b = corners[leg + 1];
                s.push_back(at(leg * 50 + i, c.base, a[0] + f * (b[0] - a[0]),
                               a[1] + f * (b[1] - a[1]), 2000));
            }
        }
        const TrackPicture p = build(s);
        expectInsideTheFrame(p, c.what);
        ASSERT_GE(p.points.size(), 2u) << c.what;
        int minX = p.width, maxX = 0, minY = p.height, maxY = 0;
        for (const TrackPixel& q : p.points) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        // Centred on the middle of the extent, north up, east right, one scale both ways.
        EXPECT_NEAR(p.start.x, kWidth / 2.0, 1) << c.what;
        EXPECT_NEAR(p.start.y, kHeight / 2.0, 1) << c.what;
        // A negative extent, as in 20 by -15, merely turns the diamond round, so the spans are
        // compared by absolute value.
        EXPECT_NEAR(maxX - minX, std::abs(c.eastNm) * p.pxPerNm, 1.5) << c.what;
        EXPECT_NEAR(maxY - minY, std::abs(c.northNm) * p.pxPerNm, 1.5) << c.what;
        EXPECT_NEAR(p.end.x, p.start.x, 1) << c.what;
        // The track ends at the southern corner and pixel rows grow downwards, so a northNm of 40
        // puts the end 20 miles' worth of pixels below the start. Here the sign has to be kept.
        EXPECT_NEAR(p.end.y - p.start.y, c.northNm / 2 * p.pxPerNm, 1.5) << c.what;
        // As large as the frame allows: one way or the other the track spans the usable room.
        const double roomX = kWidth - 2 * (2 + kTrackMarginPx);
        const double roomY = kHeight - 2 * (kTrackStripPx + kTrackMarginPx);
        // With one scale for both directions, the tighter one decides: the leg of 30 by 2 fills
        // the width, the one of 1 by 40 the height.
        EXPECT_TRUE(std::abs(maxX - minX - roomX) <= 1.5 || std::abs(maxY - minY - roomY) <= 1.5)
            << c.what << ": " << maxX - minX << " x " << maxY - minY;
        // The scale bar is a round length of at most 150 pixels, drawn at the scale.
        const double bar = p.scaleNm * p.pxPerNm;
        // Round lengths go 1, 2, 5, 10, and the widest step is from 2 to 5, a factor of 2.5. The
        // longest one that fits in 150 pixels is therefore at least 150 / 2.5 = 60 pixels, which
        // is 150 * 0.4; the 1 is slack.
        EXPECT_GT(bar, 150 * 0.4 - 1) << c.what;
        EXPECT_LE(bar, 150) << c.what;
        // Dividing by the power of ten below leaves the leading digit: 20 gives 20 / 10 = 2, and
        // 0.005 gives 0.005 / 0.001 = 5.
        const double mantissa = p.scaleNm / std::pow(10.0, std::floor(std::log10(p.scaleNm)));
        EXPECT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
                    std::abs(mantissa - 5) < 1e-6)
            << c.what << ": " << p.scaleNm;
    }
}

TEST(TrackPicture, ColoursTheTrackByAltitudeFromLowToHighWithItsRangeInTheLegend) {
    const GeoPoint base{47, 8};
    struct Case {
        const char* what;
        double fromFt, toFt;
        TrackInk firstInk, lastInk;
        const char* lowText;
        const char* highText;
    };
    // The ramp is stretched over the track's own range, so 1000 ft and 500 ft both take the lowest
    // colour. The legend names the lowest and highest altitude, whichever was flown first.
    const Case cases[] = {
        {"climbing", 1000, 7000, rampInk(0), rampInk(kTrackRampSteps - 1), "1000 ft", "7000 ft"},
        {"descending", 9500, 500, rampInk(kTrackRampSteps - 1), rampInk(0), "500 ft", "9500 ft"},
    };
    for (const Case& c : cases) {
        std::vector<TrackSample> s;
        for (int i = 0; i <= 200; ++i)
            s.push_back(at(i, base, i * 0.05, 0, c.fromFt + (c.toFt - c.fromFt) * i / 200));
        const TrackPicture p = build(s);
        // An even climb or descent passes through each step of the ramp once, which makes one run
        // for each colour.
        ASSERT_EQ(p.runs.size(), static_cast<std::size_t>(kTrackRampSteps)) << c.what;
        EXPECT_EQ(p.runs.front().ink, c.firstInk) << c.what;
        EXPECT_EQ(p.runs.back().ink, c.lastInk) << c.what;
        // The runs join: each starts where the one before ended, and they end at the last point.
        for (std::size_t k = 1; k < p.runs.size(); ++k)
            EXPECT_EQ(p.runs[k].first, p.runs[k - 1].first + p.runs[k - 1].count - 1) << c.what;
        // Neighbouring runs share a point, so that the line has no gap where the colour changes.
        // first + count is one past a run's last point, and for the last run that is the number of
        // points.
        EXPECT_EQ(p.runs.back().first + p.runs.back().count, static_cast<int>(p.points.size()));
        EXPECT_TRUE(hasText(p, c.lowText)) << c.what;
        EXPECT_TRUE(hasText(p, c.highText)) << c.what;
        // Counts the filled boxes in ramp colours. The comparison relies on the ramp inks being
        // numbered after the inks that other filled boxes use.
        int swatches = 0;
        for (const TrackBox& b : p.boxes)
            if (b.filled && b.ink >= rampInk(0)) ++swatches;
        EXPECT_EQ(swatches, kTrackRampSteps) << c.what;
    }
}

TEST(TrackPicture, MarksTheCursorBetweenTheSamplesAroundItsTime) {
    const GeoPoint base{47, 8};
    // East 10 nm at 1000 ft, then north 10 nm climbing to 3000 ft, a sample every 10 s, with two
    // bad samples where the cursor of 25 s falls.
    std::vector<TrackSample> s;
    for (int i = 0; i <= 10; ++i) s.push_back(at(10.0 * i, base, i, 0, 1000));
    for (int i = 1; i <= 10; ++i) s.push_back(at(100 + 10.0 * i, base, 10, i, 1000 + 200.0 * i));
    // Both go in at the same place, so the one of 24 s ends up before the one of 25 s. They stand
    // between the samples of 20 s and 30 s, and the times stay in order.
    s.insert(s.begin() + 3, {25, 91, 8, 1000});
    s.insert(s.begin() + 3, {24, kNaN, 8, 1000});
    const TrackPicture whole = build(s);
    // Turns miles from the base into the expected pixel. The first sample lies on the base, so the
    // start marks it, and north is subtracted because pixel rows grow downwards.
    const auto place = [&](double eastNm, double northNm) {
        return TrackPixel{static_cast<int>(std::lround(whole.start.x + eastNm * whole.pxPerNm)),
                          static_cast<int>(std::lround(whole.start.y - northNm * whole.pxPerNm))};
    };
    struct Case {
        double timeS;
        bool marked;
        double eastNm, northNm, altitudeFt;
    };
    // Places and altitudes are interpolated between the good samples on either side. 25 s lies
    // halfway from 20 s to 30 s, at 2.5 nm east; 155 s lies halfway from 5 nm and 2000 ft to 6 nm
    // and 2200 ft, at 5.5 nm and 2100 ft. A time outside the track is not moved to its nearer end
    // but gets no mark.
    const Case cases[] = {
        {0, true, 0, 0, 1000},
        {25, true, 2.5, 0, 1000},
        {100, true, 10, 0, 1000},
        {155, true, 10, 5.5, 2100},
        {200, true, 10, 10, 3000},
        {-0.5, false, 0, 0, 0},
        {200.5, false, 0, 0, 0},
        {kNaN, false, 0, 0, 0},
        {std::numeric_limits<double>::infinity(), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TrackPicture p = build(s, c.timeS);
        EXPECT_EQ(p.hasCursor, c.marked) << c.timeS;
        if (!c.marked) {
            EXPECT_EQ(p.circles.size(), 1u) << c.timeS;  // the start's ring alone
            continue;
        }
        const TrackPixel want = place(c.eastNm, c.northNm);
        EXPECT_NEAR(p.cursor.x, want.x, 1) << c.timeS;
        EXPECT_NEAR(p.cursor.y, want.y, 1) << c.timeS;
        EXPECT_NEAR(p.cursorAltitudeFt, c.altitudeFt, 1e-6) << c.timeS;
        const std::string label = std::to_string(std::lround(c.altitudeFt)) + " ft";
        // The ink tells the cursor's label from the legend, which can show the same text: at 0 s
        // the cursor is at 1000 ft, which is also the track's lowest altitude.
        bool labelled = false;
        for (const TrackText& t : p.texts)
            labelled = labelled || (t.ink == TrackInk::Cursor && label == t.text);
        EXPECT_TRUE(labelled) << c.timeS;
    }
}

TEST(TrackPicture, DegenerateTracksDrawWithoutDividingByZero) {
    const GeoPoint base{47, 8};
    struct Case {
        const char* what;
        std::vector<TrackSample> samples;
        int width, height;
        bool track;
    };
    // Its time, 5, is also the cursor time used below, so each case that has a track must show a
    // cursor.
    const TrackSample one = at(5, base, 0, 0, 1500);
    const Case cases[] = {
        {"no samples", {}, kWidth, kHeight, false},
        {"only bad samples",
         {{0, kNaN, 8, 0}, {1, 47, 8, kNaN}, {2, -95, 8, 0}},
         kWidth,
         kHeight,
         false},
        {"one sample", {one}, kWidth, kHeight, true},
        {"one spot many times", std::vector<TrackSample>(1000, one), kWidth, kHeight, true},
        {"a pane of no size", {one, at(6, base, 1, 1, 1600)}, 0, 0, true},
        {"a pane of one pixel", {one, at(6, base, 1, 1, 1600)}, 1, 1, true},
        {"a huge pane", {one, at(6, base, 1, 1, 1600)}, 1 << 30, 1 << 30, true},
    };
    for (const Case& c : cases) {
        TrackPicture p;
        buildTrackPicture(c.samples.data(), c.samples.size(), c.width, c.height, 5, p);
        // The pane size is clamped at both ends: 0 becomes at least 1, and 1 << 30 comes down to
        // kTrackMaxPanePx or less.
        EXPECT_GE(p.width, 1) << c.what;
        EXPECT_LE(p.width, kTrackMaxPanePx) << c.what;
        EXPECT_EQ(hasText(p, "No positions"), !c.track) << c.what;
        EXPECT_FALSE(p.boxes.empty()) << c.what;  // the frame, at least
        if (!c.track) {
            EXPECT_TRUE(p.points.empty()) << c.what;
            EXPECT_FALSE(p.hasCursor) << c.what;
            continue;
        }
        // A single spot has no extent to divide the room by, and a tiny pane has no room left
        // inside its margins. The scale must still come out finite and above zero, since the scale
        // bar and the positions are worked out from it.
        EXPECT_TRUE(std::isfinite(p.pxPerNm) && p.pxPerNm > 0) << c.what;
        EXPECT_TRUE(std::isfinite(p.scaleNm) && p.scaleNm > 0) << c.what;
        EXPECT_TRUE(p.hasCursor) << c.what;
        // A number that is not finite would be printed into a label as nan or inf, so the texts
        // are searched for both.
        for (const TrackText& t : p.texts) {
            EXPECT_EQ(std::strstr(t.text, "nan"), nullptr) << c.what << ": " << t.text;
            EXPECT_EQ(std::strstr(t.text, "inf"), nullptr) << c.what << ": " << t.text;
        }
    }
    // One spot: in the middle, its one altitude in the legend, the start, end and cursor there.
    const TrackPicture p = build(std::vector<TrackSample>(1000, one), 5);
    // A thousand equal samples fall on one pixel and leave one point. A single point makes no
    // line, hence no runs to colour.
    ASSERT_EQ(p.points.size(), 1u);
    EXPECT_TRUE(p.runs.empty());
    EXPECT_EQ(p.start.x, kWidth / 2);
    EXPECT_EQ(p.start.y, kHeight / 2);
    EXPECT_EQ(p.end.x, p.start.x);
    EXPECT_EQ(p.cursor.y, p.start.y);
    EXPECT_TRUE(hasText(p, "1500 ft"));
}

TEST(TrackPicture, LeavesOutSamplesWithNoUsablePosition) {
    const GeoPoint base{47, 8};
    std::vector<TrackSample> good;
    for (int i = 0; i <= 50; ++i) good.push_back(at(i, base, i * 0.2, std::sin(i * 0.3), 2000 + i));
    const double inf = std::numeric_limits<double>::infinity();
    // Each row spoils one field: a NaN or an infinity, a latitude beyond 90 degrees, a longitude
    // of 400 or an altitude of 2e6. Rows whose time is good use 10.5 s, the cursor's time, so a
    // row taken by mistake would also be likely to move the cursor.
    const TrackSample bad[] = {
        {10.5, kNaN, 8, 2000}, {10.5, 47, kNaN, 2000}, {10.5, 47, 8, kNaN},    {kNaN, 47, 8, 2000},
        {10.5, 90.5, 8, 2000}, {10.5, -91, 8, 2000},   {10.5, 47, 400, 2000},  {10.5, inf, 8, 2000},
        {10.5, 47, 8, 2e6},    {inf, 47, 8, 2000},     {10.5, 47, -inf, 2000},
    };
    std::vector<TrackSample> mixed(bad, bad + std::size(bad));  // bad ones first, too
    // Follows each of the 51 good samples with a bad one, going round the eleven rows, so bad
    // samples stand at the front, in between and at the end.
    for (std::size_t i = 0; i < good.size(); ++i) {
        mixed.push_back(good[i]);
        mixed.push_back(bad[i % std::size(bad)]);
    }
    const TrackPicture want = build(good, 10.5);
    const TrackPicture got = build(mixed, 10.5);
    EXPECT_EQ(got.samplesUsed, good.size());
    ASSERT_EQ(got.points.size(), want.points.size());
    for (std::size_t k = 0; k < want.points.size(); ++k) {
        EXPECT_EQ(got.points[k].x, want.points[k].x) << k;
        EXPECT_EQ(got.points[k].y, want.points[k].y) << k;
    }
    // The good altitudes run from 2000 to 2000 + 50 ft; a bad sample let into the range would show
    // here.
    EXPECT_EQ(got.lowFt, 2000);
    EXPECT_EQ(got.highFt, 2050);
    EXPECT_EQ(got.cursor.x, want.cursor.x);
    EXPECT_EQ(got.cursor.y, want.cursor.y);
}

TEST(TrackPicture, ThinningKeepsTheShapesBoundedByThePaneNotTheSamples) {
    const GeoPoint base{47, 8};
    struct Case {
        const char* what;
        std::vector<TrackSample> samples;
        std::size_t atMost;  // points
    };
    // Two miles of taxiing, then parked, with a metre's jitter, for the rest of the 360,000.
    std::vector<TrackSample> parked(360000);
    for (std::size_t i = 0; i < parked.size(); ++i) {
        // The distance grows to 2 nm over the first 1,000 samples and then stays: sample 500 is at
        // 1 nm, sample 1000 and the later ones at 2 nm.
        const double d = 2.0 * static_cast<double>(std::min<std::size_t>(i, 1000)) / 1000;
        parked[i] = at(0.01 * static_cast<double>(i), base, d, 0, 1000);
        // 1e-5 of a degree of latitude is about 1.1 metres. The sine of the index gives a jitter
        // that is the same on each run.
        if (i > 1000) parked[i].latitudeDeg += 1e-5 * std::sin(static_cast<double>(i));
    }
    // Consecutive samples lie 20 nm apart, the whole width of the track, so dropping points that
    // are close to the one before removes none of them. This track puts the limit on the number of
    // points to the test.
    std::vector<TrackSample> zigzag(360000);
    for (std::size_t i = 0; i < zigzag.size(); ++i)
        zigzag[i] = at(0.01 * static_cast<double>(i), base, i % 2 == 0 ? 0 : 20,
                       static_cast<double>(i % 7), 1000);
    std::vector<TrackSample> leg(360000);
    for (std::size_t i = 0; i < leg.size(); ++i)
        leg[i] = at(0.01 * static_cast<double>(i), base, 1e-4 * static_cast<double>(i), 0, 1000);
    // Worked out from the pane's size alone. The cases allow one point more, for the end of the
    // track.
    const std::size_t limit = trackPointLimit(kWidth, kHeight);
    const Case cases[] = {
        {"a straight leg", leg, kWidth / kTrackStepPx + 2},  // a point a step along the frame
        {"200 turns of a circuit", circling(base, 3, 200, 360000), limit + 1},
        {"parked", parked, kWidth / kTrackStepPx + 8},
        {"back and forth across the frame", zigzag, limit + 1},
    };
    for (const Case& c : cases) {
        const std::vector<TrackSample>& s = c.samples;
        const TrackPicture p = build(s, s.back().timeS / 2);
        EXPECT_LE(p.points.size(), c.atMost) << c.what;
        EXPECT_LE(p.runs.size(), p.points.size()) << c.what;
        // Apart from points and runs, the picture consists of the frame, the legend and the
        // markers, whose number must not grow with 360,000 samples.
        EXPECT_LT(p.boxes.size() + p.circles.size() + p.lines.size() + p.texts.size(), 40u)
            << c.what;
        EXPECT_TRUE(p.hasCursor) << c.what;
        expectInsideTheFrame(p, c.what);
        // Nothing kept nearer than the step to the point before, and the track ends at the end.
        for (std::size_t k = 1; k + 1 < p.points.size(); ++k)
            EXPECT_FALSE(std::abs(p.points[k].x - p.points[k - 1].x) < p.stepPx &&
                         std::abs(p.points[k].y - p.points[k - 1].y) < p.stepPx)
                << c.what << " " << k;
        // The loop above leaves out the last point: it is kept where the track ends, even if that
        // is nearer than a step to the point before.
        EXPECT_EQ(p.points.back().x, p.end.x) << c.what;
        EXPECT_EQ(p.points.back().y, p.end.y) << c.what;
    }
    // Along a leg sampled far finer than a pixel, a point is kept exactly a step on from the last.
    const TrackPicture p = build(leg);
    // The loop below counts on the basic step, so this is settled first.
    ASSERT_EQ(p.stepPx, kTrackStepPx);
    // Makes sure that the loop has enough points to prove something.
    ASSERT_GT(p.points.size(), 100u);
    for (std::size_t k = 1; k + 1 < p.points.size(); ++k) {
        // The leg has 360,000 samples on fewer than 400 pixels, over 900 to a pixel, so the
        // position moves on by at most one pixel from sample to sample. The first sample that is
        // far enough away is therefore exactly one step on; a larger gap would mean that a point
        // was kept too late.
        EXPECT_EQ(p.points[k].x - p.points[k - 1].x, kTrackStepPx) << k;
        EXPECT_EQ(p.points[k].y, p.points[0].y) << k;
    }
}

TEST(TrackPicture, ABuildReusesThePicturesStorage) {
    const std::vector<TrackSample> s = circling({47, 8}, 3, 2, 5000);
    TrackPicture p;
    buildTrackPicture(s.data(), s.size(), kWidth, kHeight, 10, p);
    // Remembers where the buffers are; a second build that allocated new storage would be expected
    // to move them.
    const TrackPixel* points = p.points.data();
    const TrackText* texts = p.texts.data();
    // A copy, because the second build writes over the same storage and a reference would compare
    // the points with themselves.
    const std::vector<TrackPixel> first = p.points;
    buildTrackPicture(s.data(), s.size(), kWidth, kHeight, 10, p);
    EXPECT_EQ(p.points.data(), points);
    EXPECT_EQ(p.texts.data(), texts);
    // The sizes must agree before memcmp reads first.size() points from both buffers.
    ASSERT_EQ(p.points.size(), first.size());
    EXPECT_EQ(std::memcmp(p.points.data(), first.data(), first.size() * sizeof first[0]), 0);
}

}  // namespace
