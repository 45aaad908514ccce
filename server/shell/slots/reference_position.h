// The reference point against which Oriented Position is turned into local coordinates.
#pragma once

struct ReferencePosition {
    double latitude = 0;   // degrees
    double longitude = 0;  // degrees
    double altitude = 0;   // in the unit of the altitude the client reports
    double heading = 0;    // degrees
};
