// One transition zone's geometry as the zone file gives it: a polygon of latitudes and longitudes
// between a floor and a ceiling in feet.
#pragma once

#include <vector>

struct ZoneVertex {
    double lat = 0;  // degrees
    double lon = 0;  // degrees
};

struct ZoneShape {
    double floorFt = 0;
    double ceilingFt = 0;
    std::vector<ZoneVertex> vertices;  // in order around the zone; the last joins the first
};
