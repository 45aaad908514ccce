// Converts and formats the fields of a "gpsd" body into the GPS view's control texts.
#include "views/gps_format.h"

#include "base/little_endian.h"
#include "resource.h"

namespace {

constexpr double kTwo32 = 4294967296.0;
constexpr double kViewPi = 3.141592654;  // the view's own value of pi
constexpr double kMetresPerNm = 1855;    // the GPS's nautical mile
constexpr double kKnotsPerMs = 1.943844;

double degrees(double radians) {
    return radians * 360 / 2 / kViewPi;
}

const char* yesNo(std::int32_t word) {
    return word == 1 ? "YES" : "NO";
}

}  // namespace

double latitudeDegrees(std::int64_t v) {
    return static_cast<double>(v) / kTwo32 * 8.998425275576774e-6;
}

double longitudeDegrees(std::int64_t v) {
    return static_cast<double>(v) / kTwo32 / kTwo32 * 360;
}

ViewTexts formatGps(const unsigned char* b) {
    ViewTexts t;
    t.format(IDC_GPS_LATITUDE, "%3.4f\xB0", latitudeDegrees(le::getI64(b + 8)));
    t.format(IDC_GPS_LONGITUDE, "%3.4f\xB0", longitudeDegrees(le::getI64(b + 16)));
    t.wireText(IDC_GPS_WP_NAME, b + 176, 8);

    // The active waypoint. Its word tests for "not 0" here but for exactly 1 in "WP load:".
    if (le::getI32(b + 68) != 0) {
        t.format(IDC_GPS_WP_LAT, "%3.4f\xB0", latitudeDegrees(le::getI64(b + 80)));
        t.format(IDC_GPS_WP_LON, "%3.4f\xB0", longitudeDegrees(le::getI64(b + 88)));
        t.format(IDC_GPS_WP_DISTANCE, "%4.2f nm", le::getF64(b + 128) / kMetresPerNm);
        t.format(IDC_GPS_WP_BEARING, "%3.1f\xB0", degrees(le::getF64(b + 136)));
        t.format(IDC_GPS_CROSS_TRK, "%2.3f nm", le::getF64(b + 144) / kMetresPerNm);
        t.format(IDC_GPS_PLN_HDG, "%3.1f\xB0", degrees(le::getF64(b + 160)));
    } else {
        for (int id : {IDC_GPS_WP_LAT, IDC_GPS_WP_LON, IDC_GPS_WP_DISTANCE, IDC_GPS_WP_BEARING,
                       IDC_GPS_CROSS_TRK, IDC_GPS_PLN_HDG})
            t.set(id, " ");
    }

    // The flight plan. The previous waypoint's latitude and longitude are doubles in degrees at
    // 104 and 112; the 8 bytes after them are not shown.
    if (le::getI32(b + 64) == 1) {
        t.format(IDC_GPS_ACTIVE_WP, "%3d", le::getI32(b + 76));
        t.format(IDC_GPS_PRV_WP_LAT, "%3.4f\xB0", le::getF64(b + 104));
        t.format(IDC_GPS_PRV_WP_LON, "%3.4f\xB0", le::getF64(b + 112));
        t.format(IDC_GPS_WP_HDG, "%3.1f\xB0", degrees(le::getF64(b + 152)));
        t.format(IDC_GPS_PLN_WP_NUM, "%3d", le::getI32(b + 168));
    } else {
        for (int id : {IDC_GPS_ACTIVE_WP, IDC_GPS_PRV_WP_LAT, IDC_GPS_PRV_WP_LON, IDC_GPS_WP_HDG,
                       IDC_GPS_PLN_WP_NUM})
            t.set(id, " ");
    }

    t.set(IDC_GPS_PLAN_LOADED, yesNo(le::getI32(b + 64)));
    t.set(IDC_GPS_PLAN_DIRECT_TO, yesNo(le::getI32(b + 72)));
    t.set(IDC_GPS_WP_LOAD, yesNo(le::getI32(b + 68)));

    t.format(IDC_GPS_GROUND_SPEED, "%3.1f Kts", le::getF64(b + 40) * kKnotsPerMs);
    t.format(IDC_GPS_HEADING, "%3.1f\xB0", degrees(le::getF64(b + 56)));
    t.format(IDC_GPS_REAL_HEADING, "%3.1f\xB0", degrees(le::getF64(b + 48)));
    // 32.32 fixed point; the client scales the height so that times 0.3048 it gives feet.
    t.format(IDC_GPS_ALTITUDE, "%5.1f ft",
             static_cast<double>(le::getI64(b + 24)) * 30.48 / kTwo32 / 100);
    t.format(IDC_GPS_MAG_VAR, "%3.2f\xB0", degrees(le::getF64(b + 32)));
    return t;
}
