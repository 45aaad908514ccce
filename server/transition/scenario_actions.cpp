// The scenario's actions at a crossing: found and logged on the connection thread, carried out
// on the GUI thread.
#include "transition/scenario_actions.h"

#include <array>
#include <cstring>
#include <string>

#include "alerts/alerts.h"
#include "console/send_engine_command.h"
#include "platform/gui_port.h"
#include "platform/threads.h"
#include "recorder/presets.h"
#include "recorder/recording_start.h"
#include "shell/slots/server_state.h"

namespace {

constexpr int kMaxMatches = 16;  // actions one crossing starts; more are left out, and said
constexpr std::int64_t kBusyWaitMs = 1000;

bool takeRun(ScenarioQueue& q, ScenarioRun& run) {
    SpinGuard guard(q.lock);
    if (q.count == 0) return false;
    run = q.runs[q.first];
    q.first = (q.first + 1) % kScenarioQueueSize;
    --q.count;
    return true;
}

bool putRun(ScenarioQueue& q, const ScenarioRun& run) {
    SpinGuard guard(q.lock);
    if (q.count == kScenarioQueueSize) return false;
    q.runs[(q.first + q.count) % kScenarioQueueSize] = run;
    ++q.count;
    return true;
}

void tell(ServerState& state, const ScenarioRun& run, const char* what, const char* caption,
          MessageIcon icon) {
    const std::string text =
        std::string(run.callsign) + ": scenario " + run.action.line + ": " + what;
    state.gui->messageBox(text.c_str(), caption != nullptr ? caption : "Error", icon);
}

// The order in a sending cycle taken under the record lock: the user's release waits for that
// cycle before it frees the record. False when it is to be tried again (the cycle was busy).
bool failEngine(ServerState& state, const ScenarioRun& run) {
    SlotTable& table = state.slots;
    SendCycle cycle;
    UserSlot* s = nullptr;
    {
        SpinGuard guard(table.recordLock);
        if (!table.isAllocated(run.slot)) return true;  // the user has gone
        UserSlot& u = table.slot(run.slot);
        if (u.serial != run.serial || u.releasing.load() == kOn) return true;
        cycle = SendCycle(u);
        s = &u;
    }
    if (!cycle.taken() && cycle.result() == SendResult::Busy &&
        threads::monotonicMs() < run.giveUpMs)
        return false;
    const EngineOrder order{run.action.engine, EngineAction::Fail, CommandMode::Set};
    const EngineSendOutcome outcome = sendEngineCommand(*s, order, &cycle);
    cycle.giveBack();
    if (outcome.result != EngineSendResult::Sent) {
        const EngineSendMessage m = engineSendMessage(outcome.result);
        tell(state, run, m.text, m.caption, m.icon);
    }
    return true;
}

}  // namespace

void installScenario(UserSlot& slot, int first, const std::vector<ScenarioAction>& actions) {
    // The GUI thread alone writes the list, so it reads it here without the lock; the new list
    // is built outside the lock, which the connection thread takes at every crossing, and only
    // swapped in under it.
    std::vector<ScenarioAction> next;
    next.reserve(slot.scenario.actions.size() + actions.size());
    for (const ScenarioAction& a : slot.scenario.actions)
        if (a.zone < first) next.push_back(a);
    for (ScenarioAction a : actions) {
        a.zone = first + a.zone - 1;
        next.push_back(a);
    }
    SpinGuard guard(slot.scenario.lock);
    slot.scenario.actions.swap(next);
}

void runCrossingScenario(ServerState& state, int slot, int zone, int face) {
    UserSlot& s = state.slots.slot(slot);
    std::array<ScenarioAction, kMaxMatches> found;
    int count = 0, more = 0;
    {
        SpinGuard guard(s.scenario.lock);
        for (const ScenarioAction& a : s.scenario.actions) {
            if (a.zone != zone || (a.face >= 0 && a.face != face)) continue;
            if (count < kMaxMatches)
                found[static_cast<std::size_t>(count++)] = a;
            else
                ++more;
        }
    }
    bool queued = false;
    for (int k = 0; k < count; ++k) {
        const ScenarioAction& a = found[static_cast<std::size_t>(k)];
        writeScenarioLine(state.alerts, s, a.line);
        if (a.kind == ScenarioKind::Alert) continue;
        ScenarioRun run;
        run.slot = slot;
        run.serial = s.serial;
        std::memcpy(run.callsign, s.callsign, sizeof run.callsign);
        run.callsign[sizeof run.callsign - 1] = '\0';
        run.action = a;
        run.giveUpMs = threads::monotonicMs() + kBusyWaitMs;
        if (putRun(state.scenarioRuns, run))
            queued = true;
        else
            writeScenarioLine(state.alerts, s, "too many actions at once: the last one dropped");
    }
    if (more > 0)
        writeScenarioLine(state.alerts, s,
                          "more than 16 actions for one crossing: the rest left out");
    if (queued) state.gui->wakeForNotices();
}

void runQueuedScenarioActions(ServerState& state) {
    ScenarioRun run;
    // Each run is taken off the queue before it is carried out: a message box it shows lets
    // this be called again meanwhile, and that call takes the next one.
    int left = kScenarioQueueSize;
    bool again = false;
    while (left-- > 0 && takeRun(state.scenarioRuns, run)) {
        switch (run.action.kind) {
            case ScenarioKind::FailEngine:
                if (!failEngine(state, run)) {
                    putRun(state.scenarioRuns, run);
                    again = true;
                }
                break;
            case ScenarioKind::StartPreset:
                if (!startScenarioPreset(state, run)) {
                    putRun(state.scenarioRuns, run);
                    again = true;
                }
                break;
            case ScenarioKind::Alert:
                break;
        }
    }
    // A busy cycle is tried again on the next wake, soon.
    if (again) state.gui->wakeForNotices();
}

bool startScenarioPreset(ServerState& state, const ScenarioRun& run) {
    Preset preset;
    std::string error;
    const std::string name = run.action.text;
    if (!isPresetName(name) || !readPresetFile(presetPath(state.serverDir, name), preset, error)) {
        // The debrief preset is the Flight recorder's own, file or not.
        if (name != "Debrief") {
            const std::string text = "the preset " + name + " cannot be used" +
                                     (error.empty() ? std::string() : ": " + error);
            tell(state, run, text.c_str(), "Warning", MessageIcon::Warning);
            return true;
        }
        preset = debriefPreset();
    }
    // The slot's sending cycle, taken under the record lock, keeps the user from being freed
    // while the preset starts, as Record all does.
    SlotTable& table = state.slots;
    SendCycle cycle;
    {
        SpinGuard guard(table.recordLock);
        if (!table.isAllocated(run.slot)) return true;  // the user has gone
        UserSlot& u = table.slot(run.slot);
        if (u.serial != run.serial || u.releasing.load() == kOn) return true;
        cycle = SendCycle(u);
    }
    if (!cycle.taken() && cycle.result() == SendResult::Busy &&
        threads::monotonicMs() < run.giveUpMs)
        return false;
    const RecordingStart result = startPreset(state, run.slot, preset, &cycle);
    cycle.giveBack();
    if (result != RecordingStart::Started) {
        const RecordingMessage m = recordingStartMessage(result);
        tell(state, run, m.text, m.caption, m.icon);
    }
    return true;
}
