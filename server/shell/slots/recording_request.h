// The recording request: the recorder's variable list and settings, kept in the user's slot in
// exactly the 456-byte little-endian form that is sent to the client after "regs".
#pragma once

#include <cstdint>

#include "base/little_endian.h"
#include "wire/tags.h"

class RecordingRequest {
  public:
    static constexpr int kSize = 456;
    static_assert(kSize == kRecordingRequestSize, "the block is the one that follows \"regs\"");

    // The block as it goes on the wire.
    const unsigned char* bytes() const { return bytes_; }

    // Position k (0 to 127) of the list: its variable identifier and its value-type code.
    std::int16_t varId(int k) const { return le::getI16(bytes_ + 2 * k); }
    std::uint8_t varType(int k) const { return bytes_[kVarTypes + k]; }
    void setVar(int k, std::int16_t id, std::uint8_t code) {
        le::putI16(bytes_ + 2 * k, id);
        bytes_[kVarTypes + k] = code;
    }
    // Takes position k out of a list of `count`: the entries after it move down by one and the
    // last used entry becomes 0.
    void removeVar(int k, int count);

    std::int32_t varCount() const { return word(384); }
    void setVarCount(std::int32_t v) { setWord(384, v); }
    std::int32_t delayMs() const { return word(388); }
    void setDelayMs(std::int32_t v) { setWord(388, v); }
    std::int32_t measureCount() const { return word(392); }
    void setMeasureCount(std::int32_t v) { setWord(392, v); }
    std::int32_t mode() const { return word(440); }  // 0 Fix number, 1 Condition
    void setMode(std::int32_t v) { setWord(440, v); }
    std::int32_t logicOp() const { return word(444); }  // 0 Not, 1 OR, 2 AND
    void setLogicOp(std::int32_t v) { setWord(444, v); }

    // The two conditions, c = 0 for condition 1 and 1 for condition 2.
    std::int32_t condVarId(int c) const { return word(396 + 8 * c); }
    std::int32_t condVarType(int c) const { return word(400 + 8 * c); }  // sign-extended code
    void setCondVar(int c, std::int32_t id, std::int32_t code) {
        setWord(396 + 8 * c, id);
        setWord(400 + 8 * c, code);
    }
    double condValue(int c) const { return le::getF64(bytes_ + 416 + 8 * c); }
    void setCondValue(int c, double v) { le::putF64(bytes_ + 416 + 8 * c, v); }
    std::int32_t condActive(int c) const { return word(432 + 4 * c); }
    void setCondActive(int c, std::int32_t v) { setWord(432 + 4 * c, v); }
    std::int32_t condCompare(int c) const { return word(448 + 4 * c); }  // 1 =, 2 >, 3 <, 0 none
    void setCondCompare(int c, std::int32_t v) { setWord(448 + 4 * c, v); }

  private:
    static constexpr int kVarTypes = 256;

    std::int32_t word(int offset) const { return le::getI32(bytes_ + offset); }
    void setWord(int offset, std::int32_t v) { le::putI32(bytes_ + offset, v); }

    unsigned char bytes_[kSize] = {};
};
static_assert(sizeof(RecordingRequest) == RecordingRequest::kSize);
