// The Graph's scales: each value's range cut into ten round steps, the time axis's ticks and the
// texts of times and values.
#pragma once

#include <cstddef>

#include "graph/graph_log.h"

constexpr int kScaleSteps = 10;  // grid lines at tenths

// A value axis: low + k * step for k = 0 to kScaleSteps, step a 1, 2 or 5 times a power of ten.
struct ValueScale {
    double low = 0;
    double step = 0.1;
    double high() const { return low + kScaleSteps * step; }
};

// The scale with the smallest round step that holds min to max, low a multiple of the step. One
// value (min == max) gets a step of a tenth of its size (0.1 for 0); no value (NaN) 0 to 1.
ValueScale niceScale(double min, double max);

// The time axis's tick step for a span shown over widthPx: round seconds, minutes or hours (for
// the line numbers, 1, 2 or 5 times a power of ten), at least minGapPx apart.
double timeTickStep(double span, int widthPx, int minGapPx, GraphTimeBase base);

// A time as the axis and the reading show it: System Time as hh:mm:ss (with hundredths when
// `fine`), a time from the start as m:ss or s.ss s, a line as "line N".
void timeText(double t, GraphTimeBase base, bool fine, char* out, std::size_t size);

// A value as the log writes it: the column's notation and precision, or the shortest form of the
// number when the log has no column file.
void valueText(double v, const GraphField& field, char* out, std::size_t size);
