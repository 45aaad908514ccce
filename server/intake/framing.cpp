// frameBlock through the IntakeHandlers interface (the state machine itself is framing_impl.h's),
// and the framing's reset.
#include "intake/framing.h"

#include "intake/framing_impl.h"

void resetFraming(FramingState& f) {
    f.phase = FramingPhase::Idle;
    f.pendingNeed = 0;
    f.pendingHave = 0;
}

bool frameBlock(FramingState& f, const SectionSizes& sizes, int slot, const unsigned char* block,
                int length, IntakeHandlers& h, std::atomic<std::int32_t>& commErrorBytes) {
    return framing_impl::frameBlockWith(f, sizes, slot, block, length, h, commErrorBytes);
}
