// libFuzzer target: arbitrary blocks through intakeReceive, for arbitrary slot configurations.
// Checks the framing's invariants after every block; the sanitizers check the memory.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>

#include "intake/intake.h"
#include "null_gui.h"
#include "shell/slots/server_state.h"

namespace {

struct Harness {
    Harness() {
        state.gui = &gui;
        state.slots.create(2);
        state.recvBuffer = new unsigned char[kRecvBufferSize]();
    }
    NullGui gui;
    ServerState state;
};

void check(bool ok) {
    if (!ok) std::abort();
}

void checkInvariants(const UserSlot& s) {
    const int flags = s.tagPending + s.bodyPending + s.tranHeaderPending;
    check(flags <= 1);
    check(s.pendingHave >= 0 && s.pendingHave <= kPendingBufSize);
    if (flags == 0) check(s.pendingHave == 0 && s.pendingNeed == 0);
    if (s.tagPending)
        check(s.pendingHave >= 1 && s.pendingHave <= 3 && s.pendingHave + s.pendingNeed == 4);
    if (s.tranHeaderPending) check(s.pendingHave >= 4 && s.pendingHave <= 35);
    if (s.bodyPending) check(s.pendingNeed > 0 && s.pendingHave + s.pendingNeed <= kPendingBufSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness* h = new Harness;
    ServerState& state = h->state;
    FuzzedDataProvider in(data, size);
    const int slot = in.ConsumeIntegralInRange(0, 1);
    if (state.slots.slotState[slot] == 0) {
        allocateSlot(state.slots, slot, kNoSocket);
        state.slots.slot(slot).admitted = 1;
    }
    UserSlot& s = state.slots.slot(slot);
    resetFraming(s);
    // Any configuration the recorder and the zone upload can set, and some they cannot.
    s.recordSampleSize = in.ConsumeIntegralInRange(-8, kMaxSampleBytes + 8);
    for (int z = 0; z < 4; ++z)
        s.zoneFormats[z].zoneSampleSize = in.ConsumeIntegralInRange(-8, kMaxSampleBytes + 8);
    s.zoneFormats[127].zoneSampleSize = in.ConsumeIntegralInRange(0, 64);
    while (in.remaining_bytes() > 0 && state.slots.slotState[slot] == 1) {
        const int length = in.ConsumeIntegralInRange(1, 4096);
        const std::string block = in.ConsumeBytesAsString(static_cast<std::size_t>(length));
        if (block.empty()) break;
        std::memcpy(state.recvBuffer, block.data(), block.size());
        intakeReceive(state, slot, static_cast<int>(block.size()));
        if (state.slots.slotState[slot] == 1) checkInvariants(state.slots.slot(slot));
    }
    return 0;
}
