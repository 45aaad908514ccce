// Writing zones as KML (libxml2's tree and writer) and as GeoJSON (jansson). Every number is the
// shortest text that reads back as the same double, so a drawing written here makes the same
// zone file again.
#include "zone_export.h"

#include <jansson.h>
#include <libxml/tree.h>

#include <cstdlib>

#include "zone_source.h"

namespace zones {

namespace {

const xmlChar* x(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// The text goes in through xmlNewTextChild, which escapes characters such as & and <, so a title
// may hold them. Empty content becomes a null pointer, and the element then gets no text node.
xmlNode* add(xmlNode* parent, const char* name, const std::string& content = "") {
    return xmlNewTextChild(parent, nullptr, x(name),
                           content.empty() ? nullptr : x(content.c_str()));
}

// The unit is written into the value because parseHeight gives nothing for a height without one.
void addData(xmlNode* extended, const char* name, double feet) {
    xmlNode* data = add(extended, "Data");
    xmlNewProp(data, x("name"), x(name));
    add(data, "value", shortest(feet) + " ft");
}

// Names count from 1 while the index counts from 0: index 0 gives "zone 1".
std::string zoneName(std::size_t i) {
    return "zone " + std::to_string(i + 1);
}

}  // namespace

std::string kmlOf(const std::vector<ZoneShape>& zones, const std::string& title) {
    xmlDoc* doc = xmlNewDoc(x("1.0"));
    xmlNode* kml = xmlNewNode(nullptr, x("kml"));
    // With a null prefix this declares the default namespace on the root; the elements below carry
    // no prefix and fall under it when the text is parsed.
    xmlNewNs(kml, x("http://www.opengis.net/kml/2.2"), nullptr);
    xmlDocSetRootElement(doc, kml);
    xmlNode* document = add(kml, "Document");
    add(document, "name", title);
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const ZoneShape& z = zones[i];
        xmlNode* placemark = add(document, "Placemark");
        add(placemark, "name", zoneName(i));
        xmlNode* extended = add(placemark, "ExtendedData");
        addData(extended, "floor", z.floorFt);
        addData(extended, "ceiling", z.ceilingFt);
        xmlNode* polygon = add(placemark, "Polygon");
        xmlNode* ring = add(add(polygon, "outerBoundaryIs"), "LinearRing");
        std::string coordinates;
        // The loop runs one step past the last vertex and the modulo brings it back to the first,
        // which closes the ring: three vertices give indices 0, 1, 2, 0. There must be at least
        // one vertex, as the index is taken modulo their number.
        for (std::size_t k = 0; k <= z.vertices.size(); ++k) {
            const ZoneVertex& v = z.vertices[k % z.vertices.size()];
            if (k > 0) coordinates += ' ';
            // Longitude comes before latitude, as KML expects.
            coordinates += shortest(v.lon) + "," + shortest(v.lat);
        }
        add(ring, "coordinates", coordinates);
    }
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &text, &size, "UTF-8", 1);
    // The text is copied by its reported size before libxml2's buffer is released; freeing the
    // document then frees every node, since all hang from its root.
    std::string out(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    xmlFreeDoc(doc);
    return out;
}

std::string geoJsonOf(const std::vector<ZoneShape>& zones) {
    json_t* features = json_array();
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const ZoneShape& z = zones[i];
        json_t* ring = json_array();
        for (std::size_t k = 0; k <= z.vertices.size(); ++k) {
            const ZoneVertex& v = z.vertices[k % z.vertices.size()];
            // The _new calls take over the reference they are given, so no position needs its own
            // json_decref.
            json_array_append_new(ring, json_pack("[ff]", v.lon, v.lat));
        }
        json_t* properties = json_object();
        json_object_set_new(properties, "name", json_string(zoneName(i).c_str()));
        json_object_set_new(properties, "floor",
                            json_string((shortest(z.floorFt) + " ft").c_str()));
        json_object_set_new(properties, "ceiling",
                            json_string((shortest(z.ceilingFt) + " ft").c_str()));
        // A polygon's coordinates are a list of rings, hence the extra array around this single
        // outer one. The "o" format hands over the reference to `ring`, as it does for the objects
        // packed below.
        json_t* geometry = json_pack("{s:s, s:[o]}", "type", "Polygon", "coordinates", ring);
        json_array_append_new(features, json_pack("{s:s, s:o, s:o}", "type", "Feature",
                                                  "properties", properties, "geometry", geometry));
    }
    json_t* root = json_pack("{s:s, s:o}", "type", "FeatureCollection", "features", features);
    // Seventeen digits: each double reads back as itself.
    char* text = json_dumps(root, JSON_INDENT(1) | JSON_PRESERVE_ORDER | JSON_REAL_PRECISION(17));
    // A failed dump gives an empty string, without the closing newline.
    std::string out = text != nullptr ? std::string(text) + "\n" : "";
    std::free(text);
    // The root owns the whole tree by now, so this one release frees it all.
    json_decref(root);
    return out;
}

}  // namespace zones
