// Intake handlers for tests that record each call as one line of text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "intake/framing.h"

// Turns each intake callback into one line of text appended to a single list, so a test can
// compare a whole run of calls, in order, with the strings it expects. Calls that carry bytes
// share one helper, which writes a tag, the length and a hash; the others append a fixed word or
// the acknowledged value. The bytes themselves are not kept, so callers may reuse their buffers.
class RecordingIntake : public IntakeHandlers {
  public:
    void snapshot(int slot, SnapshotKind kind, const unsigned char* body) override {
        switch (kind) {
            case SnapshotKind::Navigation:
                return add(slot, "navi", body, kNavBodySize);
            case SnapshotKind::Radio:
                return add(slot, "radi", body, kRadioBodySize);
            case SnapshotKind::Electrics:
                return add(slot, "elec", body, kElecBodySize);
            case SnapshotKind::Gps:
                return add(slot, "gpsd", body, kGpsBodySize);
        }
    }
    void acknowledgement(int slot, std::uint32_t value) override {
        char text[32];
        std::snprintf(text, sizeof text, "cont %08x", value);
        calls.push_back(prefix(slot) + text);
    }
    void recordingStarted(int slot) override { calls.push_back(prefix(slot) + "regs"); }
    void recordingEnded(int slot) override { calls.push_back(prefix(slot) + "rege"); }
    void sample(int slot, const unsigned char* body, int length) override {
        add(slot, "regd", body, length);
    }
    void crossing(int slot, const unsigned char* section, int length) override {
        add(slot, "tran", section, length);
    }
    void quit(int slot) override { calls.push_back(prefix(slot) + "quit"); }
    void badCommand() override { calls.push_back("bad"); }

    std::vector<std::string> calls;

  private:
    // Slot 0 gets no prefix, so one-user tests compare plain lines: "quit" for slot 0, "2:quit"
    // for slot 2.
    static std::string prefix(int slot) { return slot == 0 ? "" : std::to_string(slot) + ":"; }

    // The tag, the length and a checksum of the bytes: enough to tell any two sections apart.
    void add(int slot, const char* tag, const unsigned char* bytes, int length) {
        // 32-bit FNV-1a. With length 0 no byte is read and the line ends in the start value,
        // 811c9dc5.
        std::uint32_t h = 2166136261u;
        for (int k = 0; k < length; ++k) h = (h ^ bytes[k]) * 16777619u;
        char text[64];
        std::snprintf(text, sizeof text, "%s %d %08x", tag, length, h);
        calls.push_back(prefix(slot) + text);
    }
};
