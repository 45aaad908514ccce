// The receive framing's state of one user's stream: the area its receives land in, and the part
// of it not yet framed.
#pragma once

#include <cstdint>

#include "shell/slots/var_format.h"
#include "wire/sections.h"

constexpr int kRecvBlockMax = 131062;  // one receive brings at most this much

// The longest section there can be: a "tran" header and a report of 128 of the widest values.
constexpr int kMaxSectionSize = kTranHeaderSize + kMaxSampleBytes;

// Each user's receives land in its own area, behind the start of a section that an earlier
// receive cut, so that every section is framed where it lies. After framing, the unframed rest
// moves back to the area's start once it ends past kMoveBackAt (a move of less than one section,
// once for that many bytes received), so that small receives keep to a few cache-warm pages and
// a whole receive block always has room behind it.
constexpr int kReceiveAlign = 64;
constexpr int kMoveBackAt = 8192;
constexpr int kReceiveAreaSize = kMoveBackAt + kRecvBlockMax;
static_assert(kMaxSectionSize + kReceiveAlign <= kMoveBackAt);

// Kept in the slot; only the connection thread reads or writes it.
struct FramingState {
    // The unframed bytes are area[start, end): nothing, or the start of one section (or of a
    // tag) that the last receive cut.
    std::int32_t start = 0;
    std::int32_t end = 0;
    // The whole length of that cut section when its tag (for "tran", its header) already fixed
    // it, else 0; its kind, in the framing's own code.
    std::int32_t heldLength = 0;
    std::uint8_t heldKind = 0;
    unsigned char area[kReceiveAreaSize];
};

// Where the next receive puts its bytes, kRecvBlockMax at most: behind the unframed ones.
inline unsigned char* receiveRoom(FramingState& f, int& length) {
    length = kRecvBlockMax;
    return f.area + f.end;
}
