// Round scales and the Graph's texts of times and values.
#include "graph/graph_scale.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/real_writer.h"

namespace {

// The round number (1, 2 or 5 times a power of ten) at or above v > 0.
double roundUp(double v) {
    // For 0.37 the power is 0.1, and the first multiple not below it is 0.5.
    const double power = std::pow(10.0, std::floor(std::log10(v)));
    // The tolerance keeps a value that rounding left a hair above a round number from going up to
    // the next one.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= v * (1 - 1e-12)) return m * power;
    return 10 * power;
}

// The next round number above a round one.
double nextRound(double step) {
    // The nudge matters when log10 of a power of ten falls just short: 1000 would then split as 10
    // times 100 and come back unchanged, stalling niceScale's loop.
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double m = step / power;
    return m < 1.5 ? 2 * power : m < 3.5 ? 5 * power : 10 * power;
}

}  // namespace

ValueScale niceScale(double min, double max) {
    // The range of a curve without finite samples arrives here as plus to minus infinity.
    if (!std::isfinite(min) || !std::isfinite(max) || min > max) return {0, 0.1};
    double lo = min, hi = max;
    if (lo == hi) {
        // Widened because roundUp takes the logarithm of the span, which must be above 0.
        const double d = lo == 0 ? 0.5 : std::fabs(lo) / 2;
        lo -= d;
        hi += d;
    }
    // Rounding low down can leave the top short, hence the loop. From 5 to 105 the step starts at
    // 10, but 0 to 100 misses 105, so 20 is taken.
    double step = roundUp((hi - lo) / kScaleSteps);
    for (int guard = 0; guard < 8; ++guard, step = nextRound(step)) {
        const double low = std::floor(lo / step) * step;
        if (low + kScaleSteps * step >= hi * (1 - 1e-12) - 1e-300) return {low, step};
    }
    return {std::floor(lo / step) * step, step};
}

double timeTickStep(double span, int widthPx, int minGapPx, GraphTimeBase base) {
    if (!(span > 0) || widthPx <= 0) return 1;
    // 600 s over 900 px with a 90 px gap needs at least 60 s.
    const double least = span * minGapPx / widthPx;  // the smallest step that keeps the gap
    if (base != GraphTimeBase::Line) {
        static const double kSteps[] = {0.01, 0.02, 0.05, 0.1,  0.2,   0.5,   1,     2,
                                        5,    10,   15,   30,   60,    120,   300,   600,
                                        900,  1800, 3600, 7200, 10800, 21600, 43200, 86400};
        for (double s : kSteps)
            if (s >= least) return s;
        // Past a day, steps are 1, 2 or 5 times a power of ten in whole days.
        return roundUp(least / 86400) * 86400;
    }
    return least <= 1 ? 1 : roundUp(least);
}

void timeText(double t, GraphTimeBase base, bool fine, char* out, std::size_t size) {
    if (base == GraphTimeBase::Line) {
        std::snprintf(out, size, "line %.0f", t);
        return;
    }
    if (base == GraphTimeBase::SystemTime || base == GraphTimeBase::ServerClock) {
        // Rounding before the split lets hundredths carry: 59.996 reads 00:01:00.00. Hours wrap at
        // 24.
        const long long cs = std::llround(t * 100);
        const long long s = cs / 100;
        if (fine)
            std::snprintf(out, size, "%02lld:%02lld:%02lld.%02lld", s / 3600 % 24, s / 60 % 60,
                          s % 60, cs % 100);
        else
            std::snprintf(out, size, "%02lld:%02lld:%02lld", s / 3600 % 24, s / 60 % 60, s % 60);
        return;
    }
    if (t < 60 || fine) {
        // Rounding to hundredths keeps a tick that summing left minutely off 0 from printing as an
        // exponent.
        if (t < 60)
            std::snprintf(out, size, fine ? "%.2f s" : "%g s",
                          fine ? t : std::round(t * 100) / 100);
        else
            std::snprintf(out, size, "%lld:%05.2f", static_cast<long long>(t) / 60,
                          std::fmod(t, 60.0));
        return;
    }
    // Minutes run on past an hour: 3725 s reads 62:05.
    const long long s = std::llround(t);
    std::snprintf(out, size, "%lld:%02lld", s / 60, s % 60);
}

void valueText(double v, const GraphField& field, char* out, std::size_t size) {
    if (!std::isfinite(v)) {
        std::snprintf(out, size, "-");
        return;
    }
    if (field.whole) {
        std::snprintf(out, size, "%.0f", v);
        return;
    }
    if (field.typed) {
        const int p = field.precision < 0 || field.precision > 15 ? 15 : field.precision;
        std::snprintf(out, size, field.scientific ? "%.*e" : "%.*f", p, v);
        return;
    }
    char text[kShortestRealRoom];
    const char* const end = writeShortestReal(text, v);
    std::size_t n = static_cast<std::size_t>(end - text);
    // A length equal to size is refused too, as the terminator needs a place.
    if (n >= size) n = 0;  // too long for `out`: no text
    std::memcpy(out, text, n);
    out[n] = '\0';
}
