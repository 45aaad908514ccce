// The one way a real number is written as text: printf's fixed ("%.*f") and scientific ("%.*e")
// forms at a precision, and the shortest text that reads back as the same double, as
// std::to_chars writes it. The displays' printf patterns ("%8.2f" and the like) go through the
// same snprintf; nothing else turns a double into text.
#pragma once

#include <cstddef>

enum class RealNotation { Fixed, Scientific };

// The room a real written at a precision of at most 15 may take: 309 digits before the point,
// 15 after it, sign and point.
constexpr std::size_t kRealTextRoom = 400;
// The room of the shortest text: "-2.2250738585072014e-308".
constexpr std::size_t kShortestRealRoom = 24;

// Writes `v` at `out` as printf's "%.*f" (Fixed) or "%.*e" (Scientific) with `precision`, 0 to
// 15, and returns the end (no NUL is written); infinities and NaN as "inf", "-inf", "nan" and
// "-nan". The reals from 2^-8 to below 2^53, and zero, get their digits from integer arithmetic
// on the double's exact value (the flight log's hot path), the others from snprintf; both round
// the exact value, ties to even. `out` has room for kRealTextRoom bytes.
char* writeReal(char* out, double v, RealNotation notation, int precision);

// Writes the shortest text that reads back as `v` (readReal), as std::to_chars(out, end, v)
// does: the fewest digits that read back, the closest to `v` of those; fixed when that is not
// longer than scientific, which has at least two exponent digits; a whole number in fixed
// notation with its exact digits. Returns the end (no NUL is written); `out` has room for
// kShortestRealRoom bytes.
char* writeShortestReal(char* out, double v);
