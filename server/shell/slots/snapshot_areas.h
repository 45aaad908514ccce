// The instrument snapshot areas of one user.
#pragma once

#include "wire/sections.h"

// Each user's latest body of each kind; kept in the user's slot. kInstrumentKinds names each
// kind's area.
struct SnapshotAreas {
    unsigned char navSnapshot[kNavBodySize] = {};
    unsigned char radioSnapshot[kRadioBodySize] = {};
    unsigned char elecSnapshot[kElecBodySize] = {};
    unsigned char gpsSnapshot[kGpsBodySize] = {};
};
