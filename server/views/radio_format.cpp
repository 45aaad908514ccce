// Converts and formats the fields of a "radi" body into the Radio view's control texts.
#include "views/radio_format.h"

#include <cmath>

#include "base/little_endian.h"
#include "recorder/flight_log.h"
#include "resource.h"

namespace {

constexpr std::int32_t kIlsFlag = 0x80;
constexpr std::int32_t kTacanFlag = 0x02;
constexpr std::int32_t kDmeFlag = 0x01;

// A field of the body and the control that shows it.
struct Field {
    int offset;
    int control;
};

// One NAV receiver's fields; the type text comes from the code flags.
struct NavReceiver {
    int signal;
    Field flags, id, radial, morse, distance, speed, bearing, needle, magVar, glideSlope;
};

constexpr NavReceiver kNav1 = {
    .signal = 176,
    .flags = {36, IDC_RADIO_NAV1_TYPE},
    .id = {16, IDC_RADIO_NAV1_ID},
    .radial = {56, IDC_RADIO_NAV1_RADIAL},
    .morse = {76, IDC_RADIO_NAV1_MORSE},
    .distance = {88, IDC_RADIO_NAV1_DISTANCE},
    .speed = {104, IDC_RADIO_NAV1_SPEED},
    .bearing = {120, IDC_RADIO_NAV1_BEARING},
    .needle = {136, IDC_RADIO_NAV1_NEEDLE},
    .magVar = {152, IDC_RADIO_NAV1_MAG_VAR},
    .glideSlope = {216, IDC_RADIO_NAV1_GS},
};

constexpr NavReceiver kNav2 = {
    .signal = 184,
    .flags = {40, IDC_RADIO_NAV2_TYPE},
    .id = {24, IDC_RADIO_NAV2_ID},
    .radial = {64, IDC_RADIO_NAV2_RADIAL},
    .morse = {80, IDC_RADIO_NAV2_MORSE},
    .distance = {96, IDC_RADIO_NAV2_DISTANCE},
    .speed = {112, IDC_RADIO_NAV2_SPEED},
    .bearing = {128, IDC_RADIO_NAV2_BEARING},
    .needle = {144, IDC_RADIO_NAV2_NEEDLE},
    .magVar = {156, IDC_RADIO_NAV2_MAG_VAR},
    .glideSlope = {224, IDC_RADIO_NAV2_GS},
};

// Frequencies in BCD, shown in megahertz with the leading 1 added.
constexpr Field kFrequencies[] = {
    {0, IDC_RADIO_COM1_FREQ},        {208, IDC_RADIO_COM2_FREQ},
    {232, IDC_RADIO_COM1_STBY_FREQ}, {236, IDC_RADIO_COM2_STBY_FREQ},
    {4, IDC_RADIO_NAV1_FREQ},        {8, IDC_RADIO_NAV2_FREQ},
    {240, IDC_RADIO_NAV1_FREQ_STBY}, {244, IDC_RADIO_NAV2_FREQ_STBY},
};

// Switches shown on every refresh; the one DME sound word shows under both receivers.
constexpr Field kSwitches[] = {
    {248, IDC_RADIO_COM1_TRANSMIT},  {252, IDC_RADIO_COM2_TRANSMIT},
    {276, IDC_RADIO_COM_25KHZ},      {280, IDC_RADIO_ADF_500HZ},
    {260, IDC_RADIO_STACK_VISUAL},   {264, IDC_RADIO_NAV1_SOUND},
    {268, IDC_RADIO_NAV2_SOUND},     {292, IDC_RADIO_NAV1_DME_SOUND},
    {292, IDC_RADIO_NAV2_DME_SOUND},
};

// 65536 parts of a turn in degrees; a negative radial counts from half a turn.
double radialDegrees(double v) {
    return v >= 0 ? v * 360 / 65536 : (std::fabs(v) + 32768) / 65536 * 360;
}

void navReceiver(ViewTexts& t, const unsigned char* b, const NavReceiver& r) {
    auto real = [b](Field f) { return le::getF64(b + f.offset); };
    auto word = [b](Field f) { return le::getI32(b + f.offset); };
    if (le::getF64(b + r.signal) == 0) {
        for (Field f : {r.glideSlope, r.distance, r.speed, r.radial, r.bearing, r.morse, r.flags})
            t.set(f.control, "");
        return;
    }
    const std::int32_t flags = word(r.flags);
    const double fullScale = (flags & kIlsFlag) != 0 ? 2.5 : 10;  // localiser or VOR
    t.format(r.needle.control, "%3.3f\xB0", real(r.needle) * fullScale / 127);
    t.format(r.distance.control, "%4.1f nm", real(r.distance));
    t.format(r.speed.control, "%4.1f kts", real(r.speed));
    t.format(r.magVar.control, "%3d\xB0", word(r.magVar));
    t.format(r.glideSlope.control, "%2.3f\xB0", real(r.glideSlope) * 0.7 / 120);
    t.format(r.radial.control, "%2.3f\xB0", radialDegrees(real(r.radial)));
    t.format(r.bearing.control, "%3.1f\xB0", real(r.bearing));
    t.set(r.morse.control, onOff(word(r.morse)));
    t.set(r.flags.control, navTypeText(flags));
}

}  // namespace

const char* navTypeText(std::int32_t flags) {
    // [ILS][TACAN, else DME, else nothing]
    static const char* const kTexts[2][3] = {{"VOR TACAN ", "VOR DME ", "VOR "},
                                             {"ILS TACAN ", "ILS DME ", "ILS "}};
    const int second = (flags & kTacanFlag) != 0 ? 0 : (flags & kDmeFlag) != 0 ? 1 : 2;
    return kTexts[(flags & kIlsFlag) != 0 ? 1 : 0][second];
}

ViewTexts formatRadio(const unsigned char* b) {
    ViewTexts t;
    for (Field f : kFrequencies)
        t.format(f.control, "%3.2f Mhz", bcdReading(le::getU32(b + f.offset), BcdMode::Frequency));
    t.format(IDC_RADIO_ADF_FREQ, "%4.1f Khz", bcdReading(le::getU32(b + 12), BcdMode::Plain));
    t.format(IDC_RADIO_TRANSPONDER_CODE, "%4.0f", bcdReading(le::getU32(b + 168), BcdMode::Plain));
    for (Field f : kSwitches) t.set(f.control, onOff(le::getI32(b + f.offset)));
    t.format(IDC_RADIO_NAV1_SIGNAL, "%5.1f", le::getF64(b + kNav1.signal));
    t.format(IDC_RADIO_NAV2_SIGNAL, "%5.1f", le::getF64(b + kNav2.signal));
    t.format(IDC_RADIO_ADF_SIGNAL, "%5.1f", le::getF64(b + 192));
    t.format(IDC_RADIO_NAV1_OBI, "%3d\xB0", le::getI32(b + 160));
    t.format(IDC_RADIO_NAV2_OBI, "%3d\xB0", le::getI32(b + 164));

    // An identifier shows only with a station received and a name to show.
    for (const NavReceiver& r : {kNav1, kNav2})
        if (b[r.id.offset] != 0 && le::getF64(b + r.signal) != 0)
            t.wireText(r.id.control, b + r.id.offset, 8);

    navReceiver(t, b, kNav1);
    navReceiver(t, b, kNav2);

    // Without an NDB received the ADF block keeps what it showed.
    if (le::getF64(b + 192) != 0) {
        if (b[44] != 0) t.wireText(IDC_RADIO_ADF_ID, b + 44, 12);
        t.format(IDC_RADIO_ADF_RADIAL, "%3.1f\xB0", le::getI32(b + 72) * 360.0 / 65536);
        t.format(IDC_RADIO_ADF_NEEDLE, "%3.3f\xB0", le::getF64(b + 200));
        t.set(IDC_RADIO_ADF_TYPE, "NDB");
        t.set(IDC_RADIO_ADF_MORSE, onOff(le::getI32(b + 288)));
        t.set(IDC_RADIO_ADF_SOUND, onOff(le::getI32(b + 284)));
    }
    return t;
}
