// The UTC clock natively: CLOCK_REALTIME.
#include "platform/utc_clock.h"

#include <time.h>

std::int64_t utc::nowMs() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
