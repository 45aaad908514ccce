// ZoneActionList: editing, sample size and the record's bytes on the wire.
#include "shell/slots/zone_action_list.h"

#include "base/little_endian.h"
#include "wire/value_types.h"

// Edits a zone's variables as two parallel arrays packed at the front, then measures one report of
// them or writes them out as a record of fixed length, whatever the count.
bool ZoneActionList::add(std::int32_t identifier, std::int32_t code) {
    if (actionCount >= kMaxListVars) return false;
    actionIds[actionCount] = identifier;
    actionTypes[actionCount] = code;
    ++actionCount;
    return true;
}

void ZoneActionList::remove(int k) {
    if (k < 0 || k >= actionCount) return;
    for (int j = k; j + 1 < actionCount; ++j) {
        actionIds[j] = actionIds[j + 1];
        actionTypes[j] = actionTypes[j + 1];
    }
    --actionCount;
    // Clears the entry left over by the shift: removing k = 1 from 5, 7, 9 leaves 5, 9, 0.
    actionIds[actionCount] = 0;
    actionTypes[actionCount] = 0;
}

int ZoneActionList::sampleSize() const {
    // The leading :: reaches the free function; without it the name would find this member.
    return ::sampleSize(*this, actionCount);
}

void ZoneActionList::encode(unsigned char* out) const {
    le::putI32(out, actionCount);
    // Unused entries are written too. Identifiers fill bytes 4 to 515 and codes 516 to 1027, which
    // makes 1028 with the count.
    for (int k = 0; k < kMaxListVars; ++k) {
        le::putI32(out + 4 + 4 * k, actionIds[k]);
        le::putI32(out + 4 + 4 * kMaxListVars + 4 * k, actionTypes[k]);
    }
}

void clearZoneActions(ZoneActionList* zones, int first) {
    for (int z = first; z < kMaxZones; ++z) zones[z].clear();
}
