// Zones written back as a drawing: KML or GeoJSON that `kes-zones make` reads to the same zones.
#pragma once

#include <string>
#include <vector>

#include "shell/slots/zone_shape.h"

namespace zones {

// Each zone a placemark "zone N" with its floor and ceiling in feet and its closed outer ring;
// `title` names the document.
std::string kmlOf(const std::vector<ZoneShape>& zones, const std::string& title);
// Each zone a Polygon feature "zone N" with floor and ceiling properties in feet.
std::string geoJsonOf(const std::vector<ZoneShape>& zones);

}  // namespace zones
