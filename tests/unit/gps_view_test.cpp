// The GPS view: the formatting of a "gpsd" body.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>

#include "intake/framing.h"
#include "resource.h"
#include "view_test_support.h"
#include "views/gps_format.h"

namespace {

using GpsdBody = SnapshotBody<kGpsBodySize>;

// Scale of the fixed-point fields: multiplying by it puts the whole part of a number in the upper
// 32 bits of the 64-bit field and the fraction in the lower 32.
constexpr double kTwo32 = 4294967296.0;
// Angles in the body are radians, so kPi / 36 has to come out as 5 degrees. Nine decimals are far
// finer than the two to four that the texts show.
constexpr double kPi = 3.141592654;

// A body with the flight plan and the waypoint loaded, so that both groups show.
GpsdBody planned() {
    GpsdBody b;
    // Exactly 1 here, since the plan group stays blank for any other word; the waypoint word at 68
    // would do with any value but 0.
    b.int32(64, 1);
    b.int32(68, 1);
    return b;
}

// One expectation: fill writes into a fresh body, and the text of controlId must then equal shown
// to the last character, padding and unit included. fill is a plain function pointer, so the
// lambdas in the table cannot capture anything.
struct FieldCase {
    const char* what;
    void (*fill)(GpsdBody&);
    int controlId;
    const char* shown;
};

// Each field with a value of its own, so that a field read from the wrong offset shows up.
const FieldCase kFieldCases[] = {
    {"north pole", [](GpsdBody& b) { b.int64(8, std::int64_t{10001750} << 32); }, IDC_GPS_LATITUDE,
     "90.0000\xB0"},
    {"south pole", [](GpsdBody& b) { b.int64(8, -(std::int64_t{10001750} << 32)); },
     IDC_GPS_LATITUDE, "-90.0000\xB0"},
    {"latitude zero", [](GpsdBody&) {}, IDC_GPS_LATITUDE, "0.0000\xB0"},
    {"date line east", [](GpsdBody& b) { b.int64(16, std::numeric_limits<std::int64_t>::max()); },
     IDC_GPS_LONGITUDE, "180.0000\xB0"},
    {"date line west", [](GpsdBody& b) { b.int64(16, std::numeric_limits<std::int64_t>::min()); },
     IDC_GPS_LONGITUDE, "-180.0000\xB0"},
    {"quarter turn east", [](GpsdBody& b) { b.int64(16, std::int64_t{1} << 62); },
     IDC_GPS_LONGITUDE, "90.0000\xB0"},
    {"altitude",
     [](GpsdBody& b) { b.int64(24, static_cast<std::int64_t>(1000 / 0.3048 * kTwo32)); },
     IDC_GPS_ALTITUDE, "1000.0 ft"},
    {"altitude padded", [](GpsdBody&) {}, IDC_GPS_ALTITUDE, "  0.0 ft"},
    {"altitude below sea level",
     [](GpsdBody& b) { b.int64(24, static_cast<std::int64_t>(-10 / 0.3048 * kTwo32)); },
     IDC_GPS_ALTITUDE, "-10.0 ft"},
    {"mag var", [](GpsdBody& b) { b.real(32, -kPi / 36); }, IDC_GPS_MAG_VAR, "-5.00\xB0"},
    {"ground speed", [](GpsdBody& b) { b.real(40, 10.0); }, IDC_GPS_GROUND_SPEED, "19.4 Kts"},
    {"real heading", [](GpsdBody& b) { b.real(48, kPi); }, IDC_GPS_REAL_HEADING, "180.0\xB0"},
    {"heading", [](GpsdBody& b) { b.real(56, kPi / 2); }, IDC_GPS_HEADING, "90.0\xB0"},
    {"plan loaded", [](GpsdBody& b) { b.int32(64, 1); }, IDC_GPS_PLAN_LOADED, "YES"},
    {"plan word 2", [](GpsdBody& b) { b.int32(64, 2); }, IDC_GPS_PLAN_LOADED, "NO"},
    {"no plan", [](GpsdBody&) {}, IDC_GPS_PLAN_LOADED, "NO"},
    {"waypoint loaded", [](GpsdBody& b) { b.int32(68, 1); }, IDC_GPS_WP_LOAD, "YES"},
    {"waypoint word 2", [](GpsdBody& b) { b.int32(68, 2); }, IDC_GPS_WP_LOAD, "NO"},
    {"direct to", [](GpsdBody& b) { b.int32(72, 1); }, IDC_GPS_PLAN_DIRECT_TO, "YES"},
    {"direct to -1", [](GpsdBody& b) { b.int32(72, -1); }, IDC_GPS_PLAN_DIRECT_TO, "NO"},
    {"active waypoint",
     [](GpsdBody& b) {
         // The assignment replaces the whole body, so it has to come before the field under test
         // is written; the other way round the value would be lost. Without the two words the
         // control would show a blank.
         b = planned();
         b.int32(76, 3);
     },
     IDC_GPS_ACTIVE_WP, "  3"},
    {"waypoint latitude",
     [](GpsdBody& b) {
         b = planned();
         // Shifted by 31 where the pole cases shift by 32: half of the number that gives 90
         // degrees, negated, so -45.
         b.int64(80, -(std::int64_t{10001750} << 31));
     },
     IDC_GPS_WP_LAT, "-45.0000\xB0"},
    {"waypoint longitude",
     [](GpsdBody& b) {
         b = planned();
         // Longitude counts a full turn as 2^64, so 2^61 is an eighth of a turn, 45 degrees.
         b.int64(88, std::int64_t{1} << 61);
     },
     IDC_GPS_WP_LON, "45.0000\xB0"},
    {"previous waypoint latitude",
     [](GpsdBody& b) {
         b = planned();
         // The previous waypoint is stored as plain degrees in doubles, unlike the fixed-point
         // pair at 80 and 88. Both coordinates are set, here and in the next case, so that reading
         // one for the other gives a wrong text and not a zero.
         b.real(104, 45.5);
         b.real(112, -122.25);
     },
     IDC_GPS_PRV_WP_LAT, "45.5000\xB0"},
    {"previous waypoint longitude",
     [](GpsdBody& b) {
         b = planned();
         b.real(104, 45.5);
         b.real(112, -122.25);
     },
     IDC_GPS_PRV_WP_LON, "-122.2500\xB0"},
    {"waypoint distance, 1855 m a mile",
     [](GpsdBody& b) {
         b = planned();
         b.real(128, 1855.0);
     },
     IDC_GPS_WP_DISTANCE, "1.00 nm"},
    {"waypoint bearing",
     [](GpsdBody& b) {
         b = planned();
         b.real(136, kPi / 4);
     },
     IDC_GPS_WP_BEARING, "45.0\xB0"},
    {"cross track",
     [](GpsdBody& b) {
         b = planned();
         // Half of 1855 with a minus sign: the side of the track must survive as the sign, and
         // this distance has three decimals where the waypoint distance has two.
         b.real(144, -927.5);
     },
     IDC_GPS_CROSS_TRK, "-0.500 nm"},
    {"waypoint heading",
     [](GpsdBody& b) {
         b = planned();
         b.real(152, 3 * kPi / 2);
     },
     IDC_GPS_WP_HDG, "270.0\xB0"},
    {"plan heading",
     [](GpsdBody& b) {
         b = planned();
         b.real(160, kPi / 18);
     },
     IDC_GPS_PLN_HDG, "10.0\xB0"},
    {"plan waypoint count",
     [](GpsdBody& b) {
         b = planned();
         b.int32(168, 12);
     },
     IDC_GPS_PLN_WP_NUM, " 12"},
    {"waypoint name ends at its zero byte",
     [](GpsdBody& b) {
         // The two writes leave the byte at 179 zero, between "KES" and "XY", so the text has to
         // stop there although the eight-byte field goes on. Neither word is set: the name shows
         // without them.
         b.text(176, "KES");
         b.text(180, "XY");
     },
     IDC_GPS_WP_NAME, "KES"},
    {"waypoint name of 8 bytes", [](GpsdBody& b) { b.text(176, "ABCDEFGH"); }, IDC_GPS_WP_NAME,
     "ABCDEFGH"},
};

// Runs the table through formatGps and picks out one control's text per case, so a failure names
// the field that was misread.
TEST(GpsFormat, EachFieldIsConvertedAndFormatted) {
    for (const FieldCase& c : kFieldCases) {
        // A new body for each case, so that no value of an earlier case can stand in for a field
        // the current one should have set.
        GpsdBody body;
        c.fill(body);
        EXPECT_EQ(shownText(formatGps(body.bytes), c.controlId), c.shown) << c.what;
    }
}

// Grouped by the word that governs them, not by their names: the plan heading follows the waypoint
// word at 68, while the waypoint heading is in the plan group below. The waypoint name is in
// neither.
const int kWaypointGroup[] = {IDC_GPS_WP_LAT,     IDC_GPS_WP_LON,    IDC_GPS_WP_DISTANCE,
                              IDC_GPS_WP_BEARING, IDC_GPS_CROSS_TRK, IDC_GPS_PLN_HDG};
const int kPlanGroup[] = {IDC_GPS_ACTIVE_WP, IDC_GPS_PRV_WP_LAT, IDC_GPS_PRV_WP_LON, IDC_GPS_WP_HDG,
                          IDC_GPS_PLN_WP_NUM};

// A body whose every group field holds a value that does not format as a blank.
GpsdBody groupValues(std::int32_t planWord, std::int32_t waypointWord) {
    GpsdBody b;
    b.int32(64, planWord);
    b.int32(68, waypointWord);
    b.int32(76, 2);
    // 2^40 is 256 after the division by 2^32, about 0.0023 degrees of latitude; small, but still a
    // text other than the single space that marks a hidden control.
    b.int64(80, std::int64_t{1} << 40);
    b.int64(88, std::int64_t{1} << 60);
    b.real(104, 1.0);
    b.real(112, 2.0);
    for (int offset : {128, 136, 144, 152, 160}) b.real(offset, 1.0);
    b.int32(168, 5);
    return b;
}

// Hiding a group means its controls get a single space, not that they are left out. The five cases
// tell the two rules apart: with 2 in both words the waypoint group shows and the plan group does
// not.
TEST(GpsFormat, EachGroupShowsOnlyWhileItsWordSaysSo) {
    struct Case {
        std::int32_t planWord, waypointWord;
        bool planShown, waypointShown;
    };
    // The waypoint group shows for any word but 0; the plan group only for exactly 1.
    const Case cases[] = {{1, 1, true, true},
                          {0, 0, false, false},
                          {2, 2, false, true},
                          {0, -1, false, true},
                          {1, 0, true, false}};
    for (const Case& c : cases) {
        const auto texts = textMap(formatGps(groupValues(c.planWord, c.waypointWord).bytes));
        // Comparing two truth values makes the check work both ways: it fails for a hidden control
        // that still has text and for a shown one that is blank.
        for (int id : kWaypointGroup)
            EXPECT_EQ(texts.at(id) == " ", !c.waypointShown)
                << "waypoint word " << c.waypointWord << ", control " << id;
        for (int id : kPlanGroup)
            EXPECT_EQ(texts.at(id) == " ", !c.planShown)
                << "plan word " << c.planWord << ", control " << id;
    }
    // The waypoint word of 2 shows the group while "WP load:" reads "NO".
    EXPECT_EQ(textMap(formatGps(groupValues(1, 2).bytes)).at(IDC_GPS_WP_LOAD), "NO");
}

// The order is part of what formatGps promises here, so a control added to the view needs its
// place in this list too.
TEST(GpsFormat, EveryDisplayControlGetsOneTextInTheViewsOrder) {
    const ViewTexts texts = formatGps(planned().bytes);
    std::vector<int> order;
    for (const ViewText& t : texts) order.push_back(t.controlId);
    const std::vector<int> expected = {
        IDC_GPS_LATITUDE, IDC_GPS_LONGITUDE,    IDC_GPS_WP_NAME,     IDC_GPS_WP_LAT,
        IDC_GPS_WP_LON,   IDC_GPS_WP_DISTANCE,  IDC_GPS_WP_BEARING,  IDC_GPS_CROSS_TRK,
        IDC_GPS_PLN_HDG,  IDC_GPS_ACTIVE_WP,    IDC_GPS_PRV_WP_LAT,  IDC_GPS_PRV_WP_LON,
        IDC_GPS_WP_HDG,   IDC_GPS_PLN_WP_NUM,   IDC_GPS_PLAN_LOADED, IDC_GPS_PLAN_DIRECT_TO,
        IDC_GPS_WP_LOAD,  IDC_GPS_GROUND_SPEED, IDC_GPS_HEADING,     IDC_GPS_REAL_HEADING,
        IDC_GPS_ALTITUDE, IDC_GPS_MAG_VAR};
    EXPECT_EQ(order, expected);
    // A zero body hides both groups, yet still gives all 22 texts, so a control that goes blank
    // has its old text overwritten.
    EXPECT_EQ(formatGps(GpsdBody{}.bytes).size(), static_cast<int>(expected.size()));
}

// Fills the gaps between the fields with 0xFF in one of two otherwise equal bodies. The ranges end
// where a field begins, such as 8 for the latitude and 176 for the name, and both groups show so
// that their fields are compared as well.
TEST(GpsFormat, ReservedAndUnusedBytesAreNotRead) {
    GpsdBody zero = planned(), filled = planned();
    for (auto [from, to] : {std::pair{0, 8}, {96, 104}, {120, 128}, {172, 176}})
        filled.fill(from, to, 0xFF);
    EXPECT_EQ(textMap(formatGps(zero.bytes)), textMap(formatGps(filled.bytes)));
}

// The uncut text would have 31 digits before the point and then ".0 Kts", 37 characters in all;
// the cut leaves digits alone. Only the leading four are compared, as the later ones depend on the
// rounding of the double.
TEST(GpsFormat, AnOverlongTextIsCutAt31Characters) {
    GpsdBody b;
    b.real(40, 1e30);  // 1.943844e30 knots
    const std::string shown = shownText(formatGps(b.bytes), IDC_GPS_GROUND_SPEED);
    EXPECT_EQ(shown.size(), 31u);
    EXPECT_EQ(shown.substr(0, 4), "1943");
}

}  // namespace
