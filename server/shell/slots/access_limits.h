// The operator's access limits on the buffer size and transfer rate that a client announces.
#pragma once

#include <atomic>
#include <cstdint>

// All 0 (no limit) at start; written by the Server Option dialog, read by admission.
struct AccessLimits {
    std::atomic<std::int32_t> maxRate{0};      // bytes per second
    std::atomic<std::int32_t> maxBufferKB{0};  // KB of 1024 bytes
    std::atomic<std::int32_t> minRate{0};
    std::atomic<std::int32_t> minBufferKB{0};
};

// True when an announced buffer (bytes) and rate (B/s) pass every limit. The buffer is compared as
// bufferSize + 1 bytes; all arithmetic wraps like 32-bit signed integers.
bool withinAccessLimits(const AccessLimits& limits, std::int32_t bufferSize,
                        std::int32_t transferRate);
