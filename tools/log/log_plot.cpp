// Drawing the plot into memory and writing it through libpng.
#include "log_plot.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// Draws series of points into an RGB buffer in memory and saves such a buffer as a PNG. drawPlot
// first finds the finite data's ranges and stores them in the layout, because the layout's px and
// py need them to map values to pixels. It then paints grid, axes and series in that order, later
// layers covering earlier ones, and all of them reach the buffer through put, which drops pixels
// outside the picture.
void put(PlotImage& im, int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= im.width || y >= im.height) return;
    std::uint8_t* p = &im.rgb[3 * (static_cast<std::size_t>(y) * im.width + x)];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// A line 3 pixels wide from (xa, ya) to (xb, yb), Bresenham's walk with a square brush.
void line(PlotImage& im, int xa, int ya, int xb, int yb, Rgb c) {
    // dy is kept negative, so err weighs both directions in one number. From (0,0) to (3,1) the
    // walk visits (0,0), (1,0), (2,1), (3,1).
    const int dx = std::abs(xb - xa), dy = -std::abs(yb - ya);
    const int sx = xa < xb ? 1 : -1, sy = ya < yb ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox) put(im, xa + ox, ya + oy, c);
        if (xa == xb && ya == yb) return;
        // Both tests use the e2 taken before err changes, so one pass can step in x and y
        // together.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            xa += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ya += sy;
        }
    }
}

void range(double& lo, double& hi, double spare) {
    // With no finite point lo is still +infinity and hi -infinity, so the comparison fails.
    if (!(lo <= hi)) {  // no point at all
        lo = 0;
        hi = 1;
    }
    // px and py divide by hi - lo, so it must not be zero: a constant 5 becomes 4 to 6.
    if (lo == hi) {
        lo -= 1;
        hi += 1;
        return;
    }
    const double d = (hi - lo) * spare;
    lo -= d;
    hi += d;
}

}  // namespace

PlotImage drawPlot(const std::vector<PlotSeries>& series, PlotLayout& L) {
    double xlo = std::numeric_limits<double>::infinity(), xhi = -xlo, ylo = xlo, yhi = -xlo;
    for (const PlotSeries& s : series) {
        for (std::size_t k = 0; k < s.x.size(); ++k) {
            if (!std::isfinite(s.x[k]) || !std::isfinite(s.y[k])) continue;
            xlo = std::min(xlo, s.x[k]);
            xhi = std::max(xhi, s.x[k]);
            ylo = std::min(ylo, s.y[k]);
            yhi = std::max(yhi, s.y[k]);
        }
    }
    range(xlo, xhi, 0);
    range(ylo, yhi, 0.05);
    L.x0 = xlo;
    L.x1 = xhi;
    L.y0 = ylo;
    L.y1 = yhi;
    PlotImage im;
    im.width = L.width;
    im.height = L.height;
    im.rgb.assign(static_cast<std::size_t>(L.width) * L.height * 3, 255);
    // Last pixels are inclusive: with the default layout ax1 is 800 - 20 - 1 = 779, exactly where
    // px puts x1.
    const int ax0 = L.left, ax1 = L.width - L.right - 1;
    const int ay0 = L.top, ay1 = L.height - L.bottom - 1;
    for (int k = 1; k < 10; ++k) {
        const int gx = ax0 + (ax1 - ax0) * k / 10, gy = ay0 + (ay1 - ay0) * k / 10;
        for (int y = ay0; y <= ay1; ++y) put(im, gx, y, kPlotGrid);
        for (int x = ax0; x <= ax1; ++x) put(im, x, gy, kPlotGrid);
    }
    for (int x = ax0; x <= ax1; ++x) {
        put(im, x, ay0, kPlotAxes);
        put(im, x, ay1, kPlotAxes);
    }
    for (int y = ay0; y <= ay1; ++y) {
        put(im, ax0, y, kPlotAxes);
        put(im, ax1, y, kPlotAxes);
    }
    for (std::size_t n = 0; n < series.size(); ++n) {
        const Rgb c = kSeriesColours[n % std::size(kSeriesColours)];
        const PlotSeries& s = series[n];
        bool drawing = false;
        int lx = 0, ly = 0;
        for (std::size_t k = 0; k < s.x.size(); ++k) {
            if (!std::isfinite(s.x[k]) || !std::isfinite(s.y[k])) {
                drawing = false;
                continue;
            }
            const int x = L.px(s.x[k]), y = L.py(s.y[k]);
            // The first point after a gap is drawn as a line to itself, a 3 by 3 dot, so a lone
            // sample still shows.
            if (drawing)
                line(im, lx, ly, x, y, c);
            else
                line(im, x, y, x, y, c);
            lx = x;
            ly = y;
            drawing = true;
        }
    }
    return im;
}

bool writePng(const PlotImage& image, const std::string& path, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // The zero stride tells libpng that the rows are tightly packed, as PlotImage keeps them.
    if (png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) == 0) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
