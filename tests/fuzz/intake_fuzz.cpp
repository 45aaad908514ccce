// libFuzzer target: arbitrary blocks through intakeReceive, for arbitrary slot configurations.
// Checks the framing's invariants after every block; the sanitizers check the memory.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "intake/framing.h"
#include "intake/intake.h"
#include "null_gui.h"
#include "shell/slots/server_state.h"

namespace {

struct Harness {
    Harness() {
        state.gui = &gui;
        state.slots.create(2);
    }
    NullGui gui;
    ServerState state;
};

void check(bool ok) {
    if (!ok) std::abort();
}

// What is left unframed is the start of one section at most, with room behind it for a receive.
void checkInvariants(const FramingState& f) {
    check(0 <= f.start && f.start <= f.end && f.end - f.start < kMaxSectionSize);
    check(f.end <= kMoveBackAt);
    check(f.heldLength == 0 || (f.heldLength > f.end - f.start && f.heldLength <= kMaxSectionSize));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness* h = new Harness;
    ServerState& state = h->state;
    FuzzedDataProvider in(data, size);
    const int slot = in.ConsumeIntegralInRange(0, 1);
    if (state.slots.slotState[slot] == kSlotFree) {
        allocateSlot(state.slots, slot, kNoSocket);
        state.slots.slot(slot).admitted = kOn;
    }
    UserSlot& s = state.slots.slot(slot);
    resetFraming(s.framing);
    // The stream may begin anywhere in the receive area, so that it runs past the area's end.
    s.framing.start = s.framing.end = in.ConsumeIntegralInRange(0, kMoveBackAt);
    // Any configuration the recorder and the zone upload can set, and some they cannot.
    s.recordSampleSize = in.ConsumeIntegralInRange(-8, kMaxSampleBytes + 8);
    for (int z = 0; z < 4; ++z)
        s.zoneFormats[z].zoneSampleSize = in.ConsumeIntegralInRange(-8, kMaxSampleBytes + 8);
    s.zoneFormats[127].zoneSampleSize = in.ConsumeIntegralInRange(0, 64);
    while (in.remaining_bytes() > 0 && state.slots.slotState[slot] == kSlotAllocated) {
        const int length = in.ConsumeIntegralInRange(1, 4096);
        const std::string block = in.ConsumeBytesAsString(static_cast<std::size_t>(length));
        if (block.empty()) break;
        intakeReceive(state, slot, reinterpret_cast<const unsigned char*>(block.data()),
                      static_cast<int>(block.size()));
        if (state.slots.slotState[slot] == kSlotAllocated)
            checkInvariants(state.slots.slot(slot).framing);
    }
    return 0;
}
