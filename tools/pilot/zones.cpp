// Zone upload decoding and the crossing check of the aircraft's path against the zone faces.
#include "zones.h"

#include <algorithm>
#include <cmath>

namespace pilot {

namespace {

// Decodes uploaded zones and finds which of their faces a step of the aircraft crosses.
// scanZoneUpload must first report an upload complete, since ZoneSet::load reads it without bounds
// checks. load turns the vertices into local metres and stores each zone with its action list at
// the same index. crossings then compares both ends of a step with the plane of each face and
// interpolates the crossing point. zoneFile goes the other way and writes the zone part of an
// upload.
constexpr double kPrecheckMarginM = 1852.0;
constexpr double kPrecheckMarginFt = 1000.0;

using zoneLayout::zoneBytes;

// Positive on the left of the directed edge p->q, negative on its right.
double sideOf(LocalPoint p, LocalPoint q, LocalPoint x) {
    // A cross product: the distance from the line times the edge's length. The length cancels out
    // in changesSide, which uses only a ratio.
    return (q.east - p.east) * (x.north - p.north) - (q.north - p.north) * (x.east - p.east);
}

bool inside(const Zone& z, LocalPoint x) {
    bool in = false;
    const auto& v = z.vertices;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        // Counts the edges east of the point; an odd number means inside. An edge of constant
        // north fails this first test, so the division below never has a zero divisor.
        if ((v[i].north > x.north) != (v[j].north > x.north) &&
            x.east < (v[j].east - v[i].east) * (x.north - v[i].north) / (v[j].north - v[i].north) +
                         v[i].east)
            in = !in;
    }
    return in;
}

bool nearBox(const Zone& z, LocalPoint x, double altFt) {
    double n0 = 1e300, n1 = -1e300, e0 = 1e300, e1 = -1e300;
    for (const auto& v : z.vertices) {
        n0 = std::min(n0, v.north), n1 = std::max(n1, v.north);
        e0 = std::min(e0, v.east), e1 = std::max(e1, v.east);
    }
    return x.north >= n0 - kPrecheckMarginM && x.north <= n1 + kPrecheckMarginM &&
           x.east >= e0 - kPrecheckMarginM && x.east <= e1 + kPrecheckMarginM &&
           altFt >= z.floorFt - kPrecheckMarginFt && altFt <= z.ceilingFt + kPrecheckMarginFt;
}

// Crossing of a plane by the path: the signed distances at both ends differ in sign.
bool changesSide(double d0, double d1, double& f) {
    // Zero counts with the positive side, so a path that stops on a plane and then goes on through
    // it is reported once, not twice. Differing sides also keep the divisor from being zero.
    // Example: -2 to 6 gives f = 0.25.
    if ((d0 < 0) == (d1 < 0)) return false;
    f = d0 / (d0 - d1);
    return true;
}

}  // namespace

ActionList ActionList::parse(const std::uint8_t* r) {
    ActionList a;
    // Only the count is limited; all 128 slots are copied whatever it says, so the record must be
    // full size: 4 + 512 + 512 = 1028 bytes.
    a.count = std::clamp(getI32(r), 0, 128);
    for (int k = 0; k < 128; ++k) {
        a.ids[k] = getI32(r + 4 + 4 * k);
        a.types[k] = getI32(r + 516 + 4 * k);
    }
    return a;
}

UploadScan scanZoneUpload(const std::uint8_t* p, std::size_t n, std::size_t& length) {
    if (n < 4) return UploadScan::NeedMore;
    const std::int32_t count = getI32(p);
    if (count < 0 || count > kMaxZones) return UploadScan::Bad;
    std::size_t at = 4;
    for (int z = 0; z < count; ++z) {
        // Only the vertex count has to be present here. A zone cut short shows up at the next
        // zone's check or at the final one.
        if (n < at + 4) return UploadScan::NeedMore;
        const std::int32_t v = getI32(p + at);
        if (v < kMinVertices || v > kMaxVertices) return UploadScan::Bad;
        at += zoneBytes(v);
    }
    at += static_cast<std::size_t>(count) * kActionListSize;
    if (n < at) return UploadScan::NeedMore;
    // Set only on success; bytes beyond this length belong to whatever follows the upload.
    length = at;
    return UploadScan::Complete;
}

int ZoneSet::load(const std::uint8_t* p, std::size_t length) {
    (void)length;
    const int count = getI32(p);
    std::size_t at = 4;
    // The action lists come after the last zone, so the zones are decoded first, which leaves the
    // offset at the first list.
    std::vector<Zone> fresh;
    for (int z = 0; z < count; ++z) {
        const int v = getI32(p + at);
        Zone zone;
        zone.floorFt = getF64(p + at + 4);
        zone.ceilingFt = getF64(p + at + 12);
        for (int k = 0; k < v; ++k) {
            const std::uint8_t* q = p + at + 20 + 16 * static_cast<std::size_t>(k);
            zone.vertices.push_back(toLocal(flight_, getF64(q), getF64(q + 8)));
        }
        fresh.push_back(std::move(zone));
        at += zoneBytes(v);
    }
    for (int z = 0; z < count; ++z) {
        // New zones join those already held. Zone and list are added together, which keeps their
        // indexes equal.
        if (held() >= kMaxZones) break;
        zones_.push_back(std::move(fresh[z]));
        actions_.push_back(
            ActionList::parse(p + at + static_cast<std::size_t>(z) * kActionListSize));
    }
    return held();
}

std::vector<Crossing> ZoneSet::crossings(const Fix& a, const Fix& b, std::int32_t mode) const {
    std::vector<Crossing> out;
    // Semispace modes treat each face as an endless plane; collision modes also require the
    // crossing point to lie on the face itself. An unlisted mode acts as plain semispace.
    const bool collision = mode == kCollision || mode == kCollisionPrecheck;
    const bool precheck = mode == kSemispacePrecheck || mode == kCollisionPrecheck;
    const LocalPoint pa = toLocal(flight_, a.lat, a.lon), pb = toLocal(flight_, b.lat, b.lon);
    auto report = [&](int z, int face, double f) {
        Crossing c;
        c.zone = z;
        c.face = face;
        c.lat = a.lat + (b.lat - a.lat) * f;
        c.lon = a.lon + (b.lon - a.lon) * f;
        c.altFt = a.altFt + (b.altFt - a.altFt) * f;
        out.push_back(c);
    };
    for (int z = 0; z < held(); ++z) {
        const Zone& zone = zones_[z];
        // Tests only the end of the step against the enlarged box.
        if (precheck && !nearBox(zone, pb, b.altFt)) continue;
        const int n = static_cast<int>(zone.vertices.size());
        for (int k = 0; k < n; ++k) {
            const LocalPoint p = zone.vertices[k], q = zone.vertices[(k + 1) % n];
            double f = 0;
            if (!changesSide(sideOf(p, q, pa), sideOf(p, q, pb), f)) continue;
            if (collision) {
                const LocalPoint x{pa.north + (pb.north - pa.north) * f,
                                   pa.east + (pb.east - pa.east) * f};
                const double alt = a.altFt + (b.altFt - a.altFt) * f;
                const double len2 = (q.north - p.north) * (q.north - p.north) +
                                    (q.east - p.east) * (q.east - p.east);
                // The crossing's place along the side, 0 at p and 1 at q. The squared length
                // cannot be zero here: with p equal to q both side values are 0 and the loop has
                // moved on.
                const double u = ((x.north - p.north) * (q.north - p.north) +
                                  (x.east - p.east) * (q.east - p.east)) /
                                 len2;
                if (u < 0 || u > 1 || alt < zone.floorFt || alt > zone.ceilingFt) continue;
            }
            report(z, k, f);
        }
        const double heights[2] = {zone.floorFt, zone.ceilingFt};
        for (int h = 0; h < 2; ++h) {
            double f = 0;
            if (!changesSide(a.altFt - heights[h], b.altFt - heights[h], f)) continue;
            if (collision) {
                const LocalPoint x{pa.north + (pb.north - pa.north) * f,
                                   pa.east + (pb.east - pa.east) * f};
                if (!inside(zone, x)) continue;
            }
            // Floor and ceiling follow the sides: with four sides they are 4 and 5. Results keep
            // this order, not the order along the path.
            report(z, n + h, f);
        }
    }
    return out;
}

Bytes zoneFile(const std::vector<ZoneSpec>& zones) {
    Bytes out(4);
    putI32(out.data(), static_cast<std::int32_t>(zones.size()));
    for (const auto& z : zones) {
        const std::size_t at = out.size();
        out.resize(at + zoneBytes(static_cast<int>(z.latLon.size())));
        // Fetched anew for each zone, because the resize may move the buffer.
        std::uint8_t* p = out.data() + at;
        putI32(p, static_cast<std::int32_t>(z.latLon.size()));
        putF64(p + 4, z.floorFt);
        putF64(p + 12, z.ceilingFt);
        for (std::size_t k = 0; k < z.latLon.size(); ++k) {
            putF64(p + 20 + 16 * k, z.latLon[k].first);
            putF64(p + 28 + 16 * k, z.latLon[k].second);
        }
    }
    return out;
}

}  // namespace pilot
