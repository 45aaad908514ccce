// A transition zone's action list: the variables a crossing report of the zone carries, kept in
// the byte layout that is sent to the client.
#pragma once

#include <cstdint>

#include "shell/slots/var_format.h"

struct ZoneActionList {
    static constexpr int kWireSize = 1028;  // count, 128 identifiers, 128 codes, all int32

    std::int32_t actionCount = 0;
    std::int32_t actionIds[kMaxListVars] = {};
    std::int32_t actionTypes[kMaxListVars] = {};  // ValueType codes, -1 for the special code

    int varId(int k) const { return actionIds[k]; }
    int varType(int k) const { return actionTypes[k]; }

    // Appends one variable; false (nothing changed) when the list holds 128 already.
    bool add(std::int32_t identifier, std::int32_t code);
    // Removes entry k (0 to actionCount - 1): the later entries move down by one and the last
    // used entry becomes 0.
    void remove(int k);
    void clear() { *this = ZoneActionList(); }

    // The bytes of one crossing report's values: the widths of the list added up.
    int sampleSize() const;
    // Writes the kWireSize bytes of the record, little-endian, at `out`.
    void encode(unsigned char* out) const;
};

// Empties the action lists of zones `first` to 127 (none when first lies beyond).
void clearZoneActions(ZoneActionList* zones, int first);
