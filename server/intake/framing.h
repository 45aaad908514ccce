// The inbound framing: cuts a user's byte stream into sections across any block boundaries.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/slots/framing_state.h"
#include "shell/slots/var_format.h"
#include "wire/sections.h"

// What the framing hands complete sections to. Every call runs on the connection thread.
class IntakeHandlers {
  public:
    virtual ~IntakeHandlers() = default;

    // "navi", "radi", "elec", "gpsd": the body, of the kind's fixed length.
    virtual void snapshot(int slot, SnapshotKind kind, const unsigned char* body) = 0;
    // "cont": the body as one little-endian word.
    virtual void acknowledgement(int slot, std::uint32_t value) = 0;
    // "regs", "rege", and "regd" with its body of recordSampleSize bytes.
    virtual void recordingStarted(int slot) = 0;
    virtual void recordingEnded(int slot) = 0;
    virtual void sample(int slot, const unsigned char* body, int length) = 0;
    // "tran": the whole section from its tag, header included.
    virtual void crossing(int slot, const unsigned char* section, int length) = 0;
    // "quit": releases the slot; the framing touches the slot no more afterwards.
    virtual void quit(int slot) = 0;
    // A tag completed across blocks that is no tag ("Server bad user command process").
    virtual void badCommand() = 0;
};

// What the framing reads of the user's configuration to know a section's length: the recorder's
// sample size for "regd" and each zone's report size for "tran". The GUI thread sets them before
// it asks the client for the sections they measure; the framing reads them as each section comes.
struct SectionSizes {
    const std::atomic<std::int32_t>& recordSampleSize;
    const ZoneFormat* zoneFormats;  // kMaxZones entries
};

// Frames the `count` bytes just received into the room (receiveRoom), next in the stream. Bytes
// that start no section are skipped and counted in commErrorBytes. Returns false when "quit"
// released the slot (`framing` may then be gone with it). Allocates nothing.
bool frameReceived(FramingState& framing, const SectionSizes& sizes, int slotIndex, int count,
                   IntakeHandlers& handlers, std::atomic<std::int32_t>& commErrorBytes);

// The same for `length` bytes that lie elsewhere: copied into the room first.
bool frameBlock(FramingState& framing, const SectionSizes& sizes, int slotIndex,
                const unsigned char* block, int length, IntakeHandlers& handlers,
                std::atomic<std::int32_t>& commErrorBytes);

// Puts the framing into its initial state, nothing unframed: for a new connection's stream.
void resetFraming(FramingState& framing);
