// The UTC clock seam: the system's wall clock in UTC, to the millisecond, for the times the
// server writes into its files.
#pragma once

#include <cstdint>

namespace utc {

// Milliseconds since 1970-01-01 00:00:00 UTC, as the system's clock says now.
std::int64_t nowMs();

}  // namespace utc
