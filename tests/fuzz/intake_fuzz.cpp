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

void checkInvariants(const FramingState& f) {
    check(f.pendingHave >= 0 && f.pendingHave <= kPendingBufSize);
    switch (f.phase) {
        case FramingPhase::Idle:
            check(f.pendingHave == 0 && f.pendingNeed == 0);
            break;
        case FramingPhase::TagPending:
            check(f.pendingHave >= 1 && f.pendingHave <= 3 && f.pendingHave + f.pendingNeed == 4);
            break;
        case FramingPhase::TranHeaderPending:
            check(f.pendingHave >= 4 && f.pendingHave <= 35);
            break;
        case FramingPhase::BodyPending:
            check(f.pendingNeed > 0 && f.pendingHave + f.pendingNeed <= kPendingBufSize);
            break;
    }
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
