// One frame of the Graph window as a list of shapes in client pixels; the Win32 adapter draws
// them as they stand: the rectangles first, then the lines, then the texts, then the Track pane.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/track_picture.h"

// What each shape is drawn with. The colours are 0xRRGGBB; Panel is the system's button face.
enum class GraphInk : int {
    Panel,  // behind the controls
    Plot,   // behind the curves and the Track pane
    Grid,
    Axis,  // the plot's frame and the time labels
    Text,  // the legend's names and the plot's notes
    Band,  // the time range being dragged out for a zoom
    Cursor,
    Series1,
    Series2,
    Series3,
    Series4,
    Crossing,      // a crossing of a transition zone, on the time axis
    AlertMark,     // an alert of the log's user starting, on the time axis and the Track
    CrossingMark,  // a zone crossing of the log's user
};

constexpr int kGraphMaxTicks = 4;

// kes-log's plot colours, in the same order.
constexpr std::uint32_t kGraphColours[] = {
    0xD4D0C8,  // Panel
    0xFFFFFF,  // Plot
    0xDCDCDC,  // Grid
    0x000000,  // Axis
    0x202020,  // Text
    0xCCE0F4,  // Band
    0x707070,  // Cursor
    0x1F77B4,  // Series1
    0xD62728,  // Series2
    0x2CA02C,  // Series3
    0xFF7F0E,  // Series4
    0x8B4513,  // Crossing
    0xFF3030,  // AlertMark: the alert red of the Radar and the Board
    0x9467BD,  // CrossingMark
};

constexpr std::uint32_t graphColour(GraphInk ink) {
    return kGraphColours[static_cast<int>(ink)];
}
constexpr GraphInk seriesInk(int colour) {
    return static_cast<GraphInk>(static_cast<int>(GraphInk::Series1) + colour);
}

constexpr int kGraphTextSize = 96;
constexpr int kSeriesWidthPx = 2;

struct GraphPoint {
    int x;
    int y;
};

struct GraphRect {
    int left, top, right, bottom;  // right and bottom outside
    GraphInk ink;
};

// Points [first, first + count) of GraphPicture::points, joined.
struct GraphLine {
    int first;
    int count;
    GraphInk ink;
    int widthPx;
};

struct GraphText {
    GraphPoint at;  // top-left, or top-centre when centred
    GraphInk ink;
    bool centred;
    char text[kGraphTextSize];
};

struct GraphPicture {
    int width = 0;
    int height = 0;
    std::vector<GraphRect> rects;
    std::vector<GraphPoint> points;
    std::vector<GraphLine> lines;
    std::vector<GraphText> texts;
    // The Track pane, drawn over the rest at its place when the log holds positions.
    bool track = false;
    GraphPoint trackAt{0, 0};
    TrackPicture trackPicture;

    void clear() {
        rects.clear();
        points.clear();
        lines.clear();
        texts.clear();
    }
};
