// The GPS view's texts: every field of a "gpsd" snapshot body converted and formatted.
#pragma once

#include <cstdint>

#include "views/view_texts.h"

// The simulator's fixed-point positions in degrees (north and east positive): the latitude in
// 2^32 parts of 8.998425275576774e-6 degrees, the longitude in 2^64 parts of a turn.
double latitudeDegrees(std::int64_t v);
double longitudeDegrees(std::int64_t v);

// The texts for a 184-byte "gpsd" body (read little-endian), in the order the view sets them.
// The waypoint group shows only while the waypoint word (68) is not 0, the flight-plan group
// only while the plan word (64) is 1; otherwise each of their controls gets a single blank.
ViewTexts formatGps(const unsigned char* body);
