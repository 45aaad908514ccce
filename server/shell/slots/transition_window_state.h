// What the Transition window keeps across its openings: the zone file chosen and the zone shown.
#pragma once

#include <cstdint>

// Room for the chosen file's path, its terminating NUL included.
constexpr int kZonePathSize = 128;

// Process-wide state of the Transition window (one at a time): the chosen file and its zone
// count, kept from one Open to the next; the zone page shown; the slot the window acts on.
// GUI thread only.
struct TransitionWindowState {
    char path[kZonePathSize] = {};
    std::int32_t fileZoneCount = 0;
    std::int32_t shownZone = 0;
    int slot = -1;
};
