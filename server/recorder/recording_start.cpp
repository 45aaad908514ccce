// Register's and Stop register's rules on one slot, without a window: the tests in their order,
// the flight log and its column file, the request on the wire.
#include "recorder/recording_start.h"

#include <string>

#include "net/cycle/send_failure_messages.h"
#include "platform/files.h"
#include "platform/utc_clock.h"
#include "recorder/column_file.h"
#include "recorder/presets.h"
#include "recorder/variable_catalogue.h"
#include "shell/slots/server_state.h"

namespace {

constexpr int kMaxLogDigit = 9;  // Regflt, then Regflt1 to Regflt9

RecordingMessage sendMessage(SendResult result) {
    const SendFailureMessage m = sendFailureMessage(SendPlace::FlightRecorder, result);
    return {m.text, m.caption, m.icon};
}

RecordingStart fromSend(SendResult sent) {
    if (sent == SendResult::Sent) return RecordingStart::Started;
    return sent == SendResult::Busy ? RecordingStart::SendBusy : RecordingStart::SendShort;
}

// "regs" and the request block to the slot's user, in the held cycle or one of its own.
SendResult sendRequest(UserSlot& s, SendCycle* held) {
    SendCycle own;
    if (held == nullptr) own = SendCycle(s);
    SendCycle& cycle = held != nullptr ? *held : own;
    // "regs" and its block in one cycle, so that no other sender's bytes (a poll request) come
    // between them.
    if (cycle.taken() && cycle.send("regs", 4))
        cycle.send(s.recordingRequest.bytes(), RecordingRequest::kSize);
    return cycle.result();
}

RecordingStart checkConditions(RecordingRequest& r, RecordingInputs& inputs) {
    if (r.condActive(0) != 1 && r.condActive(1) != 1) return RecordingStart::NoCondition;
    const RecordingStart invalidVariable[2] = {RecordingStart::InvalidVariable1,
                                               RecordingStart::InvalidVariable2};
    const RecordingStart invalidCompare[2] = {RecordingStart::InvalidCompare1,
                                              RecordingStart::InvalidCompare2};
    for (int c = 0; c < 2; ++c) {
        if (r.condActive(c) != 1) continue;
        if (r.condVarId(c) == 0) return invalidVariable[c];
        if (r.condCompare(c) == 0) return invalidCompare[c];
    }
    for (int c = 0; c < 2; ++c) r.setCondValue(c, inputs.conditionValue(c));
    return RecordingStart::Started;
}

bool openFlightLog(UserSlot& s) {
    const std::string base = std::string(s.userDir) + files::pathSeparator() + "Regflt";
    // Regflt may be held by another program; the first of Regflt1 to Regflt9 that opens is used.
    for (int digit = 0; digit <= kMaxLogDigit; ++digit) {
        const std::string path = digit == 0 ? base : base + static_cast<char>('0' + digit);
        if (s.flightLogFile.open(path.c_str())) {
            // Beside the log, under its name; a column file or time index that cannot be
            // written leaves the recording as it is (a reader then numbers the columns, or
            // times the lines by the delay).
            writeFlightColumns(path, s, utc::nowMs());
            s.flightTimeIndex.open(path);
            return true;
        }
    }
    return false;
}

// A preset's numbers, as they stand in it.
class PresetInputs : public RecordingInputs {
  public:
    explicit PresetInputs(const Preset& p) : preset_(p) {}
    std::int32_t delayMs() override { return preset_.delayMs; }
    std::int32_t measureCount() override { return preset_.measureCount; }
    double conditionValue(int) override { return 0; }

  private:
    const Preset& preset_;
};

}  // namespace

RecordingMessage recordingStartMessage(RecordingStart result) {
    switch (result) {
        case RecordingStart::Started:
            return {nullptr, nullptr, MessageIcon::Information};
        case RecordingStart::Running:
            return {"Registration is actually running, stop register before a new one", "ERROR",
                    MessageIcon::Warning};
        case RecordingStart::Disconnected:
            return {"User is actually disconnected", "ERROR", MessageIcon::Warning};
        case RecordingStart::NoDelay:
            return {"Delay time not set", "ERROR", MessageIcon::Error};
        case RecordingStart::NoVariables:
            return {"No variables to register are set", "ERROR", MessageIcon::Error};
        case RecordingStart::NoMeasure:
            return {"Incorrect measure number", "ERROR", MessageIcon::Error};
        case RecordingStart::NoCondition:
            return {"No condition set,cannot initialize registration", "ERROR", MessageIcon::Error};
        case RecordingStart::InvalidVariable1:
            return {"Invalid condition for variable #1", "ERROR", MessageIcon::Error};
        case RecordingStart::InvalidCompare1:
            return {"Invalid compare operator set for variable #1", "ERROR", MessageIcon::Error};
        case RecordingStart::InvalidVariable2:
            return {"Invalid condition for variable #2", "ERROR", MessageIcon::Error};
        case RecordingStart::InvalidCompare2:
            return {"Invalid compare operator set for variable #2", "ERROR", MessageIcon::Error};
        case RecordingStart::NoLogFile:
            return {"Server cannot create the registration file", "Error", MessageIcon::Error};
        case RecordingStart::SendBusy:
            return sendMessage(SendResult::Busy);
        case RecordingStart::SendShort:
            return sendMessage(SendResult::Short);
    }
    return {nullptr, nullptr, MessageIcon::Information};
}

RecordingStart startRecording(ServerState& state, int slot, RecordingInputs& inputs,
                              SendCycle* held) {
    UserSlot& s = state.slots.slot(slot);
    RecordingRequest& r = s.recordingRequest;
    // A running recording keeps its request and its log: the connection thread is writing that
    // log, and opening it again under it would lose or garble the samples.
    if (s.recordingActive.load() == kOn) return RecordingStart::Running;
    if (s.connState.load() == kDisconnected) return RecordingStart::Disconnected;
    r.setDelayMs(inputs.delayMs());
    if (r.delayMs() == 0) return RecordingStart::NoDelay;
    if (s.recordVarCount == 0) return RecordingStart::NoVariables;
    r.setVarCount(s.recordVarCount);
    if (r.mode() == 0) {
        r.setMeasureCount(inputs.measureCount());
        if (r.measureCount() == 0) return RecordingStart::NoMeasure;
    } else if (const RecordingStart c = checkConditions(r, inputs); c != RecordingStart::Started) {
        return c;
    }
    if (!openFlightLog(s)) return RecordingStart::NoLogFile;
    s.recordSampleSize.store(sampleSize(r, s.recordVarCount));
    // Set before the request goes out: the client's "regs", and even its "rege", may come back
    // before the send returns.
    s.recordingActive.store(kOn);
    const SendResult sent = sendRequest(s, held);
    if (sent != SendResult::Sent) {
        // The client has not the whole request: no recording runs, and the next Register may go.
        s.recordingActive.store(kOff);
        s.flightLogFile.close();
        s.flightTimeIndex.close();
    }
    return fromSend(sent);
}

RecordingStart startPreset(ServerState& state, int slot, const Preset& preset, SendCycle* held) {
    UserSlot& s = state.slots.slot(slot);
    // The list is the one the connection thread decodes a running recording's samples with.
    if (s.recordingActive.load() == kOn) return RecordingStart::Running;
    if (s.connState.load() == kDisconnected) return RecordingStart::Disconnected;
    applyPreset(preset, s);
    PresetInputs inputs(preset);
    return startRecording(state, slot, inputs, held);
}

RecordingStop stopRecording(ServerState& state, int slot, bool onlyRecording, SendCycle* held) {
    UserSlot& s = state.slots.slot(slot);
    if (onlyRecording && s.recordingActive.load() != kOn) return RecordingStop::NotRecording;
    // A disconnected client can neither hear "rego" nor answer "rege": the recording ends here,
    // and a RESUME finds no log waiting.
    if (s.connState.load() != kConnected) {
        s.flightLogFile.close();
        s.flightTimeIndex.close();
        s.recordingActive.store(kOff);
        return RecordingStop::EndedHere;
    }
    SendResult sent;
    if (held != nullptr) {
        held->send("rego", 4);
        sent = held->result();
    } else {
        sent = sendInCycle(s, "rego", 4);
    }
    if (sent == SendResult::Sent) return RecordingStop::Asked;
    return sent == SendResult::Busy ? RecordingStop::SendBusy : RecordingStop::SendShort;
}

RecordingMessage recordingStopMessage(RecordingStop result) {
    if (result == RecordingStop::SendBusy) return sendMessage(SendResult::Busy);
    if (result == RecordingStop::SendShort) return sendMessage(SendResult::Short);
    return {nullptr, nullptr, MessageIcon::Information};
}
