// The plot of kes-log: series of (x, y) points drawn as lines over a grid into an RGB picture,
// and the picture written as a PNG file.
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

// Where the data lands: the plot area inside the margins and the ranges it shows.
struct PlotLayout {
    int width = 800, height = 480;
    int left = 40, right = 20, top = 20, bottom = 30;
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

// One line of the plot; a point whose y is not finite breaks the line there.
struct PlotSeries {
    std::vector<double> x, y;
};

// Sets the layout's ranges from the points (x exactly, y with a twentieth to spare on each
// side; a range of one value is widened by 1 each way) and draws the grid, the axes and the
// series, each 3 pixels wide, in kSeriesColours order.
PlotImage drawPlot(const std::vector<PlotSeries>& series, PlotLayout& layout);

// Writes the picture as an 8-bit RGB PNG; false with the reason in `error`.
bool writePng(const PlotImage& image, const std::string& path, std::string& error);
