// Transition zones: the zone file's layout, the uploaded action lists and the crossing check.
//
// Zone file (little-endian): int32 zone count, then per zone
//   int32 vertexCount (3 to 64), double floorFt, double ceilingFt,
//   vertexCount x (double latitude, double longitude) in degrees, in order around the zone.
// A zone is the vertical prism over that polygon between the two heights. Its faces are numbered
// 0 to vertexCount - 1 for the sides (side k runs from vertex k to vertex k + 1, the last back to
// vertex 0), vertexCount for the floor and vertexCount + 1 for the ceiling.
#pragma once

#include <cstdint>
#include <vector>

#include "aircraft.h"
#include "transition/zone_layout.h"
#include "wire.h"

namespace pilot {

// The zone file's layout is the server's own description: one definition of the file.
constexpr int kMaxZones = zoneLayout::kMaxFileZones;
constexpr int kMinVertices = zoneLayout::kMinVertices;
constexpr int kMaxVertices = zoneLayout::kMaxVertices;
constexpr std::size_t kActionListSize = 1028;

struct Zone {
    std::vector<LocalPoint> vertices;  // in the local frame of the flight
    double floorFt = 0, ceilingFt = 0;
};

struct ActionList {
    int count = 0;
    std::int32_t ids[128] = {};
    std::int32_t types[128] = {};
    static ActionList parse(const std::uint8_t* record);  // kActionListSize bytes
};

enum class UploadScan { NeedMore, Bad, Complete };
// Looks at the bytes after "loat" (zone file, then one action list per zone) and says whether they
// are complete; when they are, length is the number of bytes the upload takes.
UploadScan scanZoneUpload(const std::uint8_t* p, std::size_t n, std::size_t& length);

// Check modes sent after "actt".
enum CheckMode : std::int32_t {
    kSemispace = 0,
    kSemispacePrecheck = 1,
    kCollision = 2,
    kCollisionPrecheck = 3
};

struct Crossing {
    int zone = 0;
    int face = 0;
    double lat = 0, lon = 0, altFt = 0;  // the crossing point
};

// A position of the aircraft for the crossing check.
struct Fix {
    double lat = 0, lon = 0, altFt = 0;
};

class ZoneSet {
  public:
    explicit ZoneSet(FlightOptions flight) : flight_(flight) {}
    int held() const { return static_cast<int>(zones_.size()); }
    // Adds the zones of a complete upload (as scanZoneUpload found it); zones beyond 128 are
    // dropped. Returns the number of zones held afterwards.
    int load(const std::uint8_t* p, std::size_t length);
    void reset() {
        zones_.clear();
        actions_.clear();
    }
    const ActionList& actions(int zone) const { return actions_[zone]; }
    const Zone& zone(int z) const { return zones_[z]; }
    // The faces crossed on the way from a to b, in zone and face order.
    std::vector<Crossing> crossings(const Fix& a, const Fix& b, std::int32_t mode) const;

  private:
    FlightOptions flight_;
    std::vector<Zone> zones_;
    std::vector<ActionList> actions_;
};

// Builds a zone file from zones given in degrees, for examples and tests.
struct ZoneSpec {
    std::vector<std::pair<double, double>> latLon;
    double floorFt = 0, ceilingFt = 0;
};
Bytes zoneFile(const std::vector<ZoneSpec>& zones);

}  // namespace pilot
