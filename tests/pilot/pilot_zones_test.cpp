// The pilot's transition zones: the upload, the crossings by check mode, the example files.
#include <gtest/gtest.h>

#include <string>

#include "aircraft.h"
#include "options.h"
#include "pilot_test_support.h"
#include "zones.h"

using namespace pilot;

namespace {

// Zone uploads are measured and loaded, and the resulting zone set is asked which faces a straight
// step between two fixes crosses. Test paths are easiest to give in metres from the field, so they
// are turned here into the degrees and feet that the zone set takes. The same flight options must
// serve the upload, the zone set and these fixes, as all are placed relative to one home position.
Fix at(const FlightOptions& o, double northM, double eastM, double altFt) {
    Fix f;
    toLatLon(o, {northM, eastM}, f.lat, f.lon);
    f.altFt = altFt;
    return f;
}

}  // namespace

TEST(PilotZones, UploadIsDelimitedByItsOwnContent) {
    FlightOptions o;
    const Bytes upload = squareUpload(o);
    std::size_t length = 0;
    EXPECT_EQ(scanZoneUpload(upload.data(), upload.size(), length), UploadScan::Complete);
    // Zone count, vertex count, two altitudes as doubles, four vertices of two doubles each, then
    // one action list for the single zone.
    EXPECT_EQ(length, 4 + 4 + 16 + 4 * 16 + kActionListSize);
    // The cuts fall before the first byte, inside the zone count, inside the vertex count and one
    // byte before the end. A partial upload must ask for more, not be refused.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{7}, upload.size() - 1})
        EXPECT_EQ(scanZoneUpload(upload.data(), cut, length), UploadScan::NeedMore) << cut;
    Bytes bad = upload;
    putI32(bad.data() + 4, 2);  // a zone of two vertices
    EXPECT_EQ(scanZoneUpload(bad.data(), bad.size(), length), UploadScan::Bad);
    putI32(bad.data(), 129);
    EXPECT_EQ(scanZoneUpload(bad.data(), bad.size(), length), UploadScan::Bad);
}

TEST(PilotZones, CrossingsDependOnTheCheckMode) {
    FlightOptions o;
    ZoneSet zones(o);
    Bytes upload = squareUpload(o);
    ASSERT_EQ(zones.load(upload.data(), upload.size()), 1);
    const LocalPoint c = toLocal(o, o.homeLat + 0.01, o.homeLon + 0.01);
    using Faces = std::vector<int>;
    // In semispace mode a side counts as an endless plane, so a path 300 m north of the centre
    // still crosses the east and west planes though it misses the square. Collision mode needs the
    // face itself to be hit.
    const struct {
        const char* path;
        Fix a, b;
        Faces collision, semispace;
    } cases[] = {
        {"west to east through it", at(o, c.north, c.east - 300, 1000),
         at(o, c.north, c.east + 300, 1000), Faces{1, 3}, Faces{1, 3}},
        {"west to east north of it", at(o, c.north + 300, c.east - 300, 1000),
         at(o, c.north + 300, c.east + 300, 1000), Faces{}, Faces{1, 3}},
        {"climbing out through the ceiling", at(o, c.north, c.east, 1400),
         at(o, c.north, c.east + 10, 1600), Faces{5}, Faces{5}},
        {"climbing beside it", at(o, c.north + 300, c.east, 1400),
         at(o, c.north + 300, c.east, 1600), Faces{}, Faces{5}},
        {"inside, not moving out", at(o, c.north, c.east, 1000), at(o, c.north + 10, c.east, 1000),
         Faces{}, Faces{}},
    };
    for (const auto& k : cases) {
        for (std::int32_t mode : {kCollision, kSemispace, kCollisionPrecheck}) {
            Faces faces;
            for (const Crossing& x : zones.crossings(k.a, k.b, mode)) {
                EXPECT_EQ(x.zone, 0);
                faces.push_back(x.face);
            }
            // Going east, the west face 3 is met before the east face 1; sorting makes the
            // comparison independent of the order reported.
            std::sort(faces.begin(), faces.end());
            EXPECT_EQ(faces, mode == kSemispace ? k.semispace : k.collision)
                << k.path << " mode " << mode;
        }
    }
    // The crossing point lies on the face: the east side, 100 m east of the centre.
    const auto x = zones.crossings(at(o, c.north, c.east, 1000), at(o, c.north, c.east + 300, 1000),
                                   kCollision);
    // Stops the test here unless there is exactly one crossing, as x[0] is read next.
    ASSERT_EQ(x.size(), 1u);
    EXPECT_NEAR(toLocal(o, x[0].lat, x[0].lon).east - c.east, 100, 0.01);
    EXPECT_NEAR(x[0].altFt, 1000, 1e-9);
}

TEST(PilotZones, ExampleFilesAreCrossedAsTheProtocolGuideSays) {
    const struct {
        const char* file;
        int zones;
        int crossingsPerLap;
    } cases[] = {{"circuit-gates.zones", 4, 8}, {"east-sector.zones", 1, 2}};
    for (const auto& c : cases) {
        Bytes upload = readFile(std::string(KES_EXAMPLES_DIR) + "/" + c.file);
        // A file that cannot be opened comes back empty and stops here, before the four-byte count
        // is read.
        ASSERT_GE(upload.size(), 4u) << c.file;
        EXPECT_EQ(getI32(upload.data()), c.zones);
        // The files hold only the zones, while an upload also carries one action list per zone.
        // The added bytes are zero, so each list has a count of 0.
        upload.resize(upload.size() + static_cast<std::size_t>(c.zones) * kActionListSize);
        std::size_t length = 0;
        ASSERT_EQ(scanZoneUpload(upload.data(), upload.size(), length), UploadScan::Complete);
        EXPECT_EQ(length, upload.size());
        const Aircraft aircraft;
        ZoneSet zones(aircraft.options());
        EXPECT_EQ(zones.load(upload.data(), upload.size()), c.zones);
        // One lap of the default circuit in steps of the pilot's crossing check.
        const double lap = 2 * 3.14159265358979 * 3000 / (100 * 1852.0 / 3600);
        // A lap of 18850 m at 51.44 m/s takes about 366 s, so the loop makes some 7300 steps of
        // about 2.6 m.
        int crossings = 0;
        AircraftState a = aircraft.at(0);
        for (double t = 0.05; t <= lap; t += 0.05) {
            const AircraftState b = aircraft.at(t);
            crossings += static_cast<int>(
                zones.crossings({a.lat, a.lon, a.altFt}, {b.lat, b.lon, b.altFt}, kCollision)
                    .size());
            // Each step starts where the last one ended, so no stretch of the path goes unchecked.
            a = b;
        }
        // Both files come to two crossings per zone, one in and one out.
        EXPECT_EQ(crossings, c.crossingsPerLap) << c.file;
    }
}
