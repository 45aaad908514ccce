// From a drawing's polygons to zones, and from zones to the bytes of a zone file.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "simplify.h"
#include "transition/zone_layout.h"
#include "zone_source.h"

namespace zones {

namespace {

// The foot is exactly 0.3048 m, so 300 m becomes about 984.25 ft.
constexpr double kFeetPerMetre = 1 / 0.3048;

// Only `text` is lowered, so `end` must be given in lower case. "Alps.KML" then matches ".kml".
bool endsWith(const std::string& text, const char* end) {
    const std::size_t n = std::strlen(end);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != end[i])
            return false;
    return true;
}

std::string label(const DrawnPolygon& p, std::size_t number) {
    return p.where + ": zone " + std::to_string(number) + " \"" + p.name + "\"";
}

// A height of the polygon or, when it carries none, of the options; an error text otherwise.
std::string height(const DrawnPolygon& p, std::size_t number, const char* what,
                   const std::optional<std::string>& own, const std::optional<double>& given,
                   double& feet) {
    // The polygon's own height wins over the option. When it cannot be read it is an error, and
    // the option does not stand in for it. `feet` is set only when "" is returned.
    if (own) {
        const std::optional<double> h = parseHeight(*own);
        if (!h)
            return label(p, number) + ": " + what + " \"" + *own +
                   "\" is not a height in feet or metres (write it as 1000 ft or 300 m)";
        feet = *h;
        return "";
    }
    if (given) {
        feet = *given;
        return "";
    }
    return label(p, number) + " has no " + what + ": give it a " + what +
           " (1000 ft, 300 m) or --" + what;
}

}  // namespace

// Returns feet, or nullopt when the number or the unit is missing or unknown. "1000" alone is
// refused, since nothing says whether feet or metres are meant.
std::optional<double> parseHeight(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ') ++p;
    double value = 0;
    // from_chars takes a point as the decimal mark in every locale, and accepts a minus sign but
    // no plus. For "300 m" it stops after 300 and leaves " m" as the unit.
    const auto [end, ec] = std::from_chars(p, text.c_str() + text.size(), value);
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    std::string unit(end);
    while (!unit.empty() && unit.front() == ' ') unit.erase(0, 1);
    while (!unit.empty() && unit.back() == ' ') unit.pop_back();
    for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (unit == "ft" || unit == "feet" || unit == "foot") return value;
    if (unit == "m" || unit == "metres" || unit == "meters" || unit == "metre" || unit == "meter")
        return value * kFeetPerMetre;
    return std::nullopt;
}

// Gives the fewest digits that read back as the same double, which lets an exported number return
// unchanged: 0.1 is "0.1". The shorter notation is chosen, so 100000 comes out as "1e+05". The
// longest double needs 24 characters and fits the buffer.
std::string shortest(double value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("nan");
}

DrawingRead readDrawing(const std::string& path) {
    // Opened once just to learn whether it can be, so that a missing file is reported with the
    // system's reason and not as a parser error.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
    } else {
        DrawingRead r;
        r.error = std::string("cannot be read: ") + std::strerror(errno);
        return r;
    }
    if (endsWith(path, ".kml")) return readKml(path);
    if (endsWith(path, ".geojson") || endsWith(path, ".json")) return readGeoJson(path);
    DrawingRead r;
    r.error = "is not a drawing kes-zones reads (its name ends in .kml or .geojson)";
    return r;
}

// Works through the polygons in order and stops at the first error. Zones made before it stay in
// `made`, so callers must check ok() first. Notes gathered up to that point are kept for printing.
ZonesMade makeZones(const DrawingRead& drawing, const MakeOptions& options) {
    using namespace zoneLayout;
    ZonesMade made;
    made.notes = drawing.notes;
    // A drawing with only points or lines arrives here without an error of its own and is refused.
    if (drawing.polygons.empty()) {
        made.error = "holds no polygon";
        return made;
    }
    if (drawing.polygons.size() > static_cast<std::size_t>(kMaxFileZones)) {
        made.error = "holds " + std::to_string(drawing.polygons.size()) +
                     " polygons: a zone file holds at most " + std::to_string(kMaxFileZones);
        return made;
    }
    for (std::size_t i = 0; i < drawing.polygons.size(); ++i) {
        const DrawnPolygon& p = drawing.polygons[i];
        const std::size_t number = i + 1;
        if (p.holes > 0)
            made.notes.push_back(label(p, number) + ": " + std::to_string(p.holes) +
                                 (p.holes == 1 ? " hole" : " holes") +
                                 " ignored (a zone is its outer ring)");
        const std::vector<ZoneVertex>& ring = p.ring;
        // The size is tested first because front() and back() need an element, and a single
        // position would count as closed. The ends are compared exactly, with no tolerance.
        if (ring.size() < 2 || ring.front().lat != ring.back().lat ||
            ring.front().lon != ring.back().lon) {
            made.error = label(p, number) +
                         ": its outer ring is not closed (the last position must repeat the first)";
            return made;
        }
        for (const ZoneVertex& v : ring)
            if (!(std::fabs(v.lat) <= 90 && std::fabs(v.lon) <= 180)) {
                made.error = label(p, number) + ": position " + shortest(v.lon) + "," +
                             shortest(v.lat) + " is not a longitude and latitude in degrees";
                return made;
            }
        ZoneShape zone;
        // The closing position is dropped, as a zone closes itself: a square drawn with 5
        // positions has 4 vertices.
        zone.vertices.assign(ring.begin(), ring.end() - 1);
        const std::size_t drawn = zone.vertices.size();
        // A ring already below the minimum is not thinned, so the error below gives the number of
        // vertices as drawn.
        if (options.simplifyMetres && drawn >= static_cast<std::size_t>(kMinVertices)) {
            zone.vertices = simplifyRing(zone.vertices, *options.simplifyMetres);
            if (zone.vertices.size() != drawn)
                made.notes.push_back(label(p, number) + ": simplified from " +
                                     std::to_string(drawn) + " to " +
                                     std::to_string(zone.vertices.size()) + " vertices");
        }
        // Counted after thinning, so a ring over the limit passes when --simplify brings it down
        // far enough, and one thinned below the minimum is refused.
        const std::size_t v = zone.vertices.size();
        if (v < static_cast<std::size_t>(kMinVertices) ||
            v > static_cast<std::size_t>(kMaxVertices)) {
            made.error = label(p, number) + " has " + std::to_string(v) + " vertices";
            if (v != drawn)
                made.error += " after --simplify (drawn with " + std::to_string(drawn) + ")";
            // The limits are written out in this text, so it has to follow any change of
            // kMinVertices or kMaxVertices.
            made.error += ": a zone has 3 to 64";
            if (v > static_cast<std::size_t>(kMaxVertices))
                made.error += options.simplifyMetres ? " (a larger --simplify thins more)"
                                                     : " (--simplify METRES thins it)";
            return made;
        }
        std::string e = height(p, number, "floor", p.floor, options.floorFt, zone.floorFt);
        if (e.empty())
            e = height(p, number, "ceiling", p.ceiling, options.ceilingFt, zone.ceilingFt);
        // Compared once both are in feet, so a floor of 300 m and a ceiling of 1000 ft are in
        // order: about 984.25 is below 1000. Equal heights are refused.
        if (e.empty() && !(zone.floorFt < zone.ceilingFt))
            e = label(p, number) + ": its floor (" + shortest(zone.floorFt) +
                " ft) is not below its ceiling (" + shortest(zone.ceilingFt) + " ft)";
        if (!e.empty()) {
            made.error = e;
            return made;
        }
        // Moved in only after every check, so `made.zones` holds no half-filled zone.
        made.zones.push_back(std::move(zone));
    }
    return made;
}

}  // namespace zones
