// The transition zone file as the server sees it: a zone count in its first four bytes and the
// zones after it, checked against their layout before anything is sent to the client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/slots/var_format.h"
#include "shell/slots/zone_shape.h"

enum class ZoneFileCheck {
    Usable,
    CannotOpen,      // the file cannot be opened for reading
    TooLarge,        // larger than a file of 128 zones can be; not read
    NoMemory,        // the memory to read it cannot be had
    TooShort,        // fewer than four bytes: no zone count
    NegativeCount,   // the count announces fewer than no zones
    TooManyZones,    // the client's zones and the file's would not fit the 128 zone entries
    BadVertexCount,  // a zone's vertex count lies outside 3 to 64
    ZoneCut,         // the file ends inside a zone, or before the zones it announces
    ExtraBytes,      // bytes follow the last zone, which the client would take for action lists
};

// What a check found: the verdict, the file's zone count once read, and for the faults of one
// zone that zone (from 1, in file order) and, for BadVertexCount, its vertex count.
struct ZoneFileResult {
    ZoneFileCheck check = ZoneFileCheck::Usable;
    std::int32_t count = 0;
    int zone = 0;
    std::int32_t vertices = 0;
    bool usable() const { return check == ZoneFileCheck::Usable; }
};

// Checks the bytes of a whole file: its count, the room left beside the `zonesHeld` zones the
// client holds already, and every zone whole with a vertex count in range, nothing after them.
ZoneFileResult checkZoneFile(const std::string& contents, int zonesHeld);

// Reads the file at `path` into `contents` (at most the largest zone file there can be, checked
// before anything is allocated) and checks it as checkZoneFile does. Open and Add load both read
// through here.
ZoneFileResult readZoneFile(const char* path, int zonesHeld, std::string& contents);

// The zones of a file that checkZoneFile found usable, in file order.
std::vector<ZoneShape> zoneShapes(const std::string& contents);

// The bytes of a zone file of these zones, in order (zoneShapes read back).
std::string encodeZoneFile(const std::vector<ZoneShape>& zones);

// Beside the user's logs, the zones the client holds after an upload, by zone number, so that a
// log read back later (the Graph window) can show them with the crossings of transition.dat.
constexpr const char* kHeldZonesFileName = "transition.zones";

// The operator's message for a file that cannot be used; "" for a usable one.
std::string zoneFileMessage(const ZoneFileResult& result);
