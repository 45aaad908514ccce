// Zones read from an instructor's drawing (KML or GeoJSON) and made into a transition zone file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/slots/zone_shape.h"

namespace zones {

// What `make` is asked: heights for polygons that carry none, and the Douglas–Peucker tolerance.
struct MakeOptions {
    std::optional<double> floorFt;
    std::optional<double> ceilingFt;
    std::optional<double> simplifyMetres;
};

// One polygon of the drawing, before its zone is checked: its name, where it stands in its file
// ("line 12" in KML, "feature 3" in GeoJSON), its outer ring as drawn (closing position
// included) and the heights it carries, as texts.
struct DrawnPolygon {
    std::string name;
    std::string where;
    std::vector<ZoneVertex> ring;
    int holes = 0;
    std::optional<std::string> floor;
    std::optional<std::string> ceiling;
};

// What reading a drawing gave: its polygons, or the first fault (with its place) that stops it.
// `notes` tells what was read otherwise than drawn (holes, other geometries).
struct DrawingRead {
    std::vector<DrawnPolygon> polygons;
    std::vector<std::string> notes;
    std::string error;  // "" when read
    bool ok() const { return error.empty(); }
};

DrawingRead readKml(const std::string& path);
DrawingRead readGeoJson(const std::string& path);
// By the name's ending: .kml, or .geojson / .json; an error for any other.
DrawingRead readDrawing(const std::string& path);

// The zones made from a drawing, in its order, or the first fault that stops them.
struct ZonesMade {
    std::vector<ZoneShape> zones;
    std::vector<std::string> notes;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Checks each polygon (closed ring, heights with their unit, floor below ceiling, 3 to 64
// vertices after --simplify) and makes its zone; at most 128 zones.
ZonesMade makeZones(const DrawingRead& drawing, const MakeOptions& options);

// A height with its unit ("1000 ft", "300 m", "0ft"), in feet; nothing when it says no unit or
// is not a number.
std::optional<double> parseHeight(const std::string& text);

// A number written as the shortest text that reads back as the same double.
std::string shortest(double value);

}  // namespace zones
