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

    // Whether it can be drawn: 3 vertices or more, each a latitude within +-90 and a longitude
    // within +-360 degrees (a zone file's layout check does not look at the numbers).
    bool drawable() const {
        if (vertices.size() < 3) return false;
        for (const ZoneVertex& v : vertices)
            if (!(v.lat >= -90 && v.lat <= 90 && v.lon >= -360 && v.lon <= 360)) return false;
        return true;
    }
};
