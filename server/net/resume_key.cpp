// drawResumeKey: two words from the system's cryptographic generator, unique among admitted users.
#include "net/resume_key.h"

#include "platform/secure_random.h"

// Draws a candidate straight into key, then scans the slots. Only a match of both words counts as
// a clash, and it starts over with a fresh pair.
bool drawResumeKey(const SlotTable& table, std::int32_t key[2]) {
    for (;;) {
        if (!secureRandom(key, 2 * sizeof(std::int32_t))) return false;
        bool held = false;
        for (int i = 0; i < table.slotCount && !held; ++i) {
            // The allocation test comes first, so slots[i] is dereferenced only for an allocated
            // slot.
            if (table.slotState[i].load() != kSlotAllocated ||
                table.slots[i]->admitted.load() != kOn)
                continue;
            held = table.slots[i]->resumeKey[0] == key[0] && table.slots[i]->resumeKey[1] == key[1];
        }
        if (!held) return true;
    }
}
