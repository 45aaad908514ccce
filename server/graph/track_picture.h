// The Track pane of the Graph window as a list of shapes in pane pixels: the ground track coloured
// by altitude with its legend, a north-up frame, a scale bar, the start and end marks and the
// cursor's place. The Win32 adapter (win32/track_draw.h) draws them as they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/slots/zone_shape.h"

// One recorded position.
struct TrackSample {
    double timeS;
    double latitudeDeg;
    double longitudeDeg;
    double altitudeFt;
};

// What each shape is drawn with. The track's segments take one of the ramp's inks, from Ramp0 at
// the track's lowest altitude up to the last at its highest.
enum class TrackInk : int {
    Background,
    Frame,         // the frame and the north arrow
    Text,          // the legend's altitudes, the scale and "N"
    Scale,         // the scale bar
    Start,         // the first position: a ring
    End,           // the last position: a square
    Cursor,        // the cursor's place, a ring and a cross, and its altitude
    Zone,          // a transition zone's outline, number, floor and ceiling
    Crossing,      // a crossing of a zone: a cross and the zone's number
    AlertMark,     // where an alert of the log's user started: a ring
    CrossingMark,  // where the user crossed a zone (by the time index): a ring
    Ramp0,
};

constexpr int kTrackRampSteps = 6;
constexpr int kTrackInkCount = static_cast<int>(TrackInk::Ramp0) + kTrackRampSteps;

// The colours are 0xRRGGBB.
constexpr std::uint32_t kTrackColours[kTrackInkCount] = {
    0xFFFFFF,  // Background
    0x909090,  // Frame
    0x202020,  // Text
    0x202020,  // Scale
    0x000000,  // Start
    0x000000,  // End
    0xD000D0,  // Cursor
    0x3C78B4,  // Zone
    0x8B4513,  // Crossing
    0xFF3030,  // AlertMark: the alert red of the Radar and the Board
    0x9467BD,  // CrossingMark
    0x2040E0,  // the ramp, low: blue
    0x00A0D0,  // cyan
    0x20A040,  // green
    0xC8B400,  // yellow
    0xF07800,  // orange
    0xD01818,  // high: red
};

constexpr std::uint32_t trackColour(TrackInk ink) {
    return kTrackColours[static_cast<int>(ink)];
}

constexpr TrackInk rampInk(int band) {
    return static_cast<TrackInk>(static_cast<int>(TrackInk::Ramp0) + band);
}

constexpr int kTrackStepPx = 2;     // a point nearer than this to the last one kept is left out
constexpr int kTrackStripPx = 20;   // the legend's strip at the top, the scale bar's at the bottom
constexpr int kTrackMarginPx = 12;  // between the frame and the track
constexpr int kTrackMarkPx = 4;     // the start ring's radius, half the end square's side
constexpr int kTrackCursorPx = 6;   // the cursor ring's radius
constexpr int kTrackMaxPanePx = 8000;  // a larger pane is drawn as one of this size
constexpr int kTrackTextSize = 32;

// Kept points at most, for a pane of width x height: one for each 8 square pixels, at least 1024.
// A track that would keep more is thinned again with twice the step, as often as it takes.
std::size_t trackPointLimit(int widthPx, int heightPx);

struct TrackPixel {
    int x;
    int y;
};

// Points [first, first + count) of TrackPicture::points joined by lines in one ink; each run after
// the first starts at the last point of the one before it.
struct TrackRun {
    int first;
    int count;
    TrackInk ink;
};

// right and bottom exclusive, as Win32 rectangles are.
struct TrackBox {
    int left;
    int top;
    int right;
    int bottom;
    TrackInk ink;
    bool filled;  // else its outline
};

struct TrackCircle {
    TrackPixel centre;
    int radius;
    TrackInk ink;
};

struct TrackLine {
    TrackPixel from;
    TrackPixel to;
    TrackInk ink;
};

enum class TrackAlign : int { Left, Centre, Right };

struct TrackText {
    TrackPixel at;  // the top of the text, at its left end, middle or right end
    TrackAlign align;
    TrackInk ink;
    char text[kTrackTextSize];
};

// Drawn in this order: the background over the whole pane, the runs, the boxes, the circles
// (outlines), the lines, the texts.
struct TrackPicture {
    int width = 0;
    int height = 0;
    std::vector<TrackPixel> points;
    std::vector<std::uint8_t> bands;  // the ramp band of the segment that ends at each point
    std::vector<TrackRun> runs;
    std::vector<TrackBox> boxes;
    std::vector<TrackCircle> circles;
    std::vector<TrackLine> lines;
    std::vector<TrackText> texts;

    // What the shapes show, for the window and the tests.
    std::size_t samplesUsed = 0;  // the samples with a usable position
    int stepPx = kTrackStepPx;    // the thinning step the track ended with
    double pxPerNm = 0;
    double scaleNm = 0;  // the scale bar's length
    double lowFt = 0;    // the track's altitude range, the legend's ends
    double highFt = 0;
    TrackPixel start{0, 0};
    TrackPixel end{0, 0};
    bool hasCursor = false;
    TrackPixel cursor{0, 0};
    double cursorAltitudeFt = 0;

    // Empties every list and keeps their storage for the next build.
    void clear();
};

// A crossing of a transition zone, as the transition log reports it.
struct TrackCrossing {
    int zone;  // the zone number of the log, from 0
    int face;
    double latitudeDeg;
    double longitudeDeg;
    double timeS;  // on the log's time axis; NaN when it cannot be told
};

// What the pane shows over the track: the user's zones (index = zone number) and its crossings.
struct TrackOverlay {
    const ZoneShape* zones = nullptr;
    std::size_t zoneCount = 0;
    const TrackCrossing* crossings = nullptr;
    std::size_t crossingCount = 0;
};

constexpr int kTrackCrossingPx = 4;  // half the crossing cross's side

// Builds the pane's picture of the samples (in time order) into `out`, reusing its storage.
// Samples whose latitude lies outside +-90, longitude outside +-360, altitude beyond a million
// feet, or any field of which is not a finite number, are left out. The track is centred and scaled
// to fit the frame with kTrackMarginPx to spare, north up, the same scale both ways. cursorTimeS is
// the cursor's time: its place is interpolated between the usable samples on either side of it;
// NaN, or a time outside theirs, marks no cursor. A pane narrower or lower than 1 pixel is drawn
// as 1 pixel, one wider or higher than kTrackMaxPanePx as kTrackMaxPanePx.
// A moment to mark on the track (an alert's start, a crossing), in the samples' time.
struct TrackMark {
    double timeS;
    TrackInk ink;  // AlertMark or CrossingMark
};

// The overlay's zones (outlines, numbered from 1 with floor and ceiling) and crossings (crosses
// numbered the same way) are drawn on the track's projection; the fit is the track's alone.
// `marks`, in time order, are drawn where the track was at their time.
void buildTrackPicture(const TrackSample* samples, std::size_t count, int widthPx, int heightPx,
                       double cursorTimeS, TrackPicture& out, const TrackOverlay& overlay = {},
                       const std::vector<TrackMark>* marks = nullptr);
