// intakeReceive: the framing of a received block, with the server's handlers behind it.
#include "intake/intake.h"

#include "alerts/alerts.h"
#include "base/little_endian.h"
#include "base/trace.h"
#include "intake/framing.h"
#include "intake/framing_impl.h"
#include "intake/notices.h"
#include "intake/snapshots.h"
#include "lessons/lesson_runs.h"
#include "recorder/flight_log.h"
#include "shell/slots/server_state.h"
#include "transition/scenario_actions.h"
#include "transition/transition_log.h"
#include "transition/transition_notices.h"
#include "wire/tags.h"

namespace {

// Final, so that the framing made for it calls each handler directly.
class ServerIntake final : public IntakeHandlers {
  public:
    explicit ServerIntake(ServerState& state) : state_(state) {}

    void snapshot(int slot, SnapshotKind kind, const unsigned char* body) override {
        if (trace::on()) trace::framed(slot, tagWord(inbound::snapshot(kind).text));
        storeSnapshot(state_, slot, kind, body, arrival_);
    }
    // A transition notice changes the slot's mirror of the client before the Transition
    // window, if open, shows it. An impossible zone count is the client's error: said once
    // while it is on screen, and the window shows the count kept.
    void acknowledgement(int slot, std::uint32_t value) override {
        if (trace::on()) trace::framed(slot, tagWord(inbound::kCont.text));
        if (!applyTransitionAcknowledgement(state_.slots.slot(slot), value))
            raiseNotice(state_, kNoticeBadZoneCount);
        routeAcknowledgement(state_, slot, value);
    }
    void recordingStarted(int slot) override {
        if (trace::on()) trace::framed(slot, tagWord(inbound::kRegs.text));
        ::recordingStarted(state_.slots.slot(slot));
    }
    void recordingEnded(int slot) override {
        if (trace::on()) trace::framed(slot, tagWord(inbound::kRege.text));
        ::recordingEnded(state_, slot);
    }
    // A log that could not be written (a full disk) is told to the operator once, without
    // holding this thread.
    void sample(int slot, const unsigned char* body, int length) override {
        if (trace::on()) trace::framed(slot, tagWord(inbound::kRegd.text));
        UserSlot& s = state_.slots.slot(slot);
        // No log open, the usual case: the line would be dropped, and no failure can wait to be
        // taken (it is taken right after the line that failed).
        if (!s.flightLogFile.mayTakeLine()) return;
        writeSampleLine(s, body, length);
        if (s.flightLogFile.takeWriteFailure())
            raiseUserNotice(state_, kNoticeFlightLogWrite, s.callsign);
    }
    void crossing(int slot, const unsigned char* section, int length) override {
        if (trace::on()) trace::framed(slot, tagWord(inbound::kTran.text));
        UserSlot& s = state_.slots.slot(slot);
        writeCrossingRecord(s, section, length);
        gradeLessonCrossing(s, static_cast<int>(le::getI32(section + 4)));
        if (s.transitionLogFile.takeWriteFailure())
            raiseUserNotice(state_, kNoticeTransitionLogWrite, s.callsign);
        // What the user's scenario starts at this zone and face.
        if (length >= 12)
            runCrossingScenario(state_, slot, le::getI32(section + 4), le::getI32(section + 8));
    }
    void quit(int slot) override {
        if (trace::on()) trace::framed(slot, tagWord(inbound::kQuit.text));
        endAlertsOf(state_.alerts, state_.slots.slot(slot), "quit");
        releaseSlot(state_.slots, *state_.gui, slot, ReleaseWay::Quit);
    }
    void badCommand() override { raiseNotice(state_, kNoticeBadCommand); }

  private:
    ServerState& state_;
    ArrivalTime arrival_;  // of the block being framed
};

}  // namespace

void intakeReceive(ServerState& state, int i, int count) {
    ServerIntake handlers(state);
    UserSlot& s = state.slots.slot(i);
    const SectionSizes sizes{s.recordSampleSize, s.zoneFormats};
    framing_impl::frameReceivedWith(s.framing, sizes, i, count, handlers, state.commErrorBytes);
}

void intakeReceive(ServerState& state, int i, const unsigned char* bytes, int count) {
    ServerIntake handlers(state);
    UserSlot& s = state.slots.slot(i);
    const SectionSizes sizes{s.recordSampleSize, s.zoneFormats};
    framing_impl::frameBytesWith(s.framing, sizes, i, bytes, count, handlers, state.commErrorBytes);
}
