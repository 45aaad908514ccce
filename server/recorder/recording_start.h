// Starting and stopping a user's recording with Register's and Stop register's rules, for the
// Flight recorder window and for whoever starts a recording without it (a preset for a slot, the
// Board's Record all). Opens and closes no window.
#pragma once

#include <cstdint>

#include "dialog/window_messages.h"
#include "net/cycle/send_cycle.h"

struct Preset;
struct ServerState;

// How a start went: Started, or the refusal whose message the operator gets.
enum class RecordingStart {
    Started,
    Running,       // the user's recording runs already
    Disconnected,  // the user is disconnected
    NoDelay,
    NoVariables,
    NoMeasure,
    NoCondition,
    InvalidVariable1,
    InvalidCompare1,
    InvalidVariable2,
    InvalidCompare2,
    NoLogFile,  // no Regflt (nor Regflt1 to Regflt9) could be created in the user's folder
    SendBusy,   // the request did not go out: no recording runs
    SendShort,
};

struct RecordingMessage {
    const char* text;  // nullptr for Started
    const char* caption;
    MessageIcon icon;
};
RecordingMessage recordingStartMessage(RecordingStart result);

// The numbers Register reads where the operator typed them, each only when its test comes (a
// refusal before leaves the ones after unread).
class RecordingInputs {
  public:
    virtual ~RecordingInputs() = default;
    virtual std::int32_t delayMs() = 0;
    virtual std::int32_t measureCount() = 0;           // Fix number only
    virtual double conditionValue(int condition) = 0;  // Condition only, once both tests passed
};

// Register's tests in their order on the slot's request, then the flight log and its column file,
// then "regs" and the request. The slot must be allocated; on the GUI thread. `held`, when
// given, is the slot's sending cycle taken by the caller (who keeps the slot from being freed
// with it): the request goes out in it; otherwise a cycle is taken for it.
RecordingStart startRecording(ServerState& state, int slot, RecordingInputs& inputs,
                              SendCycle* held = nullptr);

// Puts the preset into the slot's recorder list and starts it in Fix number mode. A slot that
// records keeps its list and gets Running; a disconnected one keeps it too. `held` as above.
RecordingStart startPreset(ServerState& state, int slot, const Preset& preset,
                           SendCycle* held = nullptr);

// How a stop went.
enum class RecordingStop {
    Asked,         // "rego" went out: the recording ends with the client's "rege"
    EndedHere,     // the user is disconnected: the log was closed and the recording ended here
    NotRecording,  // nothing to stop
    SendBusy,
    SendShort,
};
// Stop register's rule for the slot: "rego" to a connected user, the end at once for a
// disconnected one. NotRecording only when `onlyRecording` and the slot does not record.
// `held` as for startRecording.
RecordingStop stopRecording(ServerState& state, int slot, bool onlyRecording,
                            SendCycle* held = nullptr);
// The message of a failed stop (SendBusy, SendShort); text nullptr otherwise.
RecordingMessage recordingStopMessage(RecordingStop result);
