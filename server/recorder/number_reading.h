// How the recorder's windows read the numbers typed into their edits.
#pragma once

#include <cstdint>
#include <string>

// At most the first 31 characters: leading blanks skipped, an optional sign and the digits that
// follow, up to the first other character; 0 when there are no digits. Kept within 32 bits.
std::int32_t readWholeNumber(const std::string& text);

// At most the first 63 characters: leading blanks skipped, an optional sign, digits with an
// optional decimal point and exponent, up to the first other character; 0.0 when the text does
// not start with a number.
double readDecimalNumber(const std::string& text);
