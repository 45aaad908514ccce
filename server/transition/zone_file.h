// The transition zone file as the server sees it: a zone count in its first four bytes and zone
// descriptions that only the client reads.
#pragma once

#include <cstdint>
#include <string>

#include "shell/slots/var_format.h"

enum class ZoneFileCheck {
    Usable,
    CannotOpen,     // the file cannot be opened for reading
    TooShort,       // fewer than four bytes: no zone count
    NegativeCount,  // the count announces fewer than no zones
    TooManyZones,   // the client's zones and the file's would not fit the 128 zone entries
};

// Reads the zone count from the bytes of a whole file into *count and says whether the file can
// be uploaded to a client that holds `zonesHeld` zones already.
ZoneFileCheck checkZoneFile(const std::string& contents, int zonesHeld, std::int32_t* count);

// checkZoneFile on the file at `path`, read whole through files::readWholeFile as Add load reads
// it; CannotOpen when it cannot be read.
ZoneFileCheck readZoneCount(const char* path, int zonesHeld, std::int32_t* count);

// The operator's message for a file that cannot be used; nullptr for a usable one.
const char* zoneFileMessage(ZoneFileCheck check);
