// The flight log writer: value decoding, plain readings, oriented position and the handlers.
#include "recorder/flight_log.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "base/little_endian.h"
#include "base/log_stream.h"
#include "platform/gui_port.h"
#include "platform/utc_clock.h"
#include "recorder/variable_catalogue.h"
#include "shell/slots/recording_request.h"
#include "shell/slots/reference_position.h"
#include "shell/slots/server_state.h"
#include "shell/slots/var_format.h"
#include "wire/bcd.h"

namespace {

using Notation = LogStream::Notation;

// The conversions of "Use simple read", named after their formulas. Each is computed in the
// order its formula is written, so that the readings come out to the last bit as intended.
enum class Reading : std::uint8_t {
    // Must stay the first enumerator: the table is value-initialised, and an identifier that
    // makeReadings does not name gets the value 0.
    Raw,
    Times100,
    Times100Per16384,
    Per16384,
    DegreesFromRadians,
    Times100Per8388608,
    Times6_4Per65536,
    Times860Per16384,
    Times140Per16384,
    Times55Per16384,
    Times4Per16384,
    Times64Per65536,
    Times5Per16384,
    Times100Per32768,
    Times360Per65536,
    Per256,
    Times3_2Per65536,
    Per128Times0_7,
    FeetFromAltitude,
    Per128,
    Latitude,
    Longitude,
    Times8Per32768,
    Times6Per1536,
    Per16,
    Per32768,
    Times256,
    Per624,
    Per65536,
    Per10,
    Times0_7,
};

constexpr int kSimulatorIds = VariableCatalogue::kSeparatorRow;  // identifiers 1 to 908

// Indexed directly by identifier, which is why it has one entry more than there are identifiers;
// entry 0 is not used.
struct ReadingTable {
    Reading of[kSimulatorIds + 1] = {};
    bool clash = false;  // an identifier given two conversions

    constexpr void set(Reading r, int first, int last) {
        for (int id = first; id <= last; ++id) {
            // Any second assignment counts, even of the same conversion, so an identifier listed
            // twice by mistake is caught as well.
            if (of[id] != Reading::Raw) clash = true;
            of[id] = r;
        }
    }
    constexpr void set(Reading r, std::initializer_list<int> ids) {
        for (int id : ids) set(r, id, id);
    }
};

// Evaluated at compile time, so an identifier beyond the table's end is a compile error rather
// than a stray write.
constexpr ReadingTable makeReadings() {
    ReadingTable t;
    t.set(Reading::Times100,
          {389, 392, 393, 394, 398, 426, 428, 431, 432, 433, 437, 465, 467, 470, 471, 472,
           476, 504, 506, 509, 510, 511, 515, 543, 545, 558, 559, 560, 568, 569, 570, 578,
           579, 580, 588, 589, 590, 629, 640, 641, 648, 659, 660, 667, 678, 679, 686, 697,
           698, 701, 706, 709, 714, 717, 722, 725, 730, 733, 735, 737, 739, 795, 796, 797});
    // Many identifiers here and below come in four runs 35 apart, such as 128, 163, 198 and 233,
    // or 142, 177, 212 and 247. A change to one of a run usually concerns its three counterparts.
    t.set(Reading::Times100Per16384,
          {128, 129, 130, 135, 136, 139, 143, 145, 149, 151, 163, 164, 165, 170, 171,
           174, 178, 180, 184, 186, 198, 199, 200, 205, 206, 209, 213, 215, 219, 221,
           233, 234, 235, 240, 241, 244, 248, 250, 254, 256, 322, 324, 325, 326, 327,
           328, 329, 330, 331, 332, 333, 334, 608, 609, 610, 611, 808, 824, 862});
    t.set(Reading::Per16384, 155, 160);
    t.set(Reading::Per16384, 190, 195);
    t.set(Reading::Per16384, 225, 230);
    t.set(Reading::Per16384, 260, 265);
    t.set(Reading::Per16384, {161, 196, 231, 266});
    t.set(Reading::DegreesFromRadians, 782, 787);
    t.set(Reading::DegreesFromRadians, 809, 816);
    t.set(Reading::DegreesFromRadians, {789, 790, 831, 833, 834, 836, 838});
    t.set(Reading::Times100Per8388608, 289, 302);
    t.set(Reading::Times100Per8388608, {383});
    t.set(Reading::Times6_4Per65536, {142, 177, 212, 247});
    t.set(Reading::Times860Per16384, {144, 179, 214, 249});
    t.set(Reading::Times140Per16384, {147, 182, 217, 252});
    t.set(Reading::Times55Per16384, {148, 183, 218, 253});
    t.set(Reading::Times4Per16384, {150, 185, 220, 255});
    t.set(Reading::Times64Per65536, {152, 187, 222, 257});
    t.set(Reading::Times5Per16384, {153, 188, 223, 258});
    t.set(Reading::Times100Per32768, {320, 321, 323});
    t.set(Reading::Times360Per65536, {39, 48, 57, 85});
    t.set(Reading::Per256, {65, 69});
    t.set(Reading::Times3_2Per65536, {64, 70});
    t.set(Reading::Per128Times0_7, {41, 882});
    t.set(Reading::FeetFromAltitude, {73, 830});
    t.set(Reading::Per128, {63});
    t.set(Reading::Latitude, {71});
    t.set(Reading::Longitude, {72});
    t.set(Reading::Times8Per32768, {270});
    t.set(Reading::Times6Per1536, {306});
    t.set(Reading::Per16, {342});
    t.set(Reading::Per32768, {349});
    t.set(Reading::Times256, {350});
    t.set(Reading::Per624, {351});
    t.set(Reading::Per65536, {352});
    t.set(Reading::Per10, {366});
    t.set(Reading::Times0_7, {850});
    return t;
}

constexpr ReadingTable kReadings = makeReadings();
// Stops the build when the lists above overlap; otherwise the later list would silently win.
static_assert(!kReadings.clash);

// The single-precision values of pi and pi/2, as the client's frame uses them.
constexpr double kPi = 3.1415927410125732;
constexpr double kHalfPi = 1.5707963705062866;

// One coordinate of Oriented Position: scientific when it falls under the out-of-range rule,
// and fixed notation for whatever follows.
void writeCoordinate(LogStream& out, double v) {
    // The test includes zero, so a coordinate of exactly 0 is written in scientific notation too.
    if (outOfRange(v)) out.setNotation(Notation::Scientific);
    out.writeReal(v);
    out.setNotation(Notation::Fixed);
}

}  // namespace

bool outOfRange(double v) {
    // The limits themselves are in range: 1e9 and 1e-9 pass, while 0 lies in the small band and
    // counts as out of range. A NaN fails every comparison and so counts as in range.
    return v > 1e9 || v < -1e9 || (v > -1e-9 && v < 1e-9);
}

double simpleReading(double v, int identifier) {
    // Guards the table index; identifiers outside 1 to kSimulatorIds, whatever they are, keep
    // their raw value.
    if (identifier < 1 || identifier > kSimulatorIds) return v;
    switch (kReadings.of[identifier]) {
        case Reading::Raw:
            return v;
        case Reading::Times100:
            return v * 100;
        case Reading::Times100Per16384:
            // Full scale is 16384, read as a percentage: 8192 gives 50.
            return v * 100 / 16384;
        case Reading::Per16384:
            return v / 16384;
        case Reading::DegreesFromRadians:
            // The divisor is 2 pi cut to nine decimals. A fuller constant would change the last
            // bits of the readings.
            return v * 360 / 6.283185307;
        case Reading::Times100Per8388608:
            return v * 100 / 8388608;
        case Reading::Times6_4Per65536:
            return v * 6.4 / 65536;
        case Reading::Times860Per16384:
            return v * 860 / 16384;
        case Reading::Times140Per16384:
            return v * 140 / 16384;
        case Reading::Times55Per16384:
            return v * 55 / 16384;
        case Reading::Times4Per16384:
            return v * 4 / 16384;
        case Reading::Times64Per65536:
            return v * 64 / 65536;
        case Reading::Times5Per16384:
            return v * 5 / 16384;
        case Reading::Times100Per32768:
            return v * 100 / 32768;
        case Reading::Times360Per65536:
            // A full turn is 65536 units, so 16384 gives 90 degrees.
            return v * 360 / 65536;
        case Reading::Per256:
            return v / 256;
        case Reading::Times3_2Per65536:
            return v * 3.2 / 65536;
        case Reading::Per128Times0_7:
            // Divides first and multiplies after, unlike most cases here; swapping the two can
            // change the last bit. 12800 gives 70.
            return v / 128 * 0.7;
        case Reading::FeetFromAltitude:
            // Metres to centimetres, then 30.48 centimetres to the foot: 1000 gives about 3280.84.
            return v * 100 / 30.48;
        case Reading::Per128:
            return v / 128;
        case Reading::Latitude:
            return v * 360 / 40000700;  // the divisor readings have always used, not 40007000
        case Reading::Longitude:
            // The two divisors together are 2 to the power of 48, one full turn, so 2 to the power
            // of 47 gives 180 degrees.
            return v * 360 / 4294967296.0 / 65536;
        case Reading::Times8Per32768:
            return v * 8 / 32768;
        case Reading::Times6Per1536:
            return v * 6 / 1536;
        case Reading::Per16:
            return v / 16;
        case Reading::Per32768:
            return v / 32768;
        case Reading::Times256:
            return v * 256;
        case Reading::Per624:
            return v / 624;
        case Reading::Per65536:
            return v / 65536;
        case Reading::Per10:
            return v / 10;
        case Reading::Times0_7:
            return v * 0.7;
    }
    // The switch has no default, which lets a compiler that checks enum switches report a Reading
    // added without a case.
    return v;
}

double bcdReading(std::uint32_t bits, BcdMode mode) {
    return mode == BcdMode::Plain ? bcdNumber(bits) : bcdFrequencyMhz(bits);
}

OrientedPoint orientedPosition(double lat, double lon, double alt, const ReferencePosition& ref) {
    // The circumference over 360 gives about 111131 metres to a degree of latitude; the line for
    // east does the same with the equator's length, shrunk by the cosine.
    const double north = (lat - ref.latitude) * 40007000 / 360;
    // The cosine of the sample's own latitude, not the reference's.
    const double east = std::cos(lat / 360 * 2 * kPi) * ((lon - ref.longitude) * 40075000) / 360;
    const double up = alt - ref.altitude;
    // Turns a heading, clockwise from north, into an angle counter-clockwise from east. With
    // heading 0 the result is x = north and y = -east, with 90 it is x = east and y = north: x
    // points along the reference heading, y to its left.
    const double a = kHalfPi - ref.heading / 360 * 2 * kPi;
    return {std::sin(a) * north + std::cos(a) * east, std::cos(a) * north - std::sin(a) * east, up};
}

// Writes one value with its trailing spaces and returns the bytes it took from the sample, or 0
// for a value it does not write. The caller must have at least that many bytes at hand, as no
// length is checked here.
int writeSampleValue(LogStream& out, int identifier, int valueType, const VarFormat& format,
                     const unsigned char* at, bool outOfRangeRule, const ReferencePosition& ref) {
    if (format.isSet == 1) {
        out.setPrecision(format.precision);
        out.setNotation(format.normalNotation == 1 ? Notation::Fixed : Notation::Scientific);
    } else {
        // Set explicitly, because the stream keeps its precision and notation and would otherwise
        // carry over those of the previous value.
        out.setPrecision(6);
        out.setNotation(Notation::Fixed);
    }
    const bool simple = format.simpleRead == 1;
    switch (valueType) {
        case kValueN: {
            double v = le::getF64(at);
            if (simple) v = simpleReading(v, identifier);
            // The rule looks at the converted value, not the raw one, and overrides the notation
            // chosen by the format.
            if (outOfRangeRule && outOfRange(v)) out.setNotation(Notation::Scientific);
            out.writeReal(v);
            out.write("   ");
            return 8;
        }
        // These three types share one path: each is read as a signed 32-bit number and takes 4
        // bytes.
        case kValueB:
        case kValueE:
        case kValueF:
            out.writeInt(le::getI32(at));
            out.write("   ");
            return 4;
        case kValueD: {
            const std::uint32_t bits = le::getU32(at);
            // Both conditions are needed: without "Use simple read", or for another identifier,
            // the 32 bits are written as an unsigned number.
            if (simple && (isBcdPlain(identifier) || isBcdFrequency(identifier))) {
                out.writeReal(
                    bcdReading(bits, isBcdPlain(identifier) ? BcdMode::Plain : BcdMode::Frequency));
                // Four spaces follow a decoded value, three a raw one; anything that splits the
                // line must allow for both.
                out.write("    ");
            } else {
                out.writeUnsigned(bits);
                out.write("   ");
            }
            return 4;
        }
        case kValueC: {
            const char* text = reinterpret_cast<const char*>(at);
            // The field is 16 bytes and need not end in a null. strnlen stops at 16, and the full
            // 16 are consumed however short the text is.
            out.write(std::string_view(text, strnlen(text, 16)));
            out.write("   ");
            return 16;
        }
        default:
            break;
    }
    if (!isSpecialType(valueType)) return 0;
    // Four consecutive 32-bit numbers, written as a:b:c.d.
    if (identifier == kSystemTimeId) {
        out.writeUnsigned(le::getU32(at));
        out.write(":");
        out.writeUnsigned(le::getU32(at + 4));
        out.write(":");
        out.writeUnsigned(le::getU32(at + 8));
        out.write(".");
        out.writeUnsigned(le::getU32(at + 12));
        out.write("   ");
        return 16;
    }
    if (identifier == kOrientedPositionId) {
        // The sample holds latitude, longitude and altitude as three doubles. The coordinates
        // follow the out-of-range rule on their own, whatever outOfRangeRule says.
        const OrientedPoint p =
            orientedPosition(le::getF64(at), le::getF64(at + 8), le::getF64(at + 16), ref);
        out.write("PosX: ");
        writeCoordinate(out, p.x);
        out.write("  PosY: ");
        writeCoordinate(out, p.y);
        out.write("  PosZ: ");
        writeCoordinate(out, p.z);
        out.write("   ");
        return 24;
    }
    return 0;
}

int LineFormats::take(UserSlot& s, const VarFormat* table, int count) {
    if (count < 0) count = 0;
    if (count > kMaxListVars) count = kMaxListVars;
    SpinGuard guard(s.formatLock);
    std::memcpy(formats, table, sizeof(VarFormat) * static_cast<std::size_t>(count));
    reference = s.referencePosition;
    return count;
}

void recordingStarted(UserSlot& slot) {
    slot.recordingActive.store(kOn);
}

void recordingEnded(ServerState& state, int i) {
    UserSlot& s = state.slots.slot(i);
    // The log is closed before the window hears of the end: a Register that the operator gives
    // right after the notice then finds recordingActive kOff and a log it may open anew.
    s.flightLogFile.close();
    s.flightTimeIndex.close();
    s.recordingActive.store(kOff);
    const WindowHandle window = state.dialogs.flightRecorder.load();
    if (window != 0) state.gui->recordingEnded(window, i);
}

void writeSampleLine(UserSlot& s, const unsigned char* body, int length) {
    LogStream& log = s.flightLogFile;
    // Taking the line orders the reads below after the Register that opened the log and set the
    // list, formats and reference point.
    if (!log.beginLine()) return;
    const RecordingRequest& request = s.recordingRequest;
    LineFormats formats;
    const int count = formats.take(s, s.recordFormats, request.varCount());
    writeSampleValues(log, request, count, formats.formats, body, length, false, formats.reference);
    log.endLine();
    s.flightTimeIndex.noteLine(log.linesWritten(), utc::nowMs());
}

// The column file names its "bcd" readings by this same test, so it must keep matching the
// condition in writeSampleValue, or readers would decode those columns wrongly.
bool readsAsBcd(int identifier) {
    return isBcdPlain(identifier) || isBcdFrequency(identifier);
}
