// Reading a transition file and checking it against the zone layout, and the refusals of a file
// that cannot be uploaded.
#include "transition/zone_file.h"

#include "base/little_endian.h"
#include "platform/files.h"
#include "transition/zone_layout.h"

// Turns the bytes of a zone file into a verdict, into shapes, or back from shapes into bytes.
// Reading from disk ends in checkZoneFile, whose walk over the zones is what makes the later
// unpacking possible: zoneShapes runs the same check before it trusts any count or offset. A
// verdict carries the numbers that zoneFileMessage puts into its text. The functions keep no state
// between calls, and the layout constants are shared by the check, the decoder and the encoder so
// that their offsets agree.
static_assert(zoneLayout::kMaxFileZones == kMaxZones);

namespace {

ZoneFileResult verdict(ZoneFileCheck check, std::int32_t count = 0, int zone = 0,
                       std::int32_t vertices = 0) {
    return {check, count, zone, vertices};
}

}  // namespace

// Walks the file zone by zone and stops at the first fault, so the result names the earliest bad
// zone. A file of two triangles passes with 4 + 2 * 68 = 140 bytes; a count of 0 passes with
// exactly 4.
ZoneFileResult checkZoneFile(const std::string& contents, int zonesHeld) {
    using namespace zoneLayout;
    if (contents.size() < kCountBytes) return verdict(ZoneFileCheck::TooShort);
    const auto* bytes = reinterpret_cast<const unsigned char*>(contents.data());
    const std::size_t size = contents.size();
    const std::int32_t count = le::getI32(bytes);
    if (count < 0) return verdict(ZoneFileCheck::NegativeCount, count);
    // Written so that neither sum can overflow: both sides stay within 0 to 128 + count.
    if (zonesHeld > kMaxZones || count > kMaxZones - zonesHeld)
        return verdict(ZoneFileCheck::TooManyZones, count);
    std::size_t at = kCountBytes;
    for (int z = 0; z < count; ++z) {
        // `at` never exceeds `size`, so this unsigned subtraction cannot wrap. The header must be
        // whole before its vertex count is read.
        if (size - at < static_cast<std::size_t>(kHeaderBytes))
            return verdict(ZoneFileCheck::ZoneCut, count, z + 1);
        const std::int32_t v = le::getI32(bytes + at);
        // Has to come before zoneBytes(v): a negative count converted to size_t would give a
        // meaningless zone size.
        if (v < kMinVertices || v > kMaxVertices)
            return verdict(ZoneFileCheck::BadVertexCount, count, z + 1, v);
        if (size - at < zoneBytes(v)) return verdict(ZoneFileCheck::ZoneCut, count, z + 1);
        at += zoneBytes(v);
    }
    // The walk cannot pass the end, so a difference here means bytes left over.
    if (at != size) return verdict(ZoneFileCheck::ExtraBytes, count);
    return verdict(ZoneFileCheck::Usable, count);
}

std::vector<ZoneShape> zoneShapes(const std::string& contents) {
    using namespace zoneLayout;
    std::vector<ZoneShape> zones;
    // Zero zones held, because only the layout matters here, not the room at a client. An unusable
    // file gives an empty list, as does a usable one with no zones.
    if (!checkZoneFile(contents, 0).usable()) return zones;
    const auto* bytes = reinterpret_cast<const unsigned char*>(contents.data());
    const std::int32_t count = le::getI32(bytes);
    zones.resize(static_cast<std::size_t>(count));
    std::size_t at = kCountBytes;
    for (ZoneShape& zone : zones) {
        const std::int32_t v = le::getI32(bytes + at);
        zone.floorFt = le::getF64(bytes + at + 4);
        zone.ceilingFt = le::getF64(bytes + at + 12);
        zone.vertices.resize(static_cast<std::size_t>(v));
        for (int k = 0; k < v; ++k) {
            // Vertex k lies 20 + 16 * k bytes into its zone: in the first zone, which starts at 4,
            // vertex 2 is at byte 56.
            const unsigned char* p = bytes + at + kHeaderBytes + kVertexBytes * k;
            zone.vertices[k] = {le::getF64(p), le::getF64(p + 8)};
        }
        at += zoneBytes(v);
    }
    return zones;
}

std::string encodeZoneFile(const std::vector<ZoneShape>& zones) {
    using namespace zoneLayout;
    std::size_t size = kCountBytes;
    for (const ZoneShape& z : zones) size += zoneBytes(static_cast<int>(z.vertices.size()));
    // Sized exactly in advance, so the writes below advance `p` to the end of the buffer without
    // growing it.
    std::string bytes(size, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    le::putI32(p, static_cast<std::int32_t>(zones.size()));
    p += kCountBytes;
    for (const ZoneShape& z : zones) {
        le::putI32(p, static_cast<std::int32_t>(z.vertices.size()));
        le::putF64(p + 4, z.floorFt);
        le::putF64(p + 12, z.ceilingFt);
        p += kHeaderBytes;
        for (const ZoneVertex& v : z.vertices) {
            le::putF64(p, v.lat);
            le::putF64(p + 8, v.lon);
            p += kVertexBytes;
        }
    }
    return bytes;
}

// A failed read returns its own verdict, with count and zone 0, and `contents` is not examined.
ZoneFileResult readZoneFile(const char* path, int zonesHeld, std::string& contents) {
    switch (files::readWholeFile(path, zoneLayout::kMaxFileBytes, contents)) {
        case files::FileRead::Read:
            break;
        case files::FileRead::CannotOpen:
            return verdict(ZoneFileCheck::CannotOpen);
        case files::FileRead::TooLarge:
            return verdict(ZoneFileCheck::TooLarge);
        case files::FileRead::NoMemory:
            return verdict(ZoneFileCheck::NoMemory);
    }
    return checkZoneFile(contents, zonesHeld);
}

std::string zoneFileMessage(const ZoneFileResult& r) {
    const std::string zone = std::to_string(r.zone);
    switch (r.check) {
        case ZoneFileCheck::Usable:
            return "";
        case ZoneFileCheck::CannotOpen:
            return "Cannot open the transition zone file";
        case ZoneFileCheck::TooLarge:
            return "The transition zone file is too large: 128 zones take at most " +
                   std::to_string(zoneLayout::kMaxFileBytes) + " bytes";
        case ZoneFileCheck::NoMemory:
            return "Not enough memory to read the transition zone file";
        case ZoneFileCheck::TooShort:
            return "The transition zone file is too short: it holds no zone count";
        case ZoneFileCheck::NegativeCount:
            return "The transition zone file announces a negative number of zones";
        case ZoneFileCheck::TooManyZones:
            return "Too many transition zones: a user can hold at most 128";
        case ZoneFileCheck::BadVertexCount:
            return "Zone " + zone + " of the transition zone file has " +
                   std::to_string(r.vertices) + " vertices: a zone has 3 to 64";
        case ZoneFileCheck::ZoneCut:
            return "The transition zone file is cut short: zone " + zone + " of its " +
                   std::to_string(r.count) + " is not whole";
        case ZoneFileCheck::ExtraBytes:
            return "The transition zone file holds more bytes than its " + std::to_string(r.count) +
                   " zones";
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return "";
}
