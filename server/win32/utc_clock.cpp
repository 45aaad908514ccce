// The UTC clock on Windows: the system time as a FILETIME (100 ns since 1601, UTC).
#include "platform/utc_clock.h"

#include "dialog/win32/windows_headers.h"

std::int64_t utc::nowMs() {
    FILETIME f;
    GetSystemTimeAsFileTime(&f);
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    constexpr std::uint64_t kTicksFrom1601To1970 = 116444736000000000ull;
    return static_cast<std::int64_t>((ticks - kTicksFrom1601To1970) / 10000);
}
