// Drawing the plot with cairo and writing it through libpng.
#include "log_plot.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

namespace {

// Draws the series of a log as a line plot into RGB pixels, which writePng stores as a PNG file.
// drawPlot first puts the range of the finite points and the height of the legend into the
// caller's layout, because the drawing after that is placed by it. It then paints grid, frame,
// texts and legend, and the series last, clipped to the plot area. axisValues picks round values
// for the grid and axisText writes them.
constexpr double kFontSize = 12;
constexpr int kLegendRow = 18;

// Lets unique_ptr release both kinds of cairo object, also when drawPlot leaves by an exception.
struct CairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

void colour(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

// Widens the range by `spare` of its length at each end: 0 to 100 with 0.05 becomes -5 to 105. A
// single value v becomes v - 1 to v + 1, so the range is never left empty by equal ends.
void range(double& lo, double& hi, double spare) {
    // With no finite point lo is still +infinity and hi -infinity.
    if (!(lo <= hi)) {  // no point at all
        lo = 0;
        hi = 1;
    }
    if (lo == hi) {
        lo -= 1;
        hi += 1;
        return;
    }
    const double d = (hi - lo) * spare;
    lo -= d;
    hi += d;
}

double textWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // The advance, not the inked width, so that spaces at the ends count.
    return e.x_advance;
}

// Text with its left end (align 0), middle (0.5) or right end (1) at x, its middle at y.
void text(cairo_t* cr, const std::string& t, double x, double y, double align) {
    cairo_font_extents_t f;
    cairo_font_extents(cr, &f);
    // cairo places text by its baseline. With an ascent of 11 and a descent of 3 that lies 4 below
    // y, and the text reaches from y - 7 to y + 7.
    cairo_move_to(cr, x - align * textWidth(cr, t), y + (f.ascent - f.descent) / 2);
    cairo_show_text(cr, t.c_str());
}

// The rows of legend entries that fit in `width`: each entry a swatch of 20 pixels, a gap of 6,
// the label and a gap of 16 before the next.
std::vector<std::vector<std::size_t>> legendRows(cairo_t* cr, const PlotData& d, double width) {
    std::vector<std::vector<std::size_t>> rows;
    double used = 0;
    for (std::size_t s = 0; s < d.series.size(); ++s) {
        const double w = 26 + textWidth(cr, d.series[s].label) + 16;
        // With labels of 80 pixels an entry takes 122, so a width of 300 holds two and the third
        // starts a row. An entry wider than the whole width gets a row to itself.
        if (rows.empty() || (used + w > width && !rows.back().empty())) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(s);
        used += w;
    }
    return rows;
}

// One series through the first, lowest, highest and last point of each pixel column it crosses
// in a row, at the pixels' centres.
void drawSeries(cairo_t* cr, const PlotLayout& L, const std::vector<double>& xs,
                const std::vector<double>& ys) {
    bool open = false;  // a run of points of one column is being gathered
    int column = 0;
    double first = 0, low = 0, high = 0, last = 0;
    bool drawing = false;  // the path goes on from the last run
    int runs = 0;          // in the path
    // Ends the gathered run. Points at 10, 40, 5, 20 in one column are drawn 10, 5, 40, 20, so a
    // spike survives however many points share the column.
    auto flush = [&] {
        if (!open) return;
        const double x = column + 0.5;
        if (!drawing) cairo_move_to(cr, x, first);
        cairo_line_to(cr, x, first);
        cairo_line_to(cr, x, low);
        cairo_line_to(cr, x, high);
        cairo_line_to(cr, x, last);
        drawing = true;
        open = false;
        // Stroked in short paths: a path's cost grows faster than its length when it crosses
        // itself (a log whose x goes back and forth), a short one's does not.
        if (++runs == 256) {
            cairo_stroke(cr);
            // cairo_stroke drops the path and its current point; the next path has to start where
            // this one ended, or the line would show a gap.
            cairo_move_to(cr, x, last);
            runs = 0;
        }
    };
    for (std::size_t k = 0; k < xs.size() && k < ys.size(); ++k) {
        if (!std::isfinite(xs[k]) || !std::isfinite(ys[k])) {
            flush();
            // The next run starts with a move, so a missing value breaks the line instead of being
            // bridged.
            drawing = false;
            continue;
        }
        const int x = L.px(xs[k]);
        const double y = L.py(ys[k]) + 0.5;
        // Any change of column ends the run, to the left as well, so the points stay in the log's
        // order.
        if (open && x != column) flush();
        if (!open) {
            open = true;
            column = x;
            first = low = high = y;
        }
        low = std::min(low, y);
        high = std::max(high, y);
        last = y;
    }
    flush();
    cairo_stroke(cr);
}

}  // namespace

std::vector<double> axisValues(double lo, double hi, bool time, int most) {
    std::vector<double> out;
    // Written so that a NaN bound gives no values either.
    if (!(hi > lo) || most < 1) return out;
    // The smallest step that cuts the range into at most `most` parts. For 0 to 100 and 8 it is
    // 12.5, which is rounded up to 20 and gives 0, 20, ... 100.
    const double rough = (hi - lo) / most;
    double step = 0;
    if (time && rough >= 1) {
        static const double kSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                        600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
        for (const double s : kSteps) {
            step = s;
            if (s >= rough) break;
        }
        // Longer than the table goes: whole days, so a rough step of 200000 s becomes 3 days.
        if (step < rough) step = std::ceil(rough / 86400) * 86400;
    } else {
        const double power = std::pow(10, std::floor(std::log10(rough)));
        for (const double m : {1.0, 2.0, 5.0, 10.0}) {
            step = m * power;
            if (step >= rough) break;
        }
    }
    // Each value is n times the step, not a running sum, so rounding errors do not pile up.
    for (double n = std::ceil(lo / step); n * step <= hi; ++n) {
        const double v = n * step;
        // Also turns a negative zero, as from ceil(-0.4), into 0, which would otherwise be written
        // "-0".
        out.push_back(std::abs(v) < step * 1e-9 ? 0 : v);
    }
    return out;
}

std::string axisText(double v, double step, bool time) {
    char t[64];
    if (time) {
        const int decimals = step >= 1 ? 0 : step >= 0.1 ? 1 : 2;
        const double scale = std::pow(10, decimals);
        // Rounded before it is split, so that 59.96 with one decimal gives 00:01:00.0 and not 60
        // seconds.
        const long long units = std::llround(v * scale);
        const long long whole = units / static_cast<long long>(scale);
        // Brought into one day, also from below zero: -60 becomes 86340, written 23:59:00.
        const long long day = ((whole % 86400) + 86400) % 86400;
        int n =
            std::snprintf(t, sizeof t, "%02lld:%02lld:%02lld", day / 3600, day / 60 % 60, day % 60);
        if (decimals > 0)
            std::snprintf(t + n, sizeof t - n, ".%0*lld", decimals,
                          std::llabs(units % static_cast<long long>(scale)));
        return t;
    }
    const double a = std::max(std::abs(v), step);
    if (a >= 1e7 || step < 1e-5) {
        std::snprintf(t, sizeof t, "%.3g", v);
    } else {
        // A step of 0.05 gives 2 decimals, one of 20 none. The 1e-9 is for a step that came out a
        // hair under 0.1 as the difference of two values, which would get a decimal too many.
        const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
        std::snprintf(t, sizeof t, "%.*f", decimals, v);
    }
    return t;
}

PlotImage drawPlot(const PlotData& d, PlotLayout& L) {
    double xlo = std::numeric_limits<double>::infinity(), xhi = -xlo, ylo = xlo, yhi = -xlo;
    for (const PlotSeries& s : d.series) {
        for (std::size_t k = 0; k < d.x.size() && k < s.y.size(); ++k) {
            // The same points that drawSeries leaves out, so that they do not stretch the axes.
            if (!std::isfinite(d.x[k]) || !std::isfinite(s.y[k])) continue;
            xlo = std::min(xlo, d.x[k]);
            xhi = std::max(xhi, d.x[k]);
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

    std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, L.width, L.height));
    // cairo reports failure by an object in an error state, not by a null pointer, so the status
    // has to be asked.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();
    std::unique_ptr<cairo_t, CairoDeleter> context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) throw std::bad_alloc();
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);

    // Needs the font set above, since the labels are measured with it. Three rows make the top
    // margin 12 + 54 = 66.
    const auto legend = legendRows(cr, d, L.width - L.left - L.right);
    L.top = 12 + kLegendRow * static_cast<int>(legend.size());
    const int ax0 = L.left, ax1 = L.width - L.right - 1;
    const int ay0 = L.top, ay1 = L.height - L.bottom - 1;

    colour(cr, kPlotBackground);
    cairo_paint(cr);
    // Lines of one pixel on pixel centres, the series' edges sharp: the pixels keep their colours.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);

    const auto xs = axisValues(L.x0, L.x1, d.timeAxis, 8);
    const auto ys = axisValues(L.y0, L.y1, false, 8);
    // With a single value on the axis there is no distance to take, so the whole range stands in
    // for the step.
    const double xStep = xs.size() > 1 ? xs[1] - xs[0] : L.x1 - L.x0;
    const double yStep = ys.size() > 1 ? ys[1] - ys[0] : L.y1 - L.y0;
    colour(cr, kPlotGrid);
    for (const double v : xs) {
        cairo_move_to(cr, L.px(v) + 0.5, ay0);
        cairo_line_to(cr, L.px(v) + 0.5, ay1 + 1);
    }
    for (const double v : ys) {
        cairo_move_to(cr, ax0, L.py(v) + 0.5);
        cairo_line_to(cr, ax1 + 1, L.py(v) + 0.5);
    }
    cairo_stroke(cr);
    colour(cr, kPlotAxes);
    cairo_rectangle(cr, ax0 + 0.5, ay0 + 0.5, ax1 - ax0, ay1 - ay0);
    for (const double v : xs) {  // ticks of 4 pixels outside the frame
        cairo_move_to(cr, L.px(v) + 0.5, ay1 + 1);
        cairo_line_to(cr, L.px(v) + 0.5, ay1 + 5);
    }
    for (const double v : ys) {
        cairo_move_to(cr, ax0 - 4, L.py(v) + 0.5);
        cairo_line_to(cr, ax0, L.py(v) + 0.5);
    }
    cairo_stroke(cr);

    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (const double v : xs) text(cr, axisText(v, xStep, d.timeAxis), L.px(v), ay1 + 14, 0.5);
    for (const double v : ys) text(cr, axisText(v, yStep, false), ax0 - 7, L.py(v), 1);
    text(cr, d.xTitle, (ax0 + ax1) / 2.0, L.height - 12, 0.5);
    if (!d.yTitle.empty()) {
        cairo_save(cr);
        // Moved first, then turned, so that the title turns about its own middle; the save and
        // restore keep this from the drawing that follows.
        cairo_translate(cr, 14, (ay0 + ay1) / 2.0);
        cairo_rotate(cr, -M_PI / 2);
        text(cr, d.yTitle, 0, 0, 0.5);
        cairo_restore(cr);
    }

    // The legend above the plot area: a swatch of the series' colour, then its name and unit.
    cairo_set_line_width(cr, 3);
    for (std::size_t row = 0; row < legend.size(); ++row) {
        double x = ax0;
        const double y = 6 + kLegendRow * (row + 0.5);
        for (const std::size_t s : legend[row]) {
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            // The colours start again when there are more series than colours.
            colour(cr, kSeriesColours[s % std::size(kSeriesColours)]);
            cairo_move_to(cr, x, std::floor(y) + 0.5);
            cairo_line_to(cr, x + 20, std::floor(y) + 0.5);
            cairo_stroke(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            colour(cr, kPlotAxes);
            text(cr, d.series[s].label, x + 26, y, 0);
            x += 26 + textWidth(cr, d.series[s].label) + 16;
        }
    }

    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_rectangle(cr, ax0, ay0, ax1 - ax0 + 1, ay1 - ay0 + 1);
    // Keeps the wide strokes inside the frame. The clip is not lifted, so anything to be drawn
    // outside must come before it.
    cairo_clip(cr);
    for (std::size_t n = 0; n < d.series.size(); ++n) {
        colour(cr, kSeriesColours[n % std::size(kSeriesColours)]);
        drawSeries(cr, L, d.x, d.series[n].y);
    }
    // cairo asks for this before the pixels are read directly.
    cairo_surface_flush(surface.get());

    PlotImage im;
    im.width = L.width;
    im.height = L.height;
    im.rgb.resize(static_cast<std::size_t>(L.width) * L.height * 3);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Rows may be padded, so they are stepped by the stride and not by the width.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < L.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        std::uint8_t* out = &im.rgb[3 * static_cast<std::size_t>(y) * L.width];
        for (int x = 0; x < L.width; ++x) {
            // An RGB24 pixel is one 32-bit number with red in bits 16 to 23, so the shifts work in
            // either byte order.
            out[3 * x] = static_cast<std::uint8_t>(row[x] >> 16);
            out[3 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
            out[3 * x + 2] = static_cast<std::uint8_t>(row[x]);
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
    // The row stride of 0 tells libpng that the rows lie close together, as drawPlot packs them;
    // the result is 0 on failure.
    if (png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) == 0) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
