// The transition log: the crossing record, the out-of-range rule on coordinates and values, the
// log's opening on Activate, and the client's notices applied to the slot.
#include "transition/transition_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "intake/framing.h"
#include "recorder/flight_log.h"
#include "recorder/variable_catalogue.h"
#include "shell/slots/slot_table.h"
#include "temp_dir.h"
#include "transition/transition_notices.h"
#include "wire_bytes.h"

namespace {

using wire::f64;
using wire::i32;

using Bytes = std::string;

Bytes tran(int zone, int face, double x, double y, double z, const Bytes& values = "") {
    return "tran" + i32(zone) + i32(face) + f64(x) + f64(y) + f64(z) + values;
}

// A slot whose folder is a temporary one, with its transition log open there.
struct Slot {
    Slot() {
        slot->userDir = dir.path;
        EXPECT_TRUE(openTransitionLog(*slot));
    }
    // Writes the sections as the intake would and gives back the whole log.
    std::string write(const Bytes& section) {
        EXPECT_EQ(writeCrossingRecord(*slot, reinterpret_cast<const unsigned char*>(section.data()),
                                      static_cast<int>(section.size())),
                  static_cast<int>(section.size()));
        return dir.read("transition.dat");
    }
    // Gives zone z the variables and the sample size that Add load computes.
    void actions(int z, std::initializer_list<std::pair<int, int>> vars) {
        for (auto [id, code] : vars) slot->zoneActions[z].add(id, code);
        slot->zoneFormats[z].zoneSampleSize = slot->zoneActions[z].sampleSize();
    }

    TempDir dir;
    std::unique_ptr<UserSlot> slot = std::make_unique<UserSlot>();
};

TEST(TransitionLog, RecordOfAZoneWithoutActions) {
    Slot s;
    EXPECT_EQ(s.write(tran(2, 1, 12.5, -3.25, 250)),
              "Transition Num: 2  Num face: 1  X: 12.50000000000  Y: -3.25000000000  Z: "
              "250.00000000000    Data  \r\n");
}

TEST(TransitionLog, OutOfRangeCoordinatesAreScientificEachOnItsOwn) {
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {1e9, "1000000000.00000000000"},  {-1e9, "-1000000000.00000000000"},
        {1e9 + 0.5, "1.00000000050e+09"}, {1e-10, "1.00000000000e-10"},
        {0.0, "0.00000000000e+00"},       {1e-9, "0.00000000100"},
    };
    for (const auto& c : cases) {
        Slot s;
        EXPECT_EQ(s.write(tran(7, -2, c.x, -3.25, 250)),
                  std::string("Transition Num: 7  Num face: -2  X: ") + c.text +
                      "  Y: -3.25000000000  Z: 250.00000000000    Data  \r\n")
            << c.x;
    }
}

TEST(TransitionLog, ValuesFollowTheRuleHereAndNotInTheFlightLog) {
    Slot s;
    constexpr int kAltitude = 73;
    s.actions(0, {{kAltitude, kValueN}, {kAltitude, kValueN}, {9, kValueB}});
    s.slot->zoneFormats[0].formats[1] = {1, 2, 0, 1};
    const Bytes values = f64(0.0) + f64(1523.4) + i32(-4711);
    EXPECT_EQ(s.write(tran(0, 3, 1, 2, 3, values)),
              "Transition Num: 0  Num face: 3  X: 1.00000000000  Y: 2.00000000000  Z: "
              "3.00000000000    Data  0.000000e+00   1523.40   -4711   \r\n");

    // The same value in the flight log keeps its own notation.
    s.slot->recordingRequest.setVar(0, kAltitude, kValueN);
    s.slot->recordingRequest.setVarCount(1);
    ASSERT_TRUE(s.slot->flightLogFile.open(s.dir.file("Regflt").c_str()));
    const Bytes zero = f64(0.0);
    writeSampleLine(*s.slot, reinterpret_cast<const unsigned char*>(zero.data()), 8);
    EXPECT_EQ(s.dir.read("Regflt"), "0.000000   \r\n");
}

TEST(TransitionLog, SystemTimeAndOrientedPosition) {
    Slot s;
    s.actions(5, {{kSystemTimeId, kSpecialTypeWord}, {kOrientedPositionId, kSpecialTypeWord}});
    // A point 0.001 degree north of the reference, which heads east: straight to its left.
    s.slot->referencePosition = {45, 8, 1000, 90};
    const Bytes values = i32(14) + i32(5) + i32(9) + i32(37) + f64(45.001) + f64(8) + f64(1250);
    EXPECT_EQ(s.write(tran(5, 0, 1, 1, 1, values)),
              "Transition Num: 5  Num face: 0  X: 1.00000000000  Y: 1.00000000000  Z: "
              "1.00000000000    Data  14:5:9.37   PosX: 0.000000e+00  PosY: 111.130556  "
              "PosZ: 250.000000   \r\n");
}

TEST(TransitionLog, ClosedLogLosesTheRecordAndZonesOutsideNameNone) {
    Slot s;
    s.actions(1, {{1, kValueN}});
    s.slot->transitionLogFile.close();
    const Bytes section = tran(1, 0, 1, 2, 3, f64(4));
    EXPECT_EQ(writeCrossingRecord(*s.slot, reinterpret_cast<const unsigned char*>(section.data()),
                                  static_cast<int>(section.size())),
              44);
    EXPECT_EQ(s.dir.read("transition.dat"), "");
    const Bytes outside = tran(128, 0, 1, 2, 3);
    EXPECT_EQ(writeCrossingRecord(*s.slot, reinterpret_cast<const unsigned char*>(outside.data()),
                                  kTranHeaderSize),
              kTranHeaderSize);
}

TEST(TransitionLog, ActivateEmptiesTheLogButNotWhileItIsOpen) {
    Slot s;
    s.write(tran(0, 0, 1, 1, 1));
    EXPECT_FALSE(openTransitionLog(*s.slot));  // still open: the records so far are kept
    EXPECT_NE(s.write(tran(0, 1, 1, 1, 1)).find("Num face: 1"), std::string::npos);
    s.slot->transitionLogFile.close();
    ASSERT_TRUE(openTransitionLog(*s.slot));
    EXPECT_EQ(s.dir.read("transition.dat"), "");
}

TEST(TransitionLog, ActivateWritesTheZonesColumnsBesideTheLog) {
    Slot s;
    s.slot->transitionLogFile.close();
    s.slot->transitionsHeld = 2;
    s.actions(0, {{73, kValueN}, {kSystemTimeId, kSpecialTypeWord}});
    s.actions(3, {{kOrientedPositionId, kSpecialTypeWord}});  // uploaded, not yet counted
    s.slot->zoneFormats[0].formats[0] = {1, 4, 1, 0};
    s.slot->referencePosition = {-12.25, 130, 5, 0};
    ASSERT_TRUE(openTransitionLog(*s.slot));
    // Zone 1 is held and reports no values; zone 2 is neither held nor listed.
    const std::string cols = s.dir.read("transition.dat.cols");
    const std::size_t started = cols.find("started\t");
    ASSERT_NE(started, std::string::npos) << cols;
    const std::size_t user = cols.find("\r\n", started) + 2;
    const std::size_t rest = cols.find("\r\n", user) + 2;
    EXPECT_EQ(cols.substr(user, 5), "user\t");
    EXPECT_EQ(cols.substr(0, started) + cols.substr(rest),
              "KES columns\t1\ttransition\r\n"
              "zone\t0\t2\r\n"
              "column\t1\t73\tPLANE_ALTITUDE\tN\tscientific\t4\tsimple\r\n"
              "column\t2\t-1\tSystem Time\tS\tfixed\t6\traw\r\n"
              "zone\t1\t0\r\n"
              "zone\t3\t1\r\n"
              "column\t1\t-2\tOriented Position\tS\tfixed\t6\traw\t-12.25\t130\t5\t0\r\n");
}

TEST(TransitionNotices, ChangeTheSlotsMirrorOfTheClient) {
    Slot s;
    UserSlot& u = *s.slot;
    applyTransitionAcknowledgement(u, (1024 + 4) | 3u << 16);
    EXPECT_EQ(u.transitionsHeld, 3);
    applyTransitionAcknowledgement(u, 1024 + 2);
    EXPECT_EQ(u.transitionActive, kOn);
    EXPECT_TRUE(u.transitionLogFile.isOpen());
    // Engine acknowledgements and other transition codes change nothing.
    for (std::uint32_t other : {4u | 7u << 16, 1024u, 1024u + 5, 2048u + 4})
        applyTransitionAcknowledgement(u, other);
    EXPECT_EQ(u.transitionsHeld, 3);
    EXPECT_EQ(u.transitionActive, kOn);
    applyTransitionAcknowledgement(u, 1024 + 1);
    EXPECT_EQ(u.transitionActive, kOff);
    EXPECT_FALSE(u.transitionLogFile.isOpen());
    applyTransitionAcknowledgement(u, 1024 + 3);
    EXPECT_EQ(u.transitionsHeld, 0);
}

TEST(TransitionNotices, ACountBeyondTheZoneEntriesIsTheClientsErrorAndChangesNoCount) {
    Slot s;
    UserSlot& u = *s.slot;
    EXPECT_TRUE(applyTransitionAcknowledgement(u, (1024 + 4) | 128u << 16));
    EXPECT_EQ(u.transitionsHeld, 128);
    for (std::uint32_t count : {129u, 65535u}) {
        u.zonesUploaded = 2;
        EXPECT_FALSE(applyTransitionAcknowledgement(u, (1024 + 4) | count << 16)) << count;
        EXPECT_EQ(u.transitionsHeld, 128) << count;
        // An answer to the upload all the same: its zones are no longer waited for.
        EXPECT_EQ(u.zonesUploaded, 0) << count;
    }
    // Its answer to "rest" also ends the wait.
    u.zonesUploaded = 2;
    EXPECT_TRUE(applyTransitionAcknowledgement(u, 1024 + 3));
    EXPECT_EQ(u.zonesUploaded, 0);
}

}  // namespace
