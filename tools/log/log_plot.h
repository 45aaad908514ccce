// The plot of kes-log: columns of a log drawn with cairo against a shared x (System Time, a
// column, or the line number) into an RGB picture, with axes that carry their values and units,
// and a legend; and the picture written as a PNG file.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kPlotBackground = {255, 255, 255};
inline constexpr Rgb kPlotGrid = {220, 220, 220};
inline constexpr Rgb kPlotAxes = {0, 0, 0};
// The series' colours, in the order of --columns (then again from the first).
inline constexpr Rgb kSeriesColours[] = {{31, 119, 180}, {214, 39, 40},   {44, 160, 44},
                                         {255, 127, 14}, {148, 103, 189}, {23, 190, 207}};

// Where the data lands: the plot area inside the margins and the ranges it shows. The top
// margin holds the legend (a row of 18 pixels for each row of entries), the left one the y
// values and the y axis' title, the bottom one the x values and the x axis' title.
struct PlotLayout {
    int width = 800, height = 480;
    int left = 84, right = 20, top = 30, bottom = 52;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;

    int px(double x) const {
        return left +
               static_cast<int>(std::lround((x - x0) / (x1 - x0) * (width - left - right - 1)));
    }
    int py(double y) const {
        return height - bottom - 1 -
               static_cast<int>(std::lround((y - y0) / (y1 - y0) * (height - top - bottom - 1)));
    }
};

struct PlotImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // rows top down, 3 bytes a pixel

    Rgb at(int x, int y) const {
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// One column drawn: its name with its unit for the legend, and a y for each x; a point whose x
// or y is not finite breaks the line there.
struct PlotSeries {
    std::string label;
    std::vector<double> y;
};

struct PlotData {
    std::vector<double> x;
    bool timeAxis = false;  // x is System Time: seconds since the first midnight (may pass 86400)
    std::string xTitle;     // the x axis' title, with its unit
    std::string yTitle;     // the y axis' title: the series' unit when they share one, or ""
    std::vector<PlotSeries> series;
};

// Sets the layout's ranges from the points (x exactly, y with a twentieth to spare on each
// side; a range of one value is widened by 1 each way) and the top margin for the legend, and
// draws the grid at the axes' values (1, 2 or 5 times a power of ten; for a time axis whole
// seconds, minutes or hours, labelled hh:mm:ss), the frame, the values, the axes' titles, the
// legend and the series, each 3 pixels wide, in kSeriesColours order. A series is drawn through
// the first, lowest, highest and last point of each pixel column, so that a long log draws fast
// and looks the same.
PlotImage drawPlot(const PlotData& data, PlotLayout& layout);

// Writes the picture as an 8-bit RGB PNG; false with the reason in `error`.
bool writePng(const PlotImage& image, const std::string& path, std::string& error);

// The values an axis is marked at, from lo to hi: at most about `most` of them.
std::vector<double> axisValues(double lo, double hi, bool time, int most);
// How a value of an axis is written, `step` apart from the next: a time as hh:mm:ss (with
// tenths or hundredths for steps under a second), a number with the decimals the step needs.
std::string axisText(double v, double step, bool time);
