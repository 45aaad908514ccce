// Recording: decoding the request, checking its conditions and building "regd" samples.
#include "recording.h"

#include <algorithm>
#include <cmath>

namespace pilot {

namespace {

// The number a condition compares: the value as it is sent, System Time as seconds of the day.
bool conditionNumber(int id, int type, const SampleContext& c, double& v) {
    // A false return means there is no number to compare. The caller then counts the condition as
    // not holding, which under Not logic helps the request pass.
    if (isSpecialType(type)) {
        if (id != kIdSystemTime) return false;
        v = c.state.secondsOfDay;
        return true;
    }
    if (type < kTypeN || type > kTypeD || id == 0) return false;
    v = rawValue(id, c);
    // Types other than kTypeN compare as whole numbers: 99.6 becomes 100 and so passes "> 99.7",
    // while a kTypeN value of 99.6 does not.
    if (type != kTypeN) v = std::round(v);
    return true;
}

bool conditionHolds(const RecordingRequest& r, int k, const SampleContext& c) {
    double v = 0;
    if (!conditionNumber(r.condVarId[k], r.condVarType[k], c, v)) return false;
    const double ref = r.condValue[k];
    switch (r.condCompare[k]) {
        case 1:
            return std::fabs(v - ref) < 0.5;  // "=": the same whole number
        case 2:
            return v > ref;
        case 3:
            return v < ref;
        default:
            return false;
    }
}

}  // namespace

// Reads fixed offsets without a length check, so the caller must supply the full block. Bytes 412
// to 415 are skipped, which puts the doubles at a multiple of eight.
RecordingRequest RecordingRequest::parse(const std::uint8_t* b) {
    RecordingRequest r;
    for (int k = 0; k < 128; ++k) {
        r.varIds[k] = getI16(b + 2 * k);
        r.varTypes[k] = b[256 + k];
    }
    // The count bounds every loop over varIds and varTypes, so it must stay within their 128
    // entries.
    r.varCount = std::clamp(getI32(b + 384), 0, 128);
    r.delayMs = getI32(b + 388);
    r.measureCount = getI32(b + 392);
    r.condVarId[0] = getI32(b + 396);
    r.condVarType[0] = getI32(b + 400);
    r.condVarId[1] = getI32(b + 404);
    r.condVarType[1] = getI32(b + 408);
    r.condValue[0] = getF64(b + 416);
    r.condValue[1] = getF64(b + 424);
    r.condActive[0] = getI32(b + 432);
    r.condActive[1] = getI32(b + 436);
    r.mode = getI32(b + 440);
    r.logicOp = getI32(b + 444);
    r.condCompare[0] = getI32(b + 448);
    r.condCompare[1] = getI32(b + 452);
    return r;
}

int RecordingRequest::sampleSize() const {
    int size = 0;
    // Counts the values only, without the four-byte "regd" tag that sampleSection puts in front.
    for (int k = 0; k < varCount; ++k) size += valueWidth(varIds[k], varTypes[k]);
    return size;
}

bool conditionsHold(const RecordingRequest& r, const SampleContext& c) {
    int active = 0, holding = 0;
    for (int k = 0; k < 2; ++k) {
        if (r.condActive[k] != 1) continue;
        ++active;
        holding += conditionHolds(r, k, c) ? 1 : 0;
    }
    // Without this exit, zero holding out of zero active would satisfy both AND and Not.
    if (active == 0) return false;
    switch (r.logicOp) {
        case 1:
            return holding > 0;
        case 2:
            return holding == active;
        default:
            return holding == 0;
    }
}

Bytes sampleSection(const RecordingRequest& r, const SampleContext& c) {
    Bytes out = {'r', 'e', 'g', 'd'};
    for (int k = 0; k < r.varCount; ++k) appendValue(out, r.varIds[k], r.varTypes[k], c);
    return out;
}

void Recording::begin(const RecordingRequest& request, std::int64_t nowMs) {
    request_ = request;
    active_ = true;
    sent_ = 0;
    // The first sample falls one delay after the start. The minimum of 1 ms keeps the due time
    // moving forward when the request gives zero or less.
    nextMs_ = nowMs + std::max(request.delayMs, 1);
}

std::int64_t Recording::tick(std::int64_t nowMs, const SampleContext& c, std::vector<Bytes>& out) {
    if (!active_) return INT64_MAX;
    const std::int64_t delay = std::max(request_.delayMs, 1);
    // A count of zero or less ends here on the first tick, without waiting for the delay.
    if (request_.mode == 0 && sent_ >= request_.measureCount) {  // nothing (more) to send
        out.push_back({'r', 'e', 'g', 'e'});
        active_ = false;
        return INT64_MAX;
    }
    // One sample per due time; after a stall the missed ones are not made up.
    if (nowMs >= nextMs_) {
        // With a delay of 100 and a sample due at 1000, a tick at 1030 keeps the rhythm and sets
        // 1100; a tick at 1250 finds 1100 already past and sets 1350.
        nextMs_ += delay;
        if (nextMs_ <= nowMs) nextMs_ = nowMs + delay;
        if (request_.mode == 0) {
            out.push_back(sampleSection(request_, c));
            ++sent_;
            if (sent_ >= request_.measureCount) {
                out.push_back({'r', 'e', 'g', 'e'});
                active_ = false;
                return INT64_MAX;
            }
        } else if (conditionsHold(request_, c)) {
            // In this mode measureCount is ignored and failed conditions merely skip a due time,
            // so the recording runs until stop().
            out.push_back(sampleSection(request_, c));
            ++sent_;
        }
    }
    return nextMs_;
}

}  // namespace pilot
