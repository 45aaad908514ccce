// The Radio view's texts: the fields of a "radi" snapshot body converted and formatted.
#pragma once

#include <cstdint>

#include "views/view_texts.h"

// A NAV receiver's code flags as its type text: "ILS " (bit 7) or "VOR ", then "TACAN " (bit 1)
// or else "DME " (bit 0).
const char* navTypeText(std::int32_t flags);

// The texts for a 304-byte "radi" body (read little-endian), in the order the view sets them.
// Controls that keep their text on this refresh get no entry: a NAV identifier while its first
// byte or the receiver's signal is 0, a NAV receiver's needle and magnetic variation while its
// signal is 0, and the ADF block while the ADF signal is 0.
ViewTexts formatRadio(const unsigned char* body);
