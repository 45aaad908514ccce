// Reading a GeoJSON drawing with jansson: each Polygon and MultiPolygon feature (of a
// FeatureCollection, or a lone Feature), its outer ring, and its name, floor and ceiling
// properties.
#include <jansson.h>

#include <cmath>
#include <cstdio>

#include "zone_source.h"

namespace zones {

namespace {

// Owns the root value, so the whole tree is released on every return from readGeoJson. What
// json_object_get and json_array_get hand out is borrowed from that tree and must not be released
// or kept past it. A second copy of this holder would release the same reference twice. A failed
// load leaves null here, which json_decref accepts.
struct JsonRef {
    json_t* json;
    ~JsonRef() { json_decref(json); }
};

// Three outcomes: a text, nullopt with `error` untouched for a property that is absent or null,
// and nullopt with `error` set for a value of another type. The caller must look at `error` to
// tell the last two apart.
std::optional<std::string> textProperty(const json_t* properties, const char* key,
                                        std::string& error) {
    const json_t* value = json_is_object(properties) ? json_object_get(properties, key) : nullptr;
    if (value == nullptr || json_is_null(value)) return std::nullopt;
    if (json_is_string(value)) return std::string(json_string_value(value));
    if (json_is_number(value)) {
        // A bare number says no unit; shown as written so that the message names it.
        char buffer[64];
        // A number 1000 becomes "1000", which parseHeight later refuses for want of a unit, and
        // the message can then quote it.
        std::snprintf(buffer, sizeof buffer, "%.17g", json_number_value(value));
        return std::string(buffer);
    }
    error = std::string(key) + " is neither a text nor a number";
    return std::nullopt;
}

// The positions of one ring: [longitude, latitude(, altitude)] each.
std::string readRing(const json_t* ring, std::vector<ZoneVertex>& out) {
    if (!json_is_array(ring)) return "a ring is not an array of positions";
    std::size_t i;
    const json_t* position;
    json_array_foreach(ring, i, position) {
        // The size is tested first, then both numbers. An altitude or further members are accepted
        // and dropped.
        if (!json_is_array(position) || json_array_size(position) < 2 ||
            !json_is_number(json_array_get(position, 0)) ||
            !json_is_number(json_array_get(position, 1)))
            return "position " + std::to_string(i + 1) + " of a ring is not [longitude, latitude]";
        // The order is swapped here: GeoJSON puts longitude first and ZoneVertex takes latitude
        // first, so [8.5, 47.4] is stored as {47.4, 8.5}.
        out.push_back({json_number_value(json_array_get(position, 1)),
                       json_number_value(json_array_get(position, 0))});
    }
    return "";
}

// One polygon's rings: the outer one, then holes.
std::string readPolygon(const json_t* rings, DrawnPolygon p, DrawingRead& out) {
    // `p` comes by value, so each part of a MultiPolygon starts from the caller's copy with an
    // empty ring. The polygon reaches `out` only when its outer ring has been read whole. An empty
    // result means success.
    if (!json_is_array(rings) || json_array_size(rings) == 0)
        return "its polygon has no outer ring";
    const std::string e = readRing(json_array_get(rings, 0), p.ring);
    if (!e.empty()) return e;
    // Holes are counted but their positions are not read: three rings give 2 holes, which
    // makeZones reports as ignored. The empty array was refused above, so the count cannot go
    // below 0.
    p.holes = static_cast<int>(json_array_size(rings)) - 1;
    out.polygons.push_back(std::move(p));
    return "";
}

void readFeature(const json_t* feature, std::size_t number, DrawingRead& out) {
    const std::string where = "feature " + std::to_string(number);
    const json_t* geometry = json_object_get(feature, "geometry");
    const json_t* properties = json_object_get(feature, "properties");
    std::string name;
    const json_t* nameValue =
        json_is_object(properties) ? json_object_get(properties, "name") : nullptr;
    if (json_is_string(nameValue)) name = json_string_value(nameValue);
    // Numbered by the polygons read so far, not by the feature: an unnamed feature after two
    // polygons is "zone 3".
    if (name.empty()) name = "zone " + std::to_string(out.polygons.size() + 1);
    DrawnPolygon p;
    p.where = where;
    std::string e;
    p.floor = textProperty(properties, "floor", e);
    // Skipped after a bad floor, so that the first error is the one reported.
    if (e.empty()) p.ceiling = textProperty(properties, "ceiling", e);
    if (!e.empty()) {
        out.error = where + ": " + e;
        return;
    }
    const json_t* type = json_is_object(geometry) ? json_object_get(geometry, "type") : nullptr;
    // A missing or null geometry leaves `kind` empty and ends in the note below, not in an error.
    const std::string kind = json_is_string(type) ? json_string_value(type) : "";
    const json_t* coordinates =
        json_is_object(geometry) ? json_object_get(geometry, "coordinates") : nullptr;
    if (kind == "Polygon") {
        p.name = name;
        e = readPolygon(coordinates, p, out);
    } else if (kind == "MultiPolygon") {
        if (!json_is_array(coordinates)) {
            e = "its MultiPolygon has no coordinates array";
        } else {
            const std::size_t parts = json_array_size(coordinates);
            for (std::size_t k = 0; k < parts && e.empty(); ++k) {
                // Parts are numbered only when there are several: "North" with two parts gives
                // "North 1" and "North 2", while a single part stays "North". All parts share the
                // floor and ceiling of the feature.
                p.name = parts == 1 ? name : name + " " + std::to_string(k + 1);
                e = readPolygon(json_array_get(coordinates, k), p, out);
            }
        }
    } else {
        out.notes.push_back(where + ": \"" + name + "\" is " +
                            (kind.empty() ? std::string("no geometry") : "a " + kind) +
                            ", not a polygon, and is left out");
    }
    // Parts of a MultiPolygon read before the failing one are still in out.polygons, so a caller
    // must check ok() before using them.
    if (!e.empty()) out.error = where + ": " + e;
}

}  // namespace

DrawingRead readGeoJson(const std::string& path) {
    DrawingRead out;
    json_error_t error;
    // A key given twice in one object, such as two floors, fails the load with a line and column.
    // Without the flag the later value would silently win.
    JsonRef root{json_load_file(path.c_str(), JSON_REJECT_DUPLICATES, &error)};
    if (root.json == nullptr) {
        out.error = "line " + std::to_string(error.line) + ", column " +
                    std::to_string(error.column) + ": " + error.text;
        return out;
    }
    const json_t* type = json_is_object(root.json) ? json_object_get(root.json, "type") : nullptr;
    const std::string kind = json_is_string(type) ? json_string_value(type) : "";
    if (kind == "FeatureCollection") {
        const json_t* features = json_object_get(root.json, "features");
        if (!json_is_array(features)) {
            out.error = "is a FeatureCollection without a features array";
            return out;
        }
        std::size_t i;
        const json_t* feature;
        json_array_foreach(features, i, feature) {
            if (!json_is_object(feature)) {
                out.error = "feature " + std::to_string(i + 1) + ": not an object";
                return out;
            }
            readFeature(feature, i + 1, out);
            // Stops at the first bad feature, so its error is not overwritten by that of a later
            // one.
            if (!out.ok()) return out;
        }
    } else if (kind == "Feature") {
        readFeature(root.json, 1, out);
    } else {
        out.error = "is not a GeoJSON FeatureCollection or Feature";
    }
    return out;
}

}  // namespace zones
