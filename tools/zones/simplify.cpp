// Douglas–Peucker over a closed ring: the ring is cut at its first vertex and the vertex farthest
// from it, and each half is thinned as an open line, on a local flat projection in metres.
#include "simplify.h"

#include <cmath>
#include <utility>

namespace zones {

namespace {

constexpr double kEarthRadiusMetres = 6371008.8;
constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y;
};

double distanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = 0;
    if (length2 > 0)
        t = std::fmax(0.0, std::fmin(1.0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Marks in `keep` the points between first and last (exclusive) that the line first..last needs;
// `at(i)` gives point i, indices taken modulo the ring's size. A stack, not recursion: a ring of
// many thousand vertices must not run the stack out.
template <typename At>
void thin(At at, std::vector<char>& keep, std::size_t first, std::size_t last, double tolerance) {
    std::vector<std::pair<std::size_t, std::size_t>> spans{{first, last}};
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        double farthest = -1;
        std::size_t index = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            const double d = distanceToSegment(at(i), at(a), at(b));
            if (d > farthest) farthest = d, index = i;
        }
        if (farthest <= tolerance) continue;
        keep[index % keep.size()] = 1;
        spans.push_back({a, index});
        spans.push_back({index, b});
    }
}

}  // namespace

std::vector<ZoneVertex> simplifyRing(const std::vector<ZoneVertex>& ring, double toleranceMetres) {
    const std::size_t n = ring.size();
    if (n < 4) return ring;
    const double lat0 = ring[0].lat * kPi / 180, lon0 = ring[0].lon;
    std::vector<Point> points(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Longitudes taken across the antimeridian from the first vertex's side.
        double dLon = ring[i].lon - lon0;
        if (dLon > 180) dLon -= 360;
        if (dLon < -180) dLon += 360;
        points[i] = {dLon * kPi / 180 * std::cos(lat0) * kEarthRadiusMetres,
                     (ring[i].lat - ring[0].lat) * kPi / 180 * kEarthRadiusMetres};
    }
    auto at = [&](std::size_t i) { return points[i % n]; };
    std::size_t far = 0;
    double farthest = -1;
    for (std::size_t i = 1; i < n; ++i) {
        const double d = std::hypot(points[i].x, points[i].y);
        if (d > farthest) farthest = d, far = i;
    }
    std::vector<char> keep(n, 0);
    keep[0] = keep[far] = 1;
    thin(at, keep, 0, far, toleranceMetres);
    thin(at, keep, far, n, toleranceMetres);
    std::vector<ZoneVertex> kept;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i]) kept.push_back(ring[i]);
    return kept;
}

}  // namespace zones
