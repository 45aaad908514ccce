// Reading a transition file's zone count, and the refusals of a file that cannot be uploaded.
#include "transition/zone_file.h"

#include "base/little_endian.h"
#include "platform/files.h"

namespace {

ZoneFileCheck checkCount(std::int32_t count, int zonesHeld) {
    if (count < 0) return ZoneFileCheck::NegativeCount;
    // Written so that neither sum can overflow: both sides stay within 0 to 128 + count.
    if (zonesHeld > kMaxZones || count > kMaxZones - zonesHeld) return ZoneFileCheck::TooManyZones;
    return ZoneFileCheck::Usable;
}

}  // namespace

ZoneFileCheck readZoneCount(const char* path, int zonesHeld, std::int32_t* count) {
    std::string contents;
    if (!files::readWholeFile(path, contents)) return ZoneFileCheck::CannotOpen;
    return checkZoneFile(contents, zonesHeld, count);
}

ZoneFileCheck checkZoneFile(const std::string& contents, int zonesHeld, std::int32_t* count) {
    if (contents.size() < 4) return ZoneFileCheck::TooShort;
    *count = le::getI32(reinterpret_cast<const unsigned char*>(contents.data()));
    return checkCount(*count, zonesHeld);
}

const char* zoneFileMessage(ZoneFileCheck check) {
    switch (check) {
        case ZoneFileCheck::Usable:
            return nullptr;
        case ZoneFileCheck::CannotOpen:
            return "Cannot open the transition zone file";
        case ZoneFileCheck::TooShort:
            return "The transition zone file is too short: it holds no zone count";
        case ZoneFileCheck::NegativeCount:
            return "The transition zone file announces a negative number of zones";
        case ZoneFileCheck::TooManyZones:
            return "Too many transition zones: a user can hold at most 128";
    }
    return nullptr;
}
