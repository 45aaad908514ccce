// The flight recording the server asks for: the 456-byte request, its samples and its end.
#pragma once

#include <cstdint>
#include <vector>

#include "variables.h"
#include "wire.h"
#include "wire/tags.h"

namespace pilot {

using ::kRecordingRequestSize;  // the wire's

struct RecordingRequest {
    int varCount = 0;
    std::int16_t varIds[128] = {};
    std::uint8_t varTypes[128] = {};
    std::int32_t delayMs = 0, measureCount = 0;
    std::int32_t condVarId[2] = {}, condVarType[2] = {}, condActive[2] = {}, condCompare[2] = {};
    double condValue[2] = {};
    std::int32_t mode = 0;     // 0 fixed number of samples, 1 while the conditions hold
    std::int32_t logicOp = 0;  // 0 Not, 1 OR, 2 AND

    static RecordingRequest parse(const std::uint8_t* block);  // kRecordingRequestSize bytes
    int sampleSize() const;
};

// Whether the active conditions of the request hold now. OR: at least one of them holds; AND:
// all of them hold; Not (0): none of them holds. With no active condition nothing holds.
bool conditionsHold(const RecordingRequest& r, const SampleContext& c);

class Recording {
  public:
    bool active() const { return active_; }
    // Starts (or restarts) a recording at the time nowMs.
    void begin(const RecordingRequest& request, std::int64_t nowMs);
    // "rego": the recording ends now; the caller sends "rege".
    void stop() { active_ = false; }
    // At time nowMs: appends the "regd" sections that are due (and, when a fixed number of
    // samples is complete, "rege") to out; returns the time of the next due sample.
    std::int64_t tick(std::int64_t nowMs, const SampleContext& c, std::vector<Bytes>& out);
    int samplesSent() const { return sent_; }

  private:
    RecordingRequest request_;
    bool active_ = false;
    std::int64_t nextMs_ = 0;
    int sent_ = 0;
};

Bytes sampleSection(const RecordingRequest& r, const SampleContext& c);

}  // namespace pilot
