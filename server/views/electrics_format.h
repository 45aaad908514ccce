// The Electrics view's texts: every field of an "elec" snapshot body formatted.
#pragma once

#include "views/view_texts.h"

// The texts for a 216-byte "elec" body (read little-endian), in the order of the body's fields.
// Volts and amperes are shown as they arrive; a circuit shows "ON" only for exactly 1.
ViewTexts formatElectrics(const unsigned char* body);
