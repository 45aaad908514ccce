// Record all and Stop all: the users taken from the slot table, each one's start or stop in its
// own sending cycle held from the check on (so that the user cannot be freed meanwhile), and the
// summary of who did and who did not, and why.
#include "board/board_record_all.h"

#include <string>
#include <vector>

#include "base/display_text.h"
#include "platform/board_port.h"
#include "platform/threads.h"
#include "recorder/presets.h"
#include "recorder/recording_start.h"
#include "shell/slots/server_state.h"

namespace {

// How long a user's sending cycle is waited for when another sender (the poll thread's request)
// has it: many times one send, and short enough for the operator not to notice.
constexpr int kCycleWaitMs = 200;

struct Target {
    int slot;
    std::uint32_t serial;
    std::string callsign;
};

std::vector<Target> targets(ServerState& state, BoardChoice choice) {
    std::vector<Target> out;
    SlotTable& table = state.slots;
    SpinGuard guard(table.recordLock);
    for (int i = 0; i < table.slotCount; ++i) {
        if (!table.isAllocated(i)) continue;
        const UserSlot& s = table.slot(i);
        if (s.admitted != kOn || s.releasing.load() == kOn) continue;
        if (choice.slot >= 0 && (i != choice.slot || s.serial != choice.serial)) continue;
        out.push_back({i, s.serial, s.callsign});
    }
    return out;
}

// What a user's turn found before anything was done.
enum class Turn { Held, Gone, NotRecording, Running, Disconnected, Busy };

// Takes the target's sending cycle while it is still the same user, waiting a little for another
// sender. Running, NotRecording and Disconnected are told before any cycle is taken; a
// disconnected user's stop is made here, under the lock that keeps the user.
Turn takeTurn(ServerState& state, const Target& t, bool starting, SendCycle& cycle,
              RecordingStop& endedHere) {
    SlotTable& table = state.slots;
    const std::int64_t until = threads::monotonicMs() + kCycleWaitMs;
    for (;;) {
        {
            SpinGuard guard(table.recordLock);
            if (!table.isAllocated(t.slot)) return Turn::Gone;
            UserSlot& s = table.slot(t.slot);
            if (s.serial != t.serial || s.releasing.load() == kOn) return Turn::Gone;
            const bool recording = s.recordingActive.load() == kOn;
            if (starting && recording) return Turn::Running;
            if (!starting && !recording) return Turn::NotRecording;
            if (s.connState.load() != kConnected) {
                if (!starting) endedHere = stopRecording(state, t.slot, true);
                return Turn::Disconnected;
            }
            cycle = SendCycle(s);
            if (cycle.taken()) return Turn::Held;
        }
        if (threads::monotonicMs() >= until) return Turn::Busy;
        threads::sleepMs(1);
    }
}

void addName(std::string& list, const std::string& name) {
    if (!list.empty()) list += ", ";
    list += name;
}

void addReason(std::string& list, const std::string& name, const char* reason) {
    list += "\n" + name + ": " + reason;
}

void showSummary(BoardPort& port, const char* doneHead, const std::string& done, int doneCount,
                 const std::string& notDone, const char* nothing) {
    std::string text;
    if (doneCount == 0 && notDone.empty()) {
        text = nothing;
    } else {
        text = doneHead;
        text += " (" + formatNumber("%d", doneCount) + "): " + (done.empty() ? "none" : done);
        if (!notDone.empty()) text += "\n\nNot done:" + notDone;
    }
    port.messageBox(text.c_str(), "Info",
                    notDone.empty() ? MessageIcon::Information : MessageIcon::Warning);
}

}  // namespace

void recordAll(BoardPort& port, ServerState& state, BoardChoice choice) {
    Preset preset;
    if (!choosePreset(port, state.serverDir, preset)) return;
    std::string started, refused;
    int startedCount = 0;
    for (const Target& t : targets(state, choice)) {
        SendCycle cycle;
        RecordingStop unused = RecordingStop::NotRecording;
        RecordingStart result = RecordingStart::SendBusy;
        switch (takeTurn(state, t, true, cycle, unused)) {
            case Turn::Gone:
            case Turn::NotRecording:
                continue;
            case Turn::Running:
                result = RecordingStart::Running;
                break;
            case Turn::Disconnected:
                result = RecordingStart::Disconnected;
                break;
            case Turn::Busy:
                break;
            case Turn::Held:
                result = startPreset(state, t.slot, preset, &cycle);
                break;
        }
        if (result == RecordingStart::Started) {
            addName(started, t.callsign);
            ++startedCount;
        } else {
            addReason(refused, t.callsign, recordingStartMessage(result).text);
        }
    }
    showSummary(port, "Recording started", started, startedCount, refused, "No user to record");
}

void stopAll(BoardPort& port, ServerState& state, BoardChoice choice) {
    std::string stopped, refused;
    int stoppedCount = 0;
    for (const Target& t : targets(state, choice)) {
        SendCycle cycle;
        RecordingStop result = RecordingStop::SendBusy;
        switch (takeTurn(state, t, false, cycle, result)) {
            case Turn::Gone:
            case Turn::Running:
                continue;
            case Turn::NotRecording:
                // Said only of the one user the operator picked.
                if (choice.slot >= 0) addReason(refused, t.callsign, "not recording");
                continue;
            case Turn::Disconnected:  // ended here by takeTurn
            case Turn::Busy:
                break;
            case Turn::Held:
                result = stopRecording(state, t.slot, true, &cycle);
                break;
        }
        if (result == RecordingStop::Asked || result == RecordingStop::EndedHere) {
            addName(stopped, t.callsign);
            ++stoppedCount;
        } else {
            addReason(refused, t.callsign, recordingStopMessage(result).text);
        }
    }
    showSummary(port, "Recording stopped", stopped, stoppedCount, refused, "No recording to stop");
}
