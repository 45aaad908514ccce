// parseSlotCount: formatted integer input with C prefixes, without iostreams.
#include "shell/slot_count.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

// Reads the number in 64 bits first and clamps it afterwards, so an oversized count is limited
// instead of wrapped.
std::int32_t parseSlotCount(const std::string& text) {
    const char* p = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    char* end = nullptr;
    // strtoll leaves errno alone on success, so an older ERANGE would pass for overflow.
    errno = 0;
    const long long v = std::strtoll(p, &end, 0);
    if (end == p) return 0;
    long long count = v;
    if (errno == ERANGE || v > INT32_MAX) count = v < 0 ? INT32_MIN : INT32_MAX;
    if (count < INT32_MIN) count = INT32_MIN;
    return count < 0 ? 0 : static_cast<std::int32_t>(count);
}
