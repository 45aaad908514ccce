// Douglas–Peucker thinning of a zone's closed ring, in metres on the ground.
#pragma once

#include <vector>

#include "shell/slots/zone_shape.h"

namespace zones {

// The vertices of the closed ring `ring` (the closing vertex not repeated) that Douglas–Peucker
// keeps at `toleranceMetres`: each left-out vertex lies within the tolerance of the side that
// replaces it. Kept vertices keep their order; the first vertex is always kept.
std::vector<ZoneVertex> simplifyRing(const std::vector<ZoneVertex>& ring, double toleranceMetres);

}  // namespace zones
