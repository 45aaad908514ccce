// The flight log writer: plain readings, BCD, oriented position, the writing of every kind of
// value, and the "regs", "rege" and "regd" handlers behind the intake.
#include "recorder/flight_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/log_stream.h"
#include "fake_gui.h"
#include "filling_file.h"
#include "intake/intake.h"
#include "intake/notices.h"
#include "log_line.h"
#include "shell/slots/reference_position.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"
#include "wire_bytes.h"

namespace {

using wire::f64;
using wire::i32;

using Bytes = std::string;

// The 16 bytes of a System Time value: four 32-bit numbers in the order they are printed.
Bytes clock(std::int32_t h, std::int32_t m, std::int32_t s, std::int32_t ms) {
    return i32(h) + i32(m) + i32(s) + i32(ms);
}
// A view of the string's own bytes, not a copy, so it is valid only while b lives and is not
// changed.
const unsigned char* bytesOf(const Bytes& b) {
    return reinterpret_cast<const unsigned char*>(b.data());
}

// The last field chooses the notation: 1 here for fixed, 0 in scientific() below. With simple set,
// the converted reading is written instead of the raw value.
VarFormat fixed(int precision, bool simple = false) {
    return {1, static_cast<std::int16_t>(precision), static_cast<std::uint8_t>(simple), 1};
}
VarFormat scientific(int precision) {
    return {1, static_cast<std::int16_t>(precision), 0, 0};
}
// As the expected texts below show, a double under these defaults comes out unconverted, in fixed
// notation with six decimals.
const VarFormat kDefaults = {};

TEST(FlightLog, SimpleReadingConvertsEachGroup) {
    // Identifiers that share a conversion share a row, and the raw value is picked to give a round
    // reading. The comparison allows only a few units in the last place, so constants must match
    // exactly: the 360 degree row needs 6.283185307 as it stands, since a full-precision 2 pi
    // would give about 359.99999999.
    const struct {
        std::vector<int> ids;
        double raw, reading;
    } groups[] = {
        {{389, 392, 476, 545, 701, 739, 797}, 0.5, 50},
        {{128, 139, 256, 322, 334, 608, 824, 862}, 16384, 100},
        {{155, 160, 190, 225, 265, 161, 196, 266}, 8192, 0.5},
        {{782, 787, 789, 790, 809, 816, 831, 838}, 6.283185307, 360},
        {{289, 295, 302, 383}, 8388608, 100},
        {{142, 177, 212, 247}, 65536, 6.4},
        {{144, 179, 214, 249}, 16384, 860},
        {{147, 182, 217, 252}, 16384, 140},
        {{148, 183, 218, 253}, 16384, 55},
        {{150, 185, 220, 255}, 16384, 4},
        {{152, 187, 222, 257}, 65536, 64},
        {{153, 188, 223, 258}, 16384, 5},
        {{320, 321, 323}, 32768, 100},
        {{39, 48, 57, 85}, 16384, 90},
        {{65, 69}, 512, 2},
        {{64, 70}, 65536, 3.2},
        {{41, 882}, 128, 0.7},
        {{73, 830}, 30.48, 100},
        {{63}, 256, 2},
        {{71}, 40000700, 360},  // the divisor as the conversion has it, not 40007000
        {{72}, 4294967296.0 * 65536, 360},
        {{270}, 32768, 8},
        {{306}, 1536, 6},
        {{342}, 32, 2},
        {{349}, 16384, 0.5},
        {{350}, 2, 512},
        {{351}, 1248, 2},
        {{352}, 32768, 0.5},
        {{366}, 25, 2.5},
        {{850}, 10, 7},
        // Identifiers without a conversion, next to ones with, and outside the catalogue.
        {{1, 154, 162, 388, 798, 908}, 123.25, 123.25},
        {{0, -1, -2, 909}, 123.25, 123.25},
    };
    for (const auto& g : groups) {
        for (int id : g.ids)
            EXPECT_DOUBLE_EQ(simpleReading(g.raw, id), g.reading) << "identifier " << id;
    }
}

TEST(FlightLog, BcdReading) {
    // Only the low 16 bits count, read as four decimal digits. Frequency divides by 100 and adds
    // 100: 0x2250 gives 2250, then 22.50, then 122.5. In 0x00A0 the nibble A stands in the tens
    // place, so it adds 10 * 10 = 100.
    const struct {
        std::uint32_t bits;
        BcdMode mode;
        double reading;
    } cases[] = {
        {0x2250, BcdMode::Frequency, 122.5},  {0x2250, BcdMode::Plain, 2250},
        {0xFFFF2250, BcdMode::Plain, 2250},   {0x0000, BcdMode::Frequency, 100},
        {0x9999, BcdMode::Frequency, 199.99}, {0x1234, BcdMode::Plain, 1234},
        {0x00A0, BcdMode::Plain, 100},  // a nibble above 9 counts as it stands
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(bcdReading(c.bits, c.mode), c.reading) << c.bits;
}

TEST(FlightLog, OrientedPosition) {
    // The fields are latitude, longitude, altitude and heading. In the result x points ahead along
    // the heading, y to the left and z up.
    const ReferencePosition north90 = {45, 8, 100, 90};
    OrientedPoint p = orientedPosition(45, 8, 100, north90);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 0);
    // Heading 90, a sample 0.001 degree north: straight to the left.
    p = orientedPosition(45.001, 8, 130, north90);
    // Exactly zero, not merely close: a rounding residue such as 6.8e-15 would be printed as a
    // scientific number in the "0.001 degree north" row of WriteOrientedPosition.
    EXPECT_EQ(p.x, 0);
    // The tolerance is tight enough to tell 40007000 / 360000 = 111.13 from 40000700 / 360000 =
    // 111.11.
    EXPECT_NEAR(p.y, 111.13, 0.005);
    EXPECT_DOUBLE_EQ(p.z, 30);
    // Heading 0, a sample 0.001 degree east: to the right, negative.
    p = orientedPosition(45, 8.001, 100, {45, 8, 100, 0});
    // Shorter than the 111.13 to the north, because a degree of longitude shrinks with the cosine
    // of the latitude, here 45.
    EXPECT_NEAR(p.y, -78.71, 0.005);
    EXPECT_NEAR(p.x, 0, 1e-5);
    // Heading 180, north of the reference: behind it.
    p = orientedPosition(45.001, 8, 100, {45, 8, 100, 180});
    EXPECT_NEAR(p.x, -111.13, 0.005);
}

TEST(FlightLog, OutOfRangeRule) {
    // The rule covers magnitudes below 1e-9, zero of either sign included, and above 1e9. Both
    // limits themselves are outside the rule, and the sign of the value makes no difference.
    const struct {
        double v;
        bool under;
    } cases[] = {{0, true},     {-0.0, true},   {5e-10, true},  {-5e-10, true},
                 {1e-9, false}, {-1e-9, false}, {1e9, false},   {-1e9, false},
                 {1.5e9, true}, {-1.5e9, true}, {122.5, false}, {-0.001, false}};
    for (const auto& c : cases) EXPECT_EQ(outOfRange(c.v), c.under) << c.v;
}

// What writeSampleValue writes for one value, and the bytes it says it used.
std::pair<std::string, int> written(int id, int type, const VarFormat& format, const Bytes& value,
                                    bool rule = false, const ReferencePosition& ref = {}) {
    const Bytes padded = value + Bytes(24, '\x55');  // bytes after the value must not show
    int used = 0;
    // The lambda sets used while logLine runs, so the text has to be made before the pair is
    // returned.
    const std::string text = logLine([&](LogStream& out) {
        used = writeSampleValue(out, id, type, format, bytesOf(padded), rule, ref);
    });
    return {text, used};
}

TEST(FlightLog, WriteSampleValue) {
    // Type 1 takes 8 bytes, 2 to 5 take 4, 6 takes 16, and 255 or -1 with identifier -1 is the
    // 16-byte time, printed without padding zeros. A type or special identifier that is not
    // handled writes nothing and reports 0 bytes. Type 5 is BCD only with simple read on and an
    // identifier that has such a reading: 0x2250 then gives 122.5, otherwise plain 8784 with the
    // format ignored. Precisions 20 and -1 both end up as 15 decimals.
    const struct {
        const char* what;
        int id, type;
        VarFormat format;
        Bytes value;
        bool rule;
        std::string text;
        int used;
    } cases[] = {
        {"D radio, simple read", 23, 5, fixed(6, true), i32(0x2250), false, "122.500000    ", 4},
        {"D radio, raw", 23, 5, fixed(6), i32(0x2250), false, "8784   ", 4},
        {"D ADF, simple read", 16, 5, fixed(1, true), i32(0x2250), false, "2250.0    ", 4},
        {"D ADF extended", 18, 5, fixed(0, true), i32(0x0350), false, "350    ", 4},
        {"D transponder", 38, 5, {1, 2, 1, 0}, i32(0x7000), false, "1.70e+02    ", 4},
        {"D other, simple read", 1, 5, fixed(6, true), i32(0x2250), false, "8784   ", 4},
        {"D all bits", 23, 5, kDefaults, i32(-1), false, "4294967295   ", 4},
        {"D NAV2 standby", 873, 5, {1, 3, 1, 0}, i32(0x1080), false, "1.108e+02    ", 4},
        {"B", 1, 2, scientific(3), i32(-4711), false, "-4711   ", 4},
        {"E", 1, 3, kDefaults, i32(2147483647), false, "2147483647   ", 4},
        {"F", 1, 4, kDefaults, i32(0), false, "0   ", 4},
        {"C with NUL", 10, 6, kDefaults, Bytes("ABC") + Bytes(13, '\0'), false, "ABC   ", 16},
        {"C full", 10, 6, kDefaults, "ABCDEFGHIJKLMNOP", false, "ABCDEFGHIJKLMNOP   ", 16},
        {"N zero, own notation", 73, 1, kDefaults, f64(0), false, "0.000000   ", 8},
        {"N zero, rule on", 73, 1, kDefaults, f64(0), true, "0.000000e+00   ", 8},
        {"N at 1e9, rule on", 73, 1, fixed(1), f64(1e9), true, "1000000000.0   ", 8},
        {"N above 1e9, rule on", 73, 1, fixed(2), f64(2e9), true, "2.00e+09   ", 8},
        {"N above 1e9, rule off", 73, 1, fixed(0), f64(2e9), false, "2000000000   ", 8},
        {"N scientific", 73, 1, scientific(3), f64(1523.4), false, "1.523e+03   ", 8},
        {"N precision 20", 73, 1, fixed(20), f64(0.5), false, "0.500000000000000   ", 8},
        {"N precision -1", 73, 1, fixed(-1), f64(2), false, "2.000000000000000   ", 8},
        {"N simple read", 73, 1, fixed(2, true), f64(3048), false, "10000.00   ", 8},
        {"N simple read off", 73, 1, fixed(2), f64(3048), false, "3048.00   ", 8},
        {"System Time", -1, 255, kDefaults, clock(14, 5, 9, 37), false, "14:5:9.37   ", 16},
        {"System Time, word code", -1, -1, kDefaults, clock(0, 0, 0, 0), true, "0:0:0.0   ", 16},
        {"special, other id", 5, 255, kDefaults, clock(1, 2, 3, 4), false, "", 0},
        {"type outside", 1, 7, kDefaults, i32(1), false, "", 0},
        {"type 0", 1, 0, kDefaults, i32(1), false, "", 0},
    };
    for (const auto& c : cases) {
        // The rule flag makes out-of-range doubles scientific whatever the format says: 0 and 2e9
        // change notation, while 1e9 lies on the limit and stays fixed.
        const auto [text, used] = written(c.id, c.type, c.format, c.value, c.rule);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(used, c.used) << c.what;
    }
}

Bytes position(double lat, double lon, double alt) {
    return f64(lat) + f64(lon) + f64(alt);
}

TEST(FlightLog, WriteOrientedPosition) {
    const ReferencePosition ref = {45, 8, 100, 90};
    // The rule flag is off in these calls, yet zero and 2e9 come out scientific, so the range rule
    // applies to each coordinate by itself. In the third row the sample lies east of a reference
    // heading 90, thus straight ahead: x is 78.7, written as 7.9e+01, and z is 150 - 100 = 50.0.
    const struct {
        const char* what;
        VarFormat format;
        Bytes value;
        std::string text;
    } cases[] = {
        {"at the reference", kDefaults, position(45, 8, 100),
         "PosX: 0.000000e+00  PosY: 0.000000e+00  PosZ: 0.000000e+00   "},
        {"0.001 degree north", fixed(2), position(45.001, 8, 130),
         "PosX: 0.00e+00  PosY: 111.13  PosZ: 30.00   "},
        // X takes the variable's notation, Y and Z fixed notation, all its precision.
        {"scientific", scientific(1), position(45, 8.001, 150),
         "PosX: 7.9e+01  PosY: 0.0e+00  PosZ: 50.0   "},
        {"beyond 1e9", fixed(0), position(45, 8, 2e9), "PosX: 0e+00  PosY: 0e+00  PosZ: 2e+09   "},
    };
    for (const auto& c : cases) {
        // Identifier -2 with type 255 selects the oriented position.
        const auto [text, used] = written(-2, 255, c.format, c.value, false, ref);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(used, 24) << c.what;
    }
}

// A server core without its threads: slots 0 and 1 admitted, each with a folder; blocks are fed
// to intakeReceive.
struct IntakeFixture : ::testing::Test {
    IntakeFixture() {
        // The two refer to each other: gui is declared after state because it is built on it, and
        // state gets its pointer back here, once both exist.
        state.gui = &gui;
        state.slots.create(2);
        for (int i = 0; i < 2; ++i) {
            // The slots have no socket, so admission and connection state are set by hand.
            allocateSlot(state.slots, i, kNoSocket);
            state.slots.slot(i).admitted = kOn;
            state.slots.slot(i).connState = kConnected;
        }
    }
    UserSlot& slot(int i) { return state.slots.slot(i); }

    // Hands over one block as if it had arrived in a single read; a block may hold several
    // messages in a row.
    void receive(int i, const Bytes& block) {
        intakeReceive(state, i, reinterpret_cast<const unsigned char*>(block.data()),
                      static_cast<int>(block.size()));
    }

    // The list of the log's example line: TICK18 as B, PLANE_ALTITUDE as N and COM_FREQUENCY as
    // D with simple read and precision 2, System Time; the log opened in the fixture's folder.
    void recordExample(int i, const std::string& logName) {
        UserSlot& s = slot(i);
        // The arguments are the place in the list, the identifier and the type code. The formats
        // set below use the same places, so entries 0 and 3 keep their defaults.
        s.recordingRequest.setVar(0, 1, 2);
        s.recordingRequest.setVar(1, 73, 1);
        s.recordingRequest.setVar(2, 23, 5);
        s.recordingRequest.setVar(3, -1, 255);
        s.recordingRequest.setVarCount(4);
        s.recordFormats[1] = fixed(2, true);
        s.recordFormats[2] = fixed(2, true);
        // 4 + 8 + 4 + 16 bytes for the four variables. The intake needs this size to find the end
        // of a sample, so it must agree with exampleSample().
        s.recordSampleSize = 32;
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(s.flightLogFile.open(dir.file(logName).c_str()));
    }

    static Bytes exampleSample(std::int32_t tick) {
        // The altitude is scaled by 30.48 / 100 so that the simple reading of identifier 73, which
        // multiplies by 100 / 30.48, gives 1523.40 back.
        return "regd" + i32(tick) + f64(1523.4 * 30.48 / 100) + i32(0x2250) + clock(14, 5, 9, 37);
    }

    TempDir dir;
    ServerState state;
    FakeGui gui{state};
};

TEST_F(IntakeFixture, SampleLinesOfTheExampleList) {
    recordExample(0, "Regflt");
    // Two samples in one block: the second is found only if the first takes exactly its 32 bytes
    // after "regd".
    receive(0, exampleSample(4711) + exampleSample(4712));
    // The log is still open when it is read, so each line has to reach the file by the time the
    // block has been handled.
    EXPECT_EQ(dir.read("Regflt"),
              "4711   1523.40   122.50    14:5:9.37   \r\n"
              "4712   1523.40   122.50    14:5:9.37   \r\n");
}

TEST_F(IntakeFixture, EachUsersSamplesGoToTheirOwnLog) {
    recordExample(0, "A");
    recordExample(1, "B");
    // User 1 comes first, so the order of arrival does not match the order of the slots.
    receive(1, exampleSample(2));
    receive(0, exampleSample(1));
    EXPECT_EQ(dir.read("A").substr(0, 4), "1   ");
    EXPECT_EQ(dir.read("B").substr(0, 4), "2   ");
}

TEST_F(IntakeFixture, SamplesWhileTheLogIsClosedAreLost) {
    recordExample(0, "Regflt");
    slot(0).flightLogFile.close();
    // The "regs" right behind the sample shows whether its bytes were skipped although no log
    // could take them.
    receive(0, exampleSample(1) + "regs");
    EXPECT_EQ(dir.read("Regflt"), "");
    EXPECT_EQ(slot(0).recordingActive, kOn);  // the sample was consumed whole
}

TEST_F(IntakeFixture, SampleShorterThanItsListIsNotReadPastItsEnd) {
    recordExample(0, "Regflt");
    // The list still has four entries, but the line must stop after the second, where the 12 bytes
    // end. The second message then starts at the right place, and its 3048 reads as 10000.00.
    slot(0).recordSampleSize = 12;  // the B and the N of the list, nothing more
    receive(0, "regd" + i32(7) + f64(0) + "regd" + i32(8) + f64(3048));
    EXPECT_EQ(dir.read("Regflt"), "7   0.00   \r\n8   10000.00   \r\n");
}

TEST_F(IntakeFixture, RegsStartsTheRecording) {
    receive(1, "regs");
    EXPECT_EQ(slot(1).recordingActive, kOn);
    EXPECT_EQ(slot(0).recordingActive, kOff);
}

TEST_F(IntakeFixture, RegeEndsTheRecordingAndTellsTheRecorderWindowWhose) {
    recordExample(1, "Regflt");
    receive(1, "regs");
    // A handle other than the default stands for an open recorder window; without one no message
    // is posted, as RegeWithTheRecorderWindowClosed checks.
    state.dialogs.flightRecorder = 0x77;
    // The sample follows "rege" in the same block, so it meets a log that is already closed and
    // must leave no line.
    receive(1, "rege" + exampleSample(9));
    EXPECT_EQ(slot(1).recordingActive, kOff);
    EXPECT_FALSE(slot(1).flightLogFile.beginLine());  // closed
    EXPECT_EQ(dir.read("Regflt"), "");
    using Private = std::tuple<WindowHandle, unsigned, std::uintptr_t, std::intptr_t>;
    // The 1 is the slot index of the user whose recording ended.
    EXPECT_EQ(gui.privates(), (std::vector<Private>{{0x77, WM_RECORDING_ENDED, 1, 0}}));
}

TEST_F(IntakeFixture, RegeWithTheRecorderWindowClosed) {
    recordExample(0, "Regflt");
    slot(0).recordingActive = kOn;
    receive(0, "rege");
    EXPECT_EQ(slot(0).recordingActive, kOff);
    EXPECT_FALSE(slot(0).flightLogFile.beginLine());  // closed
    EXPECT_TRUE(gui.privates().empty());
}

TEST_F(IntakeFixture, FailedWritesDoNotStopTheOtherUsersLines) {
    recordExample(1, "B");
    // /dev/full can be opened, but each write to it fails for lack of space, so the failure comes
    // with the lines and not with the opening.
    ASSERT_TRUE(slot(0).flightLogFile.open("/dev/full"));
    // Slot 0 did not go through recordExample, so it needs the list and the sample size for its
    // samples to be consumed whole.
    slot(0).recordingRequest = slot(1).recordingRequest;
    slot(0).recordSampleSize = 32;
    // The users alternate, so each of B's lines comes right after a failed write for slot 0.
    for (int k = 0; k < 3; ++k) {
        receive(0, exampleSample(k));
        receive(1, exampleSample(k));
    }
    const std::string log = dir.read("B");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
}

// A disk that fills up mid-recording: the log ends on the last line that fitted whole, and the
// operator is told once, on the GUI thread, which user's log it is; the transition log likewise.
TEST_F(IntakeFixture, LogThatCannotBeWrittenEndsOnALineEndAndIsToldOnce) {
    // Sets up the list and the formats; the log it opens is replaced by the one on the filling
    // disk below.
    recordExample(1, "unused");
    std::strcpy(slot(1).callsign, "ALPHA");
    std::strcpy(slot(0).callsign, "BRAVO");
    const std::size_t line = 40 + 2;  // the example line and its CR LF
    // The capacity is 2 * 42 + 13 = 97 bytes. With one-digit ticks a line takes 38, so two lines
    // use 76, and the third would need 114 and breaks off 21 bytes in. That partial line must not
    // remain in the contents.
    FillingDisk flightDisk(2 * line + 13);
    ASSERT_TRUE(slot(1).flightLogFile.open(flightDisk.file()));
    // Too small for even one line, so the transition log has to end up empty.
    FillingDisk transitionDisk(10);
    ASSERT_TRUE(slot(0).transitionLogFile.open(transitionDisk.file()));
    const Bytes crossing = "tran" + i32(0) + i32(1) + f64(1) + f64(2) + f64(3);
    // Several further writes follow the first failure on each disk, yet each log may raise only
    // one notice.
    for (int k = 0; k < 5; ++k) {
        receive(1, exampleSample(k));
        receive(0, crossing);
    }
    EXPECT_EQ(*flightDisk.contents,
              "0   1523.40   122.50    14:5:9.37   \r\n1   1523.40   122.50    14:5:9.37   \r\n");
    EXPECT_EQ(*transitionDisk.contents, "");
    EXPECT_TRUE(gui.boxes().empty());  // nothing waited on the connection thread
    // One wake for each failed log: the notices are pending until showPendingNotices, called here
    // in place of the GUI thread, turns them into boxes.
    EXPECT_EQ(gui.wakes(), 2);
    showPendingNotices(state);
    const auto boxes = gui.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    std::vector<std::string> texts = {boxes[0].text, boxes[1].text};
    // Sorted because the order of the two boxes is not part of what is checked.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Server cannot write the registration file of user ALPHA",
                                        "Server cannot write the transition file of user BRAVO"}));
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, MessageIcon::Error);
    }
    // The logs stay failed: no more lines, no more notices, until Register opens a new one.
    receive(1, exampleSample(9));
    showPendingNotices(state);
    // The first notices have already been shown, so a new raise would add a box here; the count
    // stays at 2 because a failed log raises nothing more.
    EXPECT_EQ(gui.boxes().size(), 2u);
    EXPECT_EQ(gui.wakes(), 2);
}

// A notice about a user is copied when raised: it names the user after the slot is gone, each
// user's notice is pending apart, and a raise while one is pending is that same notice.
TEST_F(IntakeFixture, UserNoticesArePendingForEachUserApart) {
    raiseUserNotice(state, kNoticeFlightLogWrite, "ALPHA");
    raiseUserNotice(state, kNoticeFlightLogWrite, "ALPHA");
    raiseUserNotice(state, kNoticeFlightLogWrite, "BRAVO");
    raiseUserNotice(state, kNoticeTransitionLogWrite, "ALPHA");
    // Released before the notices are shown, so the texts below cannot depend on the slot.
    releaseSlot(state.slots, gui, 1, ReleaseWay::Quit);
    // Four raises but three wakes: the repeated pair of kind and user joins the notice already
    // pending.
    EXPECT_EQ(gui.wakes(), 3);
    showPendingNotices(state);
    std::vector<std::string> texts;
    for (const auto& box : gui.boxes()) texts.push_back(box.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Server cannot write the registration file of user ALPHA",
                                        "Server cannot write the registration file of user BRAVO",
                                        "Server cannot write the transition file of user ALPHA"}));
    raiseUserNotice(state, kNoticeFlightLogWrite, "ALPHA");  // dismissed: shown again
    showPendingNotices(state);
    // The three boxes from the first showing plus the one raised again.
    EXPECT_EQ(gui.boxes().size(), 4u);
}

}  // namespace
