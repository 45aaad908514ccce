// The one reading of a real number from text: std::from_chars, which the flight log's readers use
// as it is, and the C library's strtod reading built on it for the limits and the edits.
#pragma once

#include <cstddef>
#include <string_view>

// True when the whole of `text` is one real as std::from_chars reads it in its general form: an
// optional '-', digits with an optional point and exponent, or "inf", "infinity", "nan",
// "nan(...)" in any case; no blanks, no '+', no hexadecimal. A value beyond the range of a double,
// or one that would round to zero, is refused. `v` is set only when true.
bool readReal(std::string_view text, double& v);

// strtod's reading of the start of a NUL-terminated text, in the "C" locale: leading white
// space, an optional sign, then decimal digits with an optional point and exponent, "0x" and
// hexadecimal digits with an optional point and binary exponent, or infinity and NaN as above.
// Returns the count of characters read, 0 (and `v` 0) when the text does not start with a number.
// A value beyond the range reads as an infinity of its sign, one too small as a zero of its sign.
std::size_t readRealPrefix(const char* text, double& v);
