// Reading the slot count from Vslot.dat.
#pragma once

#include <cstdint>
#include <string>

// Parses one integer the way formatted stream input does: leading white space skipped, optional
// sign, "0x" hexadecimal and "0" octal prefixes. No number gives 0; a value beyond 32 bits gives
// the nearest 32-bit limit; a negative count gives 0.
std::int32_t parseSlotCount(const std::string& text);
