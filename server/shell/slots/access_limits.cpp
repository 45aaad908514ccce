// withinAccessLimits: the four tests in their defined order.
#include "shell/slots/access_limits.h"

namespace {

// 32-bit two's complement arithmetic without signed overflow.
std::int32_t wrap(std::uint32_t v) {
    return static_cast<std::int32_t>(v);
}

}  // namespace

bool withinAccessLimits(const AccessLimits& limits, std::int32_t bufferSize,
                        std::int32_t transferRate) {
    // Added as unsigned, so INT32_MAX + 1 wraps to INT32_MIN rather than being undefined.
    const std::int32_t announced = wrap(static_cast<std::uint32_t>(bufferSize) + 1u);
    const std::int32_t minBuffer = limits.minBufferKB.load();
    const std::int32_t maxBuffer = limits.maxBufferKB.load();
    const std::int32_t minRate = limits.minRate.load();
    const std::int32_t maxRate = limits.maxRate.load();
    // A limit of 0 is off. With a minimum of 8, bufferSize 8190 is announced as 8191 and fails
    // against 8192, while 8191 passes.
    if (minBuffer != 0 && wrap(static_cast<std::uint32_t>(minBuffer) * 1024u) > announced)
        return false;
    if (maxBuffer != 0 && wrap(static_cast<std::uint32_t>(maxBuffer) * 1024u) < announced)
        return false;
    // Rates are compared as they are, without the added 1; a rate equal to either limit passes.
    if (minRate != 0 && minRate > transferRate) return false;
    if (maxRate != 0 && maxRate < transferRate) return false;
    return true;
}
