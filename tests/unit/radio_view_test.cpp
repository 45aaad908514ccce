// The Radio view: the formatting of a "radi" body.
#include <gtest/gtest.h>

#include <utility>

#include "intake/framing.h"
#include "recorder/flight_log.h"
#include "resource.h"
#include "view_test_support.h"
#include "views/radio_format.h"

namespace {

using RadiBody = SnapshotBody<kRadioBodySize>;

// Each nibble counts as one decimal digit and is not checked to be below 10, so 0xFFFF gives
// 15*1000 + 15*100 + 15*10 + 15 = 16665. -1 gives the same reading, because its low 16 bits are
// 0xFFFF.
TEST(RadioFormat, BcdReadings) {
    const std::pair<std::int32_t, int> cases[] = {{0x2345, 2345},
                                                  {0x0000, 0},
                                                  {0x9999, 9999},
                                                  {0xFFFF, 16665},
                                                  // Only the low 16 bits are read.
                                                  {static_cast<std::int32_t>(0xABCD1200), 1200},
                                                  {-1, 16665}};
    for (auto [word, reading] : cases)
        EXPECT_EQ(bcdReading(static_cast<std::uint32_t>(word), BcdMode::Plain), reading)
            << std::hex << word;
}

// Bit 0x80 chooses ILS over VOR, bit 0x02 adds TACAN, and bit 0x01 adds DME only when 0x02 is
// clear, so 0x03 is "VOR TACAN " without DME. The bits of 0x7C change nothing. The trailing space
// is part of the text.
TEST(RadioFormat, NavTypeTexts) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0x00, "VOR "},       {0x01, "VOR DME "}, {0x02, "VOR TACAN "},
        {0x03, "VOR TACAN "}, {0x80, "ILS "},     {0x81, "ILS DME "},
        {0x82, "ILS TACAN "}, {0x7C, "VOR "},     {-1, "ILS TACAN "}};
    for (auto [flags, text] : cases) EXPECT_STREQ(navTypeText(flags), text) << std::hex << flags;
}

// The fields shown on every refresh, each with a value of its own.
struct FieldCase {
    const char* what;
    void (*fill)(RadiBody&);
    int controlId;
    const char* shown;
};

// COM and NAV words leave out the leading 1 of the frequency: 0x2345 reads as 2345 and shows as
// 100 + 23.45 = 123.45, and a zero word still shows 100.00. A switch is ON only when its word is
// exactly 1, so 2 and -1 show OFF. Short numbers are padded with spaces on the left, and "\xB0" is
// the degree sign as a single Latin-1 byte.
const FieldCase kAlwaysCases[] = {
    {"COM1", [](RadiBody& b) { b.int32(0, 0x2345); }, IDC_RADIO_COM1_FREQ, "123.45 Mhz"},
    {"COM1 nibbles above 9", [](RadiBody& b) { b.int32(0, 0xFFFF); }, IDC_RADIO_COM1_FREQ,
     "266.65 Mhz"},
    {"COM1 zero", [](RadiBody&) {}, IDC_RADIO_COM1_FREQ, "100.00 Mhz"},
    {"COM2", [](RadiBody& b) { b.int32(208, 0x2150); }, IDC_RADIO_COM2_FREQ, "121.50 Mhz"},
    {"COM1 standby", [](RadiBody& b) { b.int32(232, 0x1810); }, IDC_RADIO_COM1_STBY_FREQ,
     "118.10 Mhz"},
    {"COM2 standby", [](RadiBody& b) { b.int32(236, 0x1925); }, IDC_RADIO_COM2_STBY_FREQ,
     "119.25 Mhz"},
    {"NAV1", [](RadiBody& b) { b.int32(4, 0x1390); }, IDC_RADIO_NAV1_FREQ, "113.90 Mhz"},
    {"NAV2", [](RadiBody& b) { b.int32(8, 0x1030); }, IDC_RADIO_NAV2_FREQ, "110.30 Mhz"},
    {"NAV1 standby", [](RadiBody& b) { b.int32(240, 0x1250); }, IDC_RADIO_NAV1_FREQ_STBY,
     "112.50 Mhz"},
    {"NAV2 standby", [](RadiBody& b) { b.int32(244, 0x1090); }, IDC_RADIO_NAV2_FREQ_STBY,
     "110.90 Mhz"},
    {"ADF", [](RadiBody& b) { b.int32(12, 0x0345); }, IDC_RADIO_ADF_FREQ, "345.0 Khz"},
    {"ADF padded", [](RadiBody& b) { b.int32(12, 0x0002); }, IDC_RADIO_ADF_FREQ, " 2.0 Khz"},
    {"transponder", [](RadiBody& b) { b.int32(168, 0x1200); }, IDC_RADIO_TRANSPONDER_CODE, "1200"},
    {"transponder padded", [](RadiBody& b) { b.int32(168, 0x0007); }, IDC_RADIO_TRANSPONDER_CODE,
     "   7"},
    {"COM1 transmits", [](RadiBody& b) { b.int32(248, 1); }, IDC_RADIO_COM1_TRANSMIT, "ON"},
    {"COM1 word 2", [](RadiBody& b) { b.int32(248, 2); }, IDC_RADIO_COM1_TRANSMIT, "OFF"},
    {"COM2 transmits", [](RadiBody& b) { b.int32(252, 1); }, IDC_RADIO_COM2_TRANSMIT, "ON"},
    {"COM2 silent", [](RadiBody&) {}, IDC_RADIO_COM2_TRANSMIT, "OFF"},
    {"25 kHz", [](RadiBody& b) { b.int32(276, 1); }, IDC_RADIO_COM_25KHZ, "ON"},
    {"500 Hz", [](RadiBody& b) { b.int32(280, 1); }, IDC_RADIO_ADF_500HZ, "ON"},
    {"500 Hz -1", [](RadiBody& b) { b.int32(280, -1); }, IDC_RADIO_ADF_500HZ, "OFF"},
    {"stack visual", [](RadiBody& b) { b.int32(260, 1); }, IDC_RADIO_STACK_VISUAL, "ON"},
    {"NAV1 sound", [](RadiBody& b) { b.int32(264, 1); }, IDC_RADIO_NAV1_SOUND, "ON"},
    {"NAV2 sound", [](RadiBody& b) { b.int32(268, 1); }, IDC_RADIO_NAV2_SOUND, "ON"},
    {"DME sound under NAV1", [](RadiBody& b) { b.int32(292, 1); }, IDC_RADIO_NAV1_DME_SOUND, "ON"},
    {"DME sound under NAV2", [](RadiBody& b) { b.int32(292, 1); }, IDC_RADIO_NAV2_DME_SOUND, "ON"},
    {"NAV1 signal", [](RadiBody& b) { b.real(176, 1.5); }, IDC_RADIO_NAV1_SIGNAL, "  1.5"},
    {"NAV2 signal", [](RadiBody& b) { b.real(184, 255.0); }, IDC_RADIO_NAV2_SIGNAL, "255.0"},
    {"ADF signal", [](RadiBody& b) { b.real(192, 20.3); }, IDC_RADIO_ADF_SIGNAL, " 20.3"},
    {"no ADF signal", [](RadiBody&) {}, IDC_RADIO_ADF_SIGNAL, "  0.0"},
    {"NAV1 OBI", [](RadiBody& b) { b.int32(160, 90); }, IDC_RADIO_NAV1_OBI, " 90\xB0"},
    {"NAV2 OBI", [](RadiBody& b) { b.int32(164, 270); }, IDC_RADIO_NAV2_OBI, "270\xB0"},
};

TEST(RadioFormat, TheFieldsShownOnEveryRefresh) {
    for (const FieldCase& c : kAlwaysCases) {
        // A new body for each case, so that no field set by an earlier case remains. The cases
        // with an empty fill count on it reading as zero.
        RadiBody body;
        c.fill(body);
        EXPECT_EQ(shownText(formatRadio(body.bytes), c.controlId), c.shown) << c.what;
    }
}

// Where one NAV receiver's fields lie and which controls show them.
struct Receiver {
    const char* name;
    // Byte offsets in the body. The rows below fill them by position, and since all are int, two
    // swapped values would still compile.
    int signal, flags, id, radial, morse, distance, speed, bearing, needle, magVar, glideSlope;
    int idC, typeC, radialC, morseC, distanceC, speedC, bearingC, needleC, magVarC, glideSlopeC;
};

// NAV2's four-byte integers lie 4 bytes after NAV1's and its other fields 8 bytes after: flags at
// 36 and 40, needle at 136 and 144.
const Receiver kReceivers[] = {
    {"NAV1",
     176,
     36,
     16,
     56,
     76,
     88,
     104,
     120,
     136,
     152,
     216,
     IDC_RADIO_NAV1_ID,
     IDC_RADIO_NAV1_TYPE,
     IDC_RADIO_NAV1_RADIAL,
     IDC_RADIO_NAV1_MORSE,
     IDC_RADIO_NAV1_DISTANCE,
     IDC_RADIO_NAV1_SPEED,
     IDC_RADIO_NAV1_BEARING,
     IDC_RADIO_NAV1_NEEDLE,
     IDC_RADIO_NAV1_MAG_VAR,
     IDC_RADIO_NAV1_GS},
    {"NAV2",
     184,
     40,
     24,
     64,
     80,
     96,
     112,
     128,
     144,
     156,
     224,
     IDC_RADIO_NAV2_ID,
     IDC_RADIO_NAV2_TYPE,
     IDC_RADIO_NAV2_RADIAL,
     IDC_RADIO_NAV2_MORSE,
     IDC_RADIO_NAV2_DISTANCE,
     IDC_RADIO_NAV2_SPEED,
     IDC_RADIO_NAV2_BEARING,
     IDC_RADIO_NAV2_NEEDLE,
     IDC_RADIO_NAV2_MAG_VAR,
     IDC_RADIO_NAV2_GS},
};

// One receiver's block with a station received; the other receiver has none.
RadiBody received(const Receiver& r, std::int32_t flags) {
    RadiBody b;
    // The signal is what makes formatRadio show the block. The other receiver's signal stays 0, so
    // a mix-up of the two would not show the expected text.
    b.real(r.signal, 200.0);
    b.int32(r.flags, flags);
    return b;
}

TEST(RadioFormat, AReceiverWithASignalShowsItsBlock) {
    struct Case {
        const char* what;
        std::int32_t flags;
        void (*fill)(RadiBody&, const Receiver&);
        // A pointer to member instead of an id: each row is written once, and r.*c.control picks
        // the NAV1 or NAV2 control.
        int Receiver::*control;
        const char* shown;
    };
    // The needle has 127 units to full scale, and the flags choose the scale: 12.7 / 127 * 10 =
    // 1.000 for a VOR, -127 / 127 * 2.5 = -2.500 for an ILS. A radial of 16384 is a quarter of
    // 65536, hence 90.000. The identifier of 8 letters fills its field with no terminating zero.
    // Text written at id + 1 leaves the first byte 0, which counts as no identifier.
    const Case cases[] = {
        {"VOR needle, 10 degrees full scale", 0x01,
         [](RadiBody& b, const Receiver& r) { b.real(r.needle, 12.7); }, &Receiver::needleC,
         "1.000\xB0"},
        {"ILS needle, 2.5 degrees full scale", 0x81,
         [](RadiBody& b, const Receiver& r) { b.real(r.needle, -127.0); }, &Receiver::needleC,
         "-2.500\xB0"},
        {"distance", 0, [](RadiBody& b, const Receiver& r) { b.real(r.distance, 12.34); },
         &Receiver::distanceC, "12.3 nm"},
        {"speed", 0, [](RadiBody& b, const Receiver& r) { b.real(r.speed, 5.0); },
         &Receiver::speedC, " 5.0 kts"},
        {"magnetic variation", 0, [](RadiBody& b, const Receiver& r) { b.int32(r.magVar, -4); },
         &Receiver::magVarC, " -4\xB0"},
        {"glide slope", 0x81, [](RadiBody& b, const Receiver& r) { b.real(r.glideSlope, 120.0); },
         &Receiver::glideSlopeC, "0.700\xB0"},
        {"radial a quarter turn", 0,
         [](RadiBody& b, const Receiver& r) { b.real(r.radial, 16384); }, &Receiver::radialC,
         "90.000\xB0"},
        {"radial -1", 0, [](RadiBody& b, const Receiver& r) { b.real(r.radial, -1); },
         &Receiver::radialC, "180.005\xB0"},
        {"radial -32768", 0, [](RadiBody& b, const Receiver& r) { b.real(r.radial, -32768); },
         &Receiver::radialC, "360.000\xB0"},
        {"bearing", 0, [](RadiBody& b, const Receiver& r) { b.real(r.bearing, 271.3); },
         &Receiver::bearingC, "271.3\xB0"},
        {"Morse on", 0, [](RadiBody& b, const Receiver& r) { b.int32(r.morse, 1); },
         &Receiver::morseC, "ON"},
        {"Morse word 2", 0, [](RadiBody& b, const Receiver& r) { b.int32(r.morse, 2); },
         &Receiver::morseC, "OFF"},
        {"type ILS DME", 0x81, [](RadiBody&, const Receiver&) {}, &Receiver::typeC, "ILS DME "},
        {"type VOR TACAN", 0x02, [](RadiBody&, const Receiver&) {}, &Receiver::typeC, "VOR TACAN "},
        {"type VOR TACAN with DME", 0x03, [](RadiBody&, const Receiver&) {}, &Receiver::typeC,
         "VOR TACAN "},
        {"type VOR alone", 0, [](RadiBody&, const Receiver&) {}, &Receiver::typeC, "VOR "},
        {"identifier", 0, [](RadiBody& b, const Receiver& r) { b.text(r.id, "KES"); },
         &Receiver::idC, "KES"},
        {"identifier of 8 bytes", 0,
         [](RadiBody& b, const Receiver& r) { b.text(r.id, "ABCDEFGH"); }, &Receiver::idC,
         "ABCDEFGH"},
        {"identifier with no first byte is kept", 0,
         [](RadiBody& b, const Receiver& r) { b.text(r.id + 1, "KES"); }, &Receiver::idC, "(kept)"},
    };
    for (const Receiver& r : kReceivers)
        for (const Case& c : cases) {
            RadiBody body = received(r, c.flags);
            c.fill(body, r);
            EXPECT_EQ(shownText(formatRadio(body.bytes), r.*c.control), c.shown)
                << r.name << ": " << c.what;
        }
}

// Every field of the block gets a value that would show, so an empty text can only come from the
// missing signal. An emptied control gets the text "", while "(kept)" stands for one that is left
// as it was, here even the identifier with "KES" in the body.
TEST(RadioFormat, AReceiverWithoutASignalEmptiesItsBlockAndKeepsNeedleAndVariation) {
    for (const Receiver& r : kReceivers) {
        RadiBody b;
        b.int32(r.flags, 0x81);
        b.text(r.id, "KES");
        for (int offset : {r.radial, r.distance, r.speed, r.bearing, r.needle, r.glideSlope})
            b.real(offset, 10.0);
        b.int32(r.morse, 1);
        b.int32(r.magVar, 3);
        const ViewTexts texts = formatRadio(b.bytes);
        for (int id :
             {r.typeC, r.distanceC, r.speedC, r.radialC, r.bearingC, r.glideSlopeC, r.morseC})
            EXPECT_EQ(shownText(texts, id), "") << r.name << ", control " << id;
        for (int id : {r.needleC, r.magVarC, r.idC})
            EXPECT_EQ(shownText(texts, id), "(kept)") << r.name << ", control " << id;
    }
}

// Unlike a NAV block, which is mostly emptied, these six controls are left alone when the signal
// is 0. The ADF frequency and signal are not listed, because they are shown on every refresh.
const int kAdfBlock[] = {IDC_RADIO_ADF_ID,   IDC_RADIO_ADF_RADIAL, IDC_RADIO_ADF_NEEDLE,
                         IDC_RADIO_ADF_TYPE, IDC_RADIO_ADF_MORSE,  IDC_RADIO_ADF_SOUND};

TEST(RadioFormat, TheAdfBlockShowsOnlyWithASignal) {
    RadiBody b;
    // Twelve letters fill bytes 44 to 55, right up to the NAV1 radial at 56, so the identifier has
    // no terminating zero of its own.
    b.text(44, "ABCDEFGHIJKL");
    // An integer, where the NAV radials are reals, but on the same scale: 16384 * 360 / 65536 =
    // 90.0. The needle at 200 is already in degrees and is not scaled.
    b.int32(72, 16384);
    b.real(200, 45.125);
    // Sound and Morse get different words, so reading one for the other would swap ON and OFF.
    b.int32(284, 1);
    b.int32(288, 2);
    b.real(192, 80.0);
    auto texts = textMap(formatRadio(b.bytes));
    EXPECT_EQ(texts.at(IDC_RADIO_ADF_ID), "ABCDEFGHIJKL");
    EXPECT_EQ(texts.at(IDC_RADIO_ADF_RADIAL), "90.0\xB0");
    EXPECT_EQ(texts.at(IDC_RADIO_ADF_NEEDLE), "45.125\xB0");
    EXPECT_EQ(texts.at(IDC_RADIO_ADF_TYPE), "NDB");
    EXPECT_EQ(texts.at(IDC_RADIO_ADF_SOUND), "ON");
    EXPECT_EQ(texts.at(IDC_RADIO_ADF_MORSE), "OFF");

    // An identifier whose first byte is 0 is kept even with a signal.
    b.bytes[44] = 0;
    // The letters after byte 44 are still there: the first byte alone decides.
    EXPECT_EQ(shownText(formatRadio(b.bytes), IDC_RADIO_ADF_ID), "(kept)");

    // Gives the identifier a first byte again, so that it is kept below for lack of a signal and
    // not for being empty.
    b.text(44, "KS");
    b.real(192, 0.0);
    const ViewTexts silent = formatRadio(b.bytes);
    for (int id : kAdfBlock) EXPECT_EQ(shownText(silent, id), "(kept)") << "control " << id;
    EXPECT_EQ(shownText(silent, IDC_RADIO_ADF_SIGNAL), "  0.0");
    EXPECT_EQ(shownText(silent, IDC_RADIO_ADF_FREQ), " 0.0 Khz");
}

// The 50 are the 24 controls shown on every refresh, 10 for each NAV receiver and 6 for the ADF.
TEST(RadioFormat, WithEveryStationReceivedEveryControlGetsOneText) {
    RadiBody b;
    for (int offset : {176, 184, 192}) b.real(offset, 1.0);
    // An empty identifier yields no text for its control, which would lower the count by one for
    // each station.
    for (int offset : {16, 24, 44}) b.text(offset, "ID");
    const auto texts = textMap(formatRadio(b.bytes));
    EXPECT_EQ(texts.size(), 50u);
    // The map holds one entry per control and the list counts every text, so equal sizes show that
    // no control is written twice.
    EXPECT_EQ(formatRadio(b.bytes).size(), 50);
}

TEST(RadioFormat, ReservedBytesAreNotRead) {
    RadiBody zero, filled;
    for (RadiBody* b : {&zero, &filled}) {
        // With no signal the station blocks would not be formatted from their fields, and a stray
        // read there could go unnoticed.
        for (int offset : {176, 184, 192}) b->real(offset, 1.0);
    }
    // The end is exclusive: 36, 88 and 176 are where the next field starts, and filling those
    // bytes would change a shown text. The first entry spells out std::pair because the list's
    // element type is deduced from it.
    for (auto [from, to] :
         {std::pair{32, 36}, {84, 88}, {172, 176}, {212, 216}, {256, 260}, {272, 276}, {296, 304}})
        filled.fill(from, to, 0xFF);
    EXPECT_EQ(textMap(formatRadio(zero.bytes)), textMap(formatRadio(filled.bytes)));
}

}  // namespace
