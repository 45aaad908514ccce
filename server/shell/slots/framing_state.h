// The receive framing's state of one user's stream: where it stands and the section it assembles.
#pragma once

#include <cstdint>

#include "shell/slots/var_format.h"
#include "wire/sections.h"

// The assembly area holds the longest section there can be: a "tran" header and a report of 128
// of the widest values.
constexpr int kPendingBufSize = kTranHeaderSize + kMaxSampleBytes;

// Where the stream stands between two blocks: between sections, or inside the tag, the "tran"
// header or the body of a section that the next block goes on with.
enum class FramingPhase : std::uint8_t { Idle, TagPending, TranHeaderPending, BodyPending };

// Kept in the slot; only the connection thread reads or writes it. Idle means nothing is
// pending, and pendingNeed and pendingHave are then 0.
struct FramingState {
    FramingState() = default;
    FramingState(const FramingState&) = delete;  // pendingAt may point into pendingBuf
    FramingState& operator=(const FramingState&) = delete;

    FramingPhase phase = FramingPhase::Idle;
    // The framing's own code for the kind of the section whose body is pending (while
    // BodyPending), so that its last bytes hand it on without looking its tag up again.
    std::uint8_t pendingKind = 0;
    // Bytes still missing: of the tag while TagPending, of the body while BodyPending; not used
    // while TranHeaderPending, whose header is always 36 bytes.
    std::int32_t pendingNeed = 0;
    // Bytes of the pending section already held, counted from its tag.
    std::int32_t pendingHave = 0;
    // While BodyPending, where the body's next byte goes: behind the held bytes in pendingBuf,
    // or, for a snapshot, into the user's area of its kind (the framing's handlers give it).
    unsigned char* pendingAt = nullptr;
    unsigned char pendingBuf[kPendingBufSize] = {};
};
