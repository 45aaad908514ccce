// The operating system's cryptographic random generator.
#pragma once

#include <cstddef>

// Fills the buffer with unpredictable bytes; false when the generator failed.
bool secureRandom(void* buffer, std::size_t length);
