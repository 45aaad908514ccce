// The receive path and a lesson's grading allocate nothing: every allocation made while blocks go
// through intakeReceive, or snapshots through the grader, is counted by replacing the global
// operator new.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "flight_snapshot.h"
#include "intake/intake.h"
#include "intake_mix.h"
#include "lessons/lesson_file.h"
#include "lessons/navi_sample.h"
#include "null_gui.h"
#include "replaced_new.h"
#include "shell/slots/server_state.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

// Every form of the global operators goes to malloc and free (replaced_new.h), so that none is
// mixed with a sanitizer's own.
void* testAllocation(std::size_t size) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}

// One admitted user in a server of one slot, its gui a null one.
class IntakeAllocation : public ::testing::Test {
  protected:
    void SetUp() override { state.gui = &gui; }
    UserSlot& admitted() {
        EXPECT_TRUE(state.slots.create(1));
        EXPECT_TRUE(allocateSlot(state.slots, 0, 1));
        UserSlot& s = state.slots.slot(0);
        s.admitted = kOn;
        return s;
    }
    ServerState state;
    NullGui gui;
};

TEST_F(IntakeAllocation, ReceivingWholeAndCutBlocksAllocatesNothing) {
    UserSlot& s = admitted();
    s.recordSampleSize = kMixSampleSize;
    s.windows[kNavigationViewEntry] = 0x10;
    s.windows[kEngineControlsEntry] = 0x20;
    // The samples are written to an open flight log: ten N values, the mix's sample size.
    for (int k = 0; k < 10; ++k) s.recordingRequest.setVar(k, static_cast<std::int16_t>(73 + k), 1);
    s.recordingRequest.setVarCount(10);
    ASSERT_TRUE(s.flightLogFile.open("/dev/null"));
    const std::string stream = intakeMix(400000) + "xx stray";

    counting = true;
    for (std::size_t piece : {std::size_t(kRecvBlockMax), std::size_t(97), std::size_t(3)}) {
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            const std::size_t n = std::min(piece, stream.size() - at);
            intakeReceive(state, 0, reinterpret_cast<const unsigned char*>(stream.data()) + at,
                          static_cast<int>(n));
        }
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(state.commErrorBytes, 0);
}

// Alerts that start and end on nearly every "navi" section, each writing its line to an open
// alerts log: judging them and writing the lines allocate nothing.
TEST_F(IntakeAllocation, JudgingAlertsAndWritingTheirLinesAllocatesNothing) {
    UserSlot& s = admitted();
    std::strcpy(s.callsign, "ALPHA");
    ASSERT_TRUE(state.alerts.log.open("/dev/null"));
    state.alerts.clock = [](AlertTime& t) { t = {2026, 12, 24, 20, 0, 0}; };
    // Every snapshot judged at once: no onset, no clear time, no margins.
    AlertLimits& l = state.alerts.limits;
    l.onsetS = l.clearS = l.bankMarginDeg = l.gMargin = l.sinkMarginFtMin = 0;
    state.alerts.ready = 1;
    std::string stream;
    for (int k = 0; k < 200; ++k) {
        Flight f;
        f.stallWarning = k % 2;
        f.overspeedWarning = k % 3 == 0;
        f.bankDeg = k % 4 < 2 ? 70 : 10;
        f.g = k % 5 == 0 ? 4.5 : 1;
        f.verticalFtMin = k % 2 ? -2000 : 0;
        f.altitudeFt = 500;
        const auto body = naviBody(f);
        stream += "navi";
        stream.append(reinterpret_cast<const char*>(body.data()), body.size());
    }

    counting = true;
    intakeReceive(state, 0, reinterpret_cast<const unsigned char*>(stream.data()),
                  static_cast<int>(stream.size()));
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_NE(s.alerts.active, 0u);
}

// A lesson graded on many snapshots, with excursions starting and ending and its steps ending:
// grading a snapshot allocates nothing (the steps' grades are made when the lesson starts).
TEST(LessonAllocation, GradingSnapshotsAllocatesNothing) {
    Lesson lesson;
    LessonFileError error;
    ASSERT_TRUE(
        readLessonFile("step hold altitude 3000 heading 0 speed 100 time 5\n"
                       "step steep-turn\n"
                       "step slow-flight speed 100 time 5\n",
                       lesson, error));
    LessonGrader grader;
    grader.start(lesson);
    std::vector<std::array<unsigned char, kNavBodySize>> bodies;
    for (int k = 0; k < 200; ++k) {
        Flight f;
        f.altitudeFt = k % 7 < 3 ? 3000 : 3300;
        f.stallWarning = k % 5 == 0;
        f.bankDeg = k > 40 && k < 100 ? 45 : 0;
        bodies.push_back(naviBody(f));
    }
    LessonSample sample;
    int ended = 0;
    counting = true;
    for (int k = 0; k < 200; ++k) {
        lessonSampleOfNavi(bodies[static_cast<std::size_t>(k)].data(),
                           static_cast<std::uint32_t>(k) * 250, sample);
        ended += grader.take(sample) >= 0;
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_GE(ended, 1);
}
