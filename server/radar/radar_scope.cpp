// Projection, scale, zoom, pan, fit and hit testing of the Radar's plan.
#include "radar/radar_scope.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The east-west size of a degree of longitude at a latitude, in nautical miles; never quite 0,
// so that a centre on a pole still gives finite offsets.
double nmPerDegLon(double latitudeDeg) {
    return std::max(kNmPerDeg * std::cos(latitudeDeg * kPi / 180), 1e-6);
}

double clampScale(double pxPerNm) {
    return std::clamp(pxPerNm, kMinPxPerNm, kMaxPxPerNm);
}

}  // namespace

PlanOffset planOffset(GeoPoint centre, GeoPoint p) {
    const double dLon = shortWayDeg(p.longitudeDeg - centre.longitudeDeg);
    return {dLon * nmPerDegLon(centre.latitudeDeg),
            (p.latitudeDeg - centre.latitudeDeg) * kNmPerDeg};
}

GeoPoint offsetPoint(GeoPoint centre, PlanOffset d) {
    const double lon = centre.longitudeDeg + d.eastNm / nmPerDegLon(centre.latitudeDeg);
    return {std::clamp(centre.latitudeDeg + d.northNm / kNmPerDeg, -90.0, 90.0),
            std::remainder(lon, 360.0)};
}

double ringStepNm(double pxPerNm) {
    const double least = kMinRingPx / pxPerNm;
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (power * m >= least * (1 - 1e-9)) return power * m;
    }
    return power * 10;
}

void RadarScope::setViewport(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void RadarScope::centreOn(GeoPoint p) {
    centre_ = p;
    nmPerDegLon_ = nmPerDegLon(p.latitudeDeg);
}

GeoPoint RadarScope::toGeo(ScreenPoint s) const {
    return offsetPoint(centre_,
                       {(s.x - width_ / 2.0) / pxPerNm_, (height_ / 2.0 - s.y) / pxPerNm_});
}

void RadarScope::fit(const GeoPoint* points, int count, int marginXPx, int marginYPx) {
    if (count <= 0) return;
    // The middle of the extent in plan offsets from the first point, so that it never wraps.
    const GeoPoint origin = points[0];
    double west = 0, east = 0, south = 0, north = 0;
    for (int k = 1; k < count; ++k) {
        const PlanOffset d = planOffset(origin, points[k]);
        west = std::min(west, d.eastNm);
        east = std::max(east, d.eastNm);
        south = std::min(south, d.northNm);
        north = std::max(north, d.northNm);
    }
    centreOn(offsetPoint(origin, {(west + east) / 2, (south + north) / 2}));
    // The reach from the centre, whose latitude sets the projection's east-west scale.
    double reachX = 0, reachY = 0;
    for (int k = 0; k < count; ++k) {
        const PlanOffset d = planOffset(centre_, points[k]);
        reachX = std::max(reachX, std::abs(d.eastNm));
        reachY = std::max(reachY, std::abs(d.northNm));
    }
    if (reachX <= 0 && reachY <= 0) {
        pxPerNm_ = kDefaultPxPerNm;
        return;
    }
    const double usableX = std::max(width_ / 2.0 - marginXPx, 1.0);
    const double usableY = std::max(height_ / 2.0 - marginYPx, 1.0);
    const double sx = reachX > 0 ? usableX / reachX : kMaxPxPerNm;
    const double sy = reachY > 0 ? usableY / reachY : kMaxPxPerNm;
    pxPerNm_ = clampScale(std::min(sx, sy));
}

void RadarScope::zoom(double factor, ScreenPoint s) {
    const GeoPoint held = toGeo(s);
    pxPerNm_ = clampScale(pxPerNm_ * factor);
    // Put the held place back under s.
    const ScreenPoint now = toScreen(held);
    pan(s.x - now.x, s.y - now.y);
}

void RadarScope::pan(double dx, double dy) {
    centreOn(offsetPoint(centre_, {-dx / pxPerNm_, dy / pxPerNm_}));
}

int hitSymbol(const ScreenPoint* symbols, int count, ScreenPoint s) {
    int best = -1;
    double bestDistance = kHitRadiusPx;
    for (int k = 0; k < count; ++k) {
        const double d = std::hypot(symbols[k].x - s.x, symbols[k].y - s.y);
        if (d <= bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}
