// Converts and formats the fields of a "navi" body into the Navigation view's control texts.
#include "views/navigation_format.h"

#include <cstdint>
#include <cstdio>

#include "resource.h"
#include "shell/display_text.h"
#include "shell/little_endian.h"

namespace {

double real(const unsigned char* body, int offset) {
    return le::getF64(body + offset);
}

std::int32_t int32(const unsigned char* body, int offset) {
    return le::getI32(body + offset);
}

int word(const unsigned char* body, int offset) {
    return le::getU16(body + offset);
}

// The low 32 bits of the int64 at offset, as a signed integer.
std::int32_t low32(const unsigned char* body, int offset) {
    return int32(body, offset);
}

const char* const kWeekDays[7] = {"Monday", "Tuesday",  "Wendsday", "Thursday",
                                  "Friday", "Saturday", "Sunday"};

// Fills the texts in order, each through a bounded buffer.
class Filler {
  public:
    explicit Filler(NavTexts& texts) : texts_(texts) {}

    void text(int id, const std::string& text) {
        texts_[next_++] = {id, text.substr(0, kNavTextSize - 1)};
    }
    void real(int id, const char* format, double v) {
        char buf[kNavTextSize];
        std::snprintf(buf, sizeof buf, format, v);
        text(id, buf);
    }
    void integer(int id, const char* format, int v) { text(id, formatNumber(format, v)); }
    void clock(int id, int h, int m, int s) {
        char buf[kNavTextSize];
        std::snprintf(buf, sizeof buf, "%2d:%2d:%2d", h, m, s);
        text(id, buf);
    }

  private:
    NavTexts& texts_;
    int next_ = 0;
};

}  // namespace

NavTexts formatNavigation(const unsigned char* b, const std::string& previousWeekDay) {
    NavTexts texts;
    Filler f(texts);
    // Position, distances in the simulator's units: the latitude in metres along a meridian
    // (40007000 m round), the longitude in 2^48 parts of a turn, the altitude in metres.
    f.text(IDC_NAV_AIRCRAFT_STATUS, int32(b, 0) == 0 ? "GROUND" : "FLYING");
    f.text(IDC_NAV_FD_SWITCH, int32(b, 4) == 1 ? "ON" : "OFF");
    f.real(IDC_NAV_LATITUDE, "%3.3f\xB0", real(b, 8) * 360 / 40007000);
    f.real(IDC_NAV_LONGITUDE, "%3.3f\xB0", real(b, 16) * 360 / 281474976710656.0);
    f.real(IDC_NAV_ALTITUDE, "%3.2f ft", real(b, 24) / 0.3048);
    f.real(IDC_NAV_TURN_CORD, "%3.2f\xB0", real(b, 32) / 127);
    f.text(IDC_NAV_STALL_WARN, int32(b, 40) == 0 ? "NORMAL" : "WARNING STALL");
    // Motion.
    f.real(IDC_NAV_AIRSPEED, "%4.2f Kts", real(b, 48));
    f.real(IDC_NAV_BARBER_POLE, "%3.2f Kts", real(b, 56) / 128);
    f.real(IDC_NAV_MACH, "%1.4f M", real(b, 64) * 3.2 / 64000);
    f.real(IDC_NAV_VERT_AIR_SPEED, "%3.2f m/s", real(b, 72) / 256);
    f.real(IDC_NAV_MAX_MACH, "%1.4f M", real(b, 80) * 3.2 / 64000);
    f.real(IDC_NAV_NORTH_SPEED, "%4.2f ft/s", real(b, 88));
    f.real(IDC_NAV_EAST_SPEED, "%4.2f ft/s", real(b, 96));
    f.real(IDC_NAV_VERTICAL_SPEED, "%4.2f ft/m", real(b, 104) * 60);
    f.real(IDC_NAV_TAS_ROT, "%3.2f\xB0", real(b, 112));
    f.text(IDC_NAV_OVERSPEED_WARN, int32(b, 120) == 1 ? "WARNING OVERSPEED" : "NORMAL");
    f.real(IDC_NAV_BARBER_POLE_MACH, "%1.4f M", real(b, 128));
    f.real(IDC_NAV_FORWARD_GS, "%3.2f ft/s", real(b, 136));
    f.real(IDC_NAV_SIDE_GS, "%3.2f ft/s", real(b, 144));
    f.real(IDC_NAV_VERTICAL_GS_SPEED, "%4.2f ft/m", real(b, 152));
    f.real(IDC_NAV_G_FORCE, "%2.3f g", real(b, 160) / 624);
    f.real(IDC_NAV_G_FORCE_MIN, "%2.3f g", real(b, 168) / 624);
    f.real(IDC_NAV_G_FORCE_MAX, "%2.3f g", real(b, 176) / 624);
    // Attitude and heading.
    f.real(IDC_NAV_DELTA_HDG, "%3.2f\xB0/s", real(b, 184) * 360 / 65536);
    f.real(IDC_NAV_PITCH_DEG, "%3.2f\xB0", real(b, 192));
    f.real(IDC_NAV_PITCH_DEG_IND, "%3.2f\xB0", real(b, 200));
    f.real(IDC_NAV_PITCH_DEG_FD, "%3.2f\xB0", real(b, 208));
    f.real(IDC_NAV_BANK_DEG, "%3.2f\xB0", real(b, 216));
    f.real(IDC_NAV_BANK_DEG_IND, "%3.2f\xB0", real(b, 224));
    f.real(IDC_NAV_BANK_DEG_FD, "%3.2f\xB0", real(b, 232));
    f.real(IDC_NAV_HEADING, "%3.2f\xB0", real(b, 240));
    f.real(IDC_NAV_MAGNETIC_VAR, "%3.4f\xB0", real(b, 248));
    f.real(IDC_NAV_WHISKEY_COMPASS, "%3.2f\xB0", real(b, 256));
    f.real(IDC_NAV_HEADING_GYRO, "%3.2f\xB0", real(b, 264));
    f.real(IDC_NAV_GYRO_ERROR, "%3.4f\xB0", real(b, 272) * 360 / 65536);
    f.real(IDC_NAV_HEADING_TRUE, "%3.2f\xB0", real(b, 280));
    f.real(IDC_NAV_ATTACK_ANGLE, "%3.2f\xB0", real(b, 288));
    f.real(IDC_NAV_ATTITUDE_BARS_POS, "%3.2f\xB0", real(b, 296));
    f.text(IDC_NAV_ATTITUDE_CAGE, int32(b, 304) == 0 ? "NO" : "YES");
    // Pressures.
    f.real(IDC_NAV_KOHLSMAN_MB, "%4.2f mb", real(b, 312));
    f.real(IDC_NAV_KOHLSMAN_HG, "%2.4f hg", real(b, 320));
    f.real(IDC_NAV_BAROMETRIC, "%2.4f hg", real(b, 328));
    f.real(IDC_NAV_SUCTION_PRES_HG, "%2.4f hg", real(b, 336));
    f.real(IDC_NAV_GROUND_ALT, "%2.4f m", real(b, 344) * 256);
    // Clock: the hour word at 364 serves both clocks.
    f.integer(IDC_NAV_ZULU_DAY, "%4d", word(b, 352));
    f.integer(IDC_NAV_ZULU_YEAR, "%4d", int32(b, 356));
    f.clock(IDC_NAV_ZULU_TIME, word(b, 364), word(b, 360), word(b, 362));
    f.clock(IDC_NAV_LOCAL_TIME, word(b, 364), word(b, 366), word(b, 368));
    f.integer(IDC_NAV_TIME_FACTOR, "%3d", low32(b, 376));
    f.real(IDC_NAV_FLIGHT_TIME, "%3.2f h", real(b, 384) * 10);
    f.integer(IDC_NAV_LOCAL_SECOND, "%8d s", int32(b, 392));
    const int day = word(b, 396);
    f.text(IDC_NAV_WEEK_DAY, day < 7 ? kWeekDays[day] : previousWeekDay);
    f.integer(IDC_NAV_MONTH, "%2d", word(b, 398));
    f.integer(IDC_NAV_MONTH_DAY, "%3d", word(b, 400));
    f.integer(IDC_NAV_CURRENT_YEARS, "%4d", int32(b, 404));
    f.integer(IDC_NAV_TIME_ZONE, "%5d m", int32(b, 408));
    // Simulator realism settings.
    f.integer(IDC_NAV_REALISM_SENSE, "%3d", word(b, 412));
    f.integer(IDC_NAV_REALISM_SYSTEM, "%3d", word(b, 414));
    f.integer(IDC_NAV_RELIABILITY_SENSE, "%3d", word(b, 416));
    return texts;
}
