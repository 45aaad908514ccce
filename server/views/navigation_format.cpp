// Converts and formats the fields of a "navi" body into the Navigation view's control texts.
#include "views/navigation_format.h"

#include "base/little_endian.h"
#include "resource.h"

namespace {

using le::getF64, le::getI32, le::getU16;

// Indexed by the day word at offset 396, with 0 for Monday.
const char* const kWeekDays[7] = {"Monday", "Tuesday",  "Wendsday", "Thursday",
                                  "Friday", "Saturday", "Sunday"};

}  // namespace

// Each entry reads its field at a fixed offset, so `b` must point to a whole body; nothing here
// checks its length. Keeping the order of the entries steady from one refresh to the next keeps
// the search in ShownTexts short.
ViewTexts formatNavigation(const unsigned char* b) {
    ViewTexts f;
    // Decodes the fields at 8, 16, 24, 88, 96 and 280 in one place; their texts below take the
    // converted values from `p`.
    const NavPosition p = navPosition(b);
    // Position.
    f.set(IDC_NAV_AIRCRAFT_STATUS, getI32(b + 0) == 0 ? "GROUND" : "FLYING");
    f.set(IDC_NAV_FD_SWITCH, onOff(getI32(b + 4)));
    // The degree sign is the single byte B0. A hex escape swallows the hex digits after it, so a
    // letter from a to f or a digit must not follow it directly in the literal.
    f.format(IDC_NAV_LATITUDE, "%3.3f\xB0", p.latitudeDeg);
    f.format(IDC_NAV_LONGITUDE, "%3.3f\xB0", p.longitudeDeg);
    f.format(IDC_NAV_ALTITUDE, "%3.2f ft", p.altitudeFt);
    f.format(IDC_NAV_TURN_CORD, "%3.2f\xB0", getF64(b + 32) / 127);
    f.set(IDC_NAV_STALL_WARN, getI32(b + 40) == 0 ? "NORMAL" : "WARNING STALL");
    // Motion.
    f.format(IDC_NAV_AIRSPEED, "%4.2f Kts", getF64(b + 48));
    f.format(IDC_NAV_BARBER_POLE, "%3.2f Kts", getF64(b + 56) / 128);
    // A raw 16000 shows as 0.8000 M; the limit at offset 80 has the same scale.
    f.format(IDC_NAV_MACH, "%1.4f M", getF64(b + 64) * 3.2 / 64000);
    // Counted in 256ths: a raw 1280 shows as 5.00 m/s.
    f.format(IDC_NAV_VERT_AIR_SPEED, "%3.2f m/s", getF64(b + 72) / 256);
    f.format(IDC_NAV_MAX_MACH, "%1.4f M", getF64(b + 80) * 3.2 / 64000);
    f.format(IDC_NAV_NORTH_SPEED, "%4.2f ft/s", p.northSpeedFtS);
    f.format(IDC_NAV_EAST_SPEED, "%4.2f ft/s", p.eastSpeedFtS);
    // From a second to a minute: a raw 10 shows as 600.00 ft/m.
    f.format(IDC_NAV_VERTICAL_SPEED, "%4.2f ft/m", getF64(b + 104) * 60);
    f.format(IDC_NAV_TAS_ROT, "%3.2f\xB0", getF64(b + 112));
    // Only exactly 1 warns here, so a word of 2 reads NORMAL, whereas the stall word at 40 warns
    // on anything but 0.
    f.set(IDC_NAV_OVERSPEED_WARN, getI32(b + 120) == 1 ? "WARNING OVERSPEED" : "NORMAL");
    f.format(IDC_NAV_BARBER_POLE_MACH, "%1.4f M", getF64(b + 128));
    f.format(IDC_NAV_FORWARD_GS, "%3.2f ft/s", getF64(b + 136));
    f.format(IDC_NAV_SIDE_GS, "%3.2f ft/s", getF64(b + 144));
    f.format(IDC_NAV_VERTICAL_GS_SPEED, "%4.2f ft/m", getF64(b + 152));
    // 624 raw units make one g, for the two extremes below as well: 936 shows as 1.500 g.
    f.format(IDC_NAV_G_FORCE, "%2.3f g", getF64(b + 160) / 624);
    f.format(IDC_NAV_G_FORCE_MIN, "%2.3f g", getF64(b + 168) / 624);
    f.format(IDC_NAV_G_FORCE_MAX, "%2.3f g", getF64(b + 176) / 624);
    // Attitude and heading.
    f.format(IDC_NAV_DELTA_HDG, "%3.2f\xB0/s", getF64(b + 184) * 360 / 65536);
    f.format(IDC_NAV_PITCH_DEG, "%3.2f\xB0", getF64(b + 192));
    f.format(IDC_NAV_PITCH_DEG_IND, "%3.2f\xB0", getF64(b + 200));
    f.format(IDC_NAV_PITCH_DEG_FD, "%3.2f\xB0", getF64(b + 208));
    f.format(IDC_NAV_BANK_DEG, "%3.2f\xB0", getF64(b + 216));
    f.format(IDC_NAV_BANK_DEG_IND, "%3.2f\xB0", getF64(b + 224));
    f.format(IDC_NAV_BANK_DEG_FD, "%3.2f\xB0", getF64(b + 232));
    f.format(IDC_NAV_HEADING, "%3.2f\xB0", getF64(b + 240));
    f.format(IDC_NAV_MAGNETIC_VAR, "%3.4f\xB0", getF64(b + 248));
    f.format(IDC_NAV_WHISKEY_COMPASS, "%3.2f\xB0", getF64(b + 256));
    f.format(IDC_NAV_HEADING_GYRO, "%3.2f\xB0", getF64(b + 264));
    // In 65536 parts of a turn, like the heading rate at 184: a raw 8192 shows as 45.0000.
    f.format(IDC_NAV_GYRO_ERROR, "%3.4f\xB0", getF64(b + 272) * 360 / 65536);
    f.format(IDC_NAV_HEADING_TRUE, "%3.2f\xB0", p.headingTrueDeg);
    f.format(IDC_NAV_ATTACK_ANGLE, "%3.2f\xB0", getF64(b + 288));
    f.format(IDC_NAV_ATTITUDE_BARS_POS, "%3.2f\xB0", getF64(b + 296));
    f.set(IDC_NAV_ATTITUDE_CAGE, getI32(b + 304) == 0 ? "NO" : "YES");
    // Pressures.
    f.format(IDC_NAV_KOHLSMAN_MB, "%4.2f mb", getF64(b + 312));
    f.format(IDC_NAV_KOHLSMAN_HG, "%2.4f hg", getF64(b + 320));
    f.format(IDC_NAV_BAROMETRIC, "%2.4f hg", getF64(b + 328));
    f.format(IDC_NAV_SUCTION_PRES_HG, "%2.4f hg", getF64(b + 336));
    f.format(IDC_NAV_GROUND_ALT, "%2.4f m", getF64(b + 344) * 256);
    // Clock: the hour word at 364 serves both clocks.
    f.format(IDC_NAV_ZULU_DAY, "%4d", getU16(b + 352));
    f.format(IDC_NAV_ZULU_YEAR, "%4d", getI32(b + 356));
    // The width pads with blanks, not zeros, so 9 h 5 min 3 s shows as " 9: 5: 3".
    f.format(IDC_NAV_ZULU_TIME, "%2d:%2d:%2d", getU16(b + 364), getU16(b + 360), getU16(b + 362));
    f.format(IDC_NAV_LOCAL_TIME, "%2d:%2d:%2d", getU16(b + 364), getU16(b + 366), getU16(b + 368));
    // Little-endian order puts the low half first, so this shows the full value as long as it fits
    // in 32 bits.
    f.format(IDC_NAV_TIME_FACTOR, "%3d", getI32(b + 376));  // the low half of the int64
    f.format(IDC_NAV_FLIGHT_TIME, "%3.2f h", getF64(b + 384) * 10);
    f.format(IDC_NAV_LOCAL_SECOND, "%8d s", getI32(b + 392));
    // The word is unsigned, so `day` cannot be negative and the one upper test guards the array
    // index.
    const int day = getU16(b + 396);
    if (day < 7) f.set(IDC_NAV_WEEK_DAY, kWeekDays[day]);
    f.format(IDC_NAV_MONTH, "%2d", getU16(b + 398));
    f.format(IDC_NAV_MONTH_DAY, "%3d", getU16(b + 400));
    f.format(IDC_NAV_CURRENT_YEARS, "%4d", getI32(b + 404));
    f.format(IDC_NAV_TIME_ZONE, "%5d m", getI32(b + 408));
    // Simulator realism settings.
    f.format(IDC_NAV_REALISM_SENSE, "%3d", getU16(b + 412));
    f.format(IDC_NAV_REALISM_SYSTEM, "%3d", getU16(b + 414));
    f.format(IDC_NAV_RELIABILITY_SENSE, "%3d", getU16(b + 416));
    return f;
}
