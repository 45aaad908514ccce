// Opaque window handle used by the portable core; the Win32 adapter stores an HWND in it.
#pragma once

#include <cstdint>

using WindowHandle = std::uintptr_t;  // 0 means "no window"
