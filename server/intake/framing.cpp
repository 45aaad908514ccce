// The framing through the IntakeHandlers interface (the framing itself is framing_impl.h's), and
// its reset.
#include "intake/framing.h"

#include "intake/framing_impl.h"

// With heldLength at 0 the next receive looks for a tag instead of completing a cut section.
// heldKind can keep its old value, since the framing reads it only while heldLength is above 0.
void resetFraming(FramingState& f) {
    f.start = f.end = 0;
    f.heldLength = 0;
}

bool frameReceived(FramingState& f, const SectionSizes& sizes, int slot, int count,
                   IntakeHandlers& h, std::atomic<std::int32_t>& commErrorBytes) {
    return framing_impl::frameReceivedWith(f, sizes, slot, count, h, commErrorBytes);
}

// A block longer than the room is framed in several rounds; "quit" ends them, leaving the rest
// unread.
bool frameBlock(FramingState& f, const SectionSizes& sizes, int slot, const unsigned char* block,
                int length, IntakeHandlers& h, std::atomic<std::int32_t>& commErrorBytes) {
    return framing_impl::frameBytesWith(f, sizes, slot, block, length, h, commErrorBytes);
}
