// Checks of the payload table and the lookup of the entry that holds a byte.
#include "payload_layout.h"

namespace {

constexpr bool entriesFollowEachOther() {
    std::uint32_t next = 0;
    for (const PayloadEntry& entry : kPayloadEntries) {
        if (entry.offset != next || entry.size > kCopyBufferSize) return false;
        next += entry.size;
    }
    return next == kPayloadSize;
}
static_assert(entriesFollowEachOther(), "the payload entries must tile Data.dat exactly");

}  // namespace

int payloadEntryAt(std::uint64_t offset) {
    for (std::size_t k = 0; k < kPayloadEntries.size(); ++k) {
        const PayloadEntry& entry = kPayloadEntries[k];
        if (offset < std::uint64_t{entry.offset} + entry.size) return static_cast<int>(k);
    }
    return -1;
}
