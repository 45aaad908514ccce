// Reading a KML drawing with libxml2: each Polygon of a Placemark (also inside a MultiGeometry),
// its outer ring, and the placemark's name, floor and ceiling from its ExtendedData.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "zone_source.h"

namespace zones {

namespace {

// The type is tested first because text and comment nodes have names of their own in libxml2. The
// name is compared without its namespace prefix, and upper and lower case differ.
bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Looks at direct children only and gives the first match, or null. The node belongs to the
// document and is valid until readKml frees it.
const xmlNode* child(const xmlNode* node, const char* name) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next)
        if (named(c, name)) return c;
    return nullptr;
}

std::string text(const xmlNode* node) {
    // libxml2 returns an allocated copy of all the text below the node, so it is copied into `s`
    // and then released with xmlFree, which also takes null.
    xmlChar* content = xmlNodeGetContent(node);
    std::string s = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    // Trimmed: a value laid out on lines of its own keeps its spaces in the XML.
    const char* space = " \t\r\n";
    const std::size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return "";
    // The search from the end cannot fail, as a character that is not white space was found above.
    // "\n 300 m\n" has its first at 2 and its last at 6, so 5 characters are kept: "300 m".
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

std::string lineOf(const xmlNode* node) {
    return "line " + std::to_string(xmlGetLineNo(node));
}

// nullopt means the attribute is absent, while an empty attribute gives "". A comparison with a
// name is therefore false for an element without the attribute.
std::optional<std::string> attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return std::nullopt;
    std::string s = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return s;
}

// The ExtendedData value called `name`: <Data name=".."><value>, or <SimpleData name="..">.
std::optional<std::string> extendedValue(const xmlNode* placemark, const char* name) {
    const xmlNode* data = child(placemark, "ExtendedData");
    if (data == nullptr) return std::nullopt;
    for (const xmlNode* d = data->children; d != nullptr; d = d->next) {
        if (named(d, "Data") && attribute(d, "name") == name) {
            const xmlNode* value = child(d, "value");
            // A Data element without a value counts as an empty text, not as absent. makeZones
            // then refuses it as a height instead of turning to the --floor or --ceiling option.
            return value != nullptr ? text(value) : "";
        }
        if (named(d, "SchemaData"))
            for (const xmlNode* s = d->children; s != nullptr; s = s->next)
                if (named(s, "SimpleData") && attribute(s, "name") == name) return text(s);
    }
    return std::nullopt;
}

// "lon,lat[,alt]" tuples apart by white space; an error text for anything else.
std::string parseCoordinates(const std::string& all, std::vector<ZoneVertex>& ring) {
    std::size_t at = 0;
    while (true) {
        at = all.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos) return "";
        // The last tuple may have no white space after it. npos is the largest size, so the
        // minimum then gives the end of the text.
        const std::size_t end = std::min(all.find_first_of(" \t\r\n", at), all.size());
        const std::string tuple = all.substr(at, end - at);
        at = end;
        double values[3];
        int n = 0;
        const char* p = tuple.c_str();
        const char* last = p + tuple.size();
        bool good = true;
        while (good && n < 3) {
            const auto [next, ec] = std::from_chars(p, last, values[n]);
            // from_chars also accepts "inf" and "nan" as numbers, hence the test for a finite
            // value. The value is looked at only after a successful conversion, since a failed one
            // leaves it unset.
            good = ec == std::errc() && std::isfinite(values[n]);
            ++n;
            if (!good || next == last) {
                p = next;
                break;
            }
            // `next` is short of `last` here, so there is a character to read. For "8.5,47.4" the
            // first turn stops at the comma and moves past it, and the second ends at `last` with
            // n == 2.
            good = *next == ',';
            p = next + 1;
        }
        // "8.5" fails with n == 1, "8.5;47.4" because the separator is not a comma, and "1,2,3,4"
        // because text remains after three values.
        if (!good || p != last || n < 2)
            return "coordinates \"" + tuple + "\" are not longitude,latitude[,altitude]";
        // KML writes longitude first, so the values are swapped for ZoneVertex. An altitude in
        // values[2] is checked as a number and then dropped.
        ring.push_back({values[1], values[0]});
    }
}

void readPolygon(const xmlNode* polygon, const std::string& name, const xmlNode* placemark,
                 DrawingRead& out) {
    DrawnPolygon p;
    p.name = name;
    p.where = lineOf(polygon);
    // Heights come from the placemark, not from the polygon, so all polygons of one MultiGeometry
    // get the same floor and ceiling. They stay as text until makeZones converts them.
    p.floor = extendedValue(placemark, "floor");
    p.ceiling = extendedValue(placemark, "ceiling");
    const xmlNode* outer = child(polygon, "outerBoundaryIs");
    const xmlNode* ring = outer != nullptr ? child(outer, "LinearRing") : nullptr;
    const xmlNode* coordinates = ring != nullptr ? child(ring, "coordinates") : nullptr;
    if (coordinates == nullptr) {
        out.error =
            p.where + ": polygon \"" + name + "\" has no outerBoundaryIs/LinearRing/coordinates";
        return;
    }
    const std::string e = parseCoordinates(text(coordinates), p.ring);
    if (!e.empty()) {
        out.error = lineOf(coordinates) + ": " + e;
        return;
    }
    for (const xmlNode* c = polygon->children; c != nullptr; c = c->next)
        if (named(c, "innerBoundaryIs")) ++p.holes;
    // Reached only after the coordinates were read without error, so a failed polygon is never
    // added.
    out.polygons.push_back(std::move(p));
}

// Every Polygon below `node`, in document order (a MultiGeometry may hold several).
void findPolygons(const xmlNode* node, std::vector<const xmlNode*>& found) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (named(c, "Polygon"))
            found.push_back(c);
        else if (named(c, "MultiGeometry"))
            findPolygons(c, found);
    }
}

// Elements that are not placemarks, such as Document and Folder, are searched to any depth. The
// test of out.ok() in each loop also ends the outer calls once an inner one has failed.
void readPlacemarks(const xmlNode* node, DrawingRead& out) {
    for (const xmlNode* c = node->children; c != nullptr && out.ok(); c = c->next) {
        if (!named(c, "Placemark")) {
            readPlacemarks(c, out);
            continue;
        }
        const xmlNode* nameNode = child(c, "name");
        std::string name = nameNode != nullptr ? text(nameNode) : "";
        if (name.empty()) name = "zone " + std::to_string(out.polygons.size() + 1);
        std::vector<const xmlNode*> polygons;
        findPolygons(c, polygons);
        if (polygons.empty())
            out.notes.push_back(lineOf(c) + ": placemark \"" + name +
                                "\" holds no polygon and is left out");
        // Two polygons under "North" become "North 1" and "North 2", while one alone keeps the
        // plain name.
        for (std::size_t k = 0; k < polygons.size() && out.ok(); ++k)
            readPolygon(polygons[k],
                        polygons.size() == 1 ? name : name + " " + std::to_string(k + 1), c, out);
    }
}

// The first error the parser met, with its line.
struct ParseErrors {
    std::string first;
};

void collectError(void* context, xmlErrorPtr error) {
    auto* errors = static_cast<ParseErrors*>(context);
    // Only the first error is kept, because later ones often follow from it. Warnings are passed
    // over.
    if (error == nullptr || error->level < XML_ERR_ERROR || !errors->first.empty()) return;
    std::string message = error->message != nullptr ? error->message : "malformed";
    // libxml2 ends its messages with a line break, which would split the line printed by the tool.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    errors->first = "line " + std::to_string(error->line) + ": " + message;
}

}  // namespace

DrawingRead readKml(const std::string& path) {
    DrawingRead out;
    ParseErrors errors;
    // The handler holds the address of the local `errors`, so it must be taken out again before
    // this function returns. It is set ahead of the parse so that messages come here and not to
    // stderr.
    xmlSetStructuredErrorFunc(&errors, collectError);
    // No network and no entity expansion: a drawing names nothing else to fetch.
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // A document can come back although errors were reported, for instance for an undeclared
    // namespace prefix. Such a drawing is refused too, and its tree still has to be freed.
    if (doc == nullptr || !errors.first.empty()) {
        out.error = !errors.first.empty() ? errors.first : "cannot be read";
        if (doc != nullptr) xmlFreeDoc(doc);
        return out;
    }
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr || !named(root, "kml"))
        out.error = "line 1: not KML (its root element is not <kml>)";
    else
        readPlacemarks(root, out);
    // The tree may go only now: the readers hold pointers into it, while everything placed in
    // `out` is a copy.
    xmlFreeDoc(doc);
    return out;
}

}  // namespace zones
