// The framing as a template over its handlers: framing.cpp makes it for the IntakeHandlers
// interface, and the intake for the server's own handlers, whose calls are then direct.
// Included by those two alone.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/little_endian.h"
#include "intake/framing.h"
#include "wire/tags.h"

namespace framing_impl {

// The kinds of section, found from the four tag bytes through a small perfect hash.
enum class Kind : std::uint8_t { None, Quit, Regs, Rege, Regd, Navi, Radi, Elec, Gpsd, Cont, Tran };

struct TagEntry {
    std::uint32_t tag;
    Kind kind;
    std::int32_t bodyLength;  // the wire's, with kSampleBody for "regd" and kCrossingBody (-1)
};
static_assert(kCrossingBody == -1, "a \"tran\" entry's length reads as no body length");

constexpr std::uint32_t kTagHash = 0x96af9a3du;  // gives each of the ten tags its own slot of 16
constexpr unsigned slotOf(std::uint32_t tag) {
    return (tag * kTagHash) >> 28;
}

struct TagTable {
    TagEntry entries[16] = {};
    static constexpr TagEntry entry(const WireTag& t, Kind kind) {
        return {tagWord(t.text), kind, t.bodyLength};
    }
    constexpr TagTable() {
        const TagEntry known[] = {
            entry(inbound::kQuit, Kind::Quit),
            entry(inbound::kRegs, Kind::Regs),
            entry(inbound::kRege, Kind::Rege),
            entry(inbound::kRegd, Kind::Regd),
            entry(inbound::snapshot(SnapshotKind::Navigation), Kind::Navi),
            entry(inbound::snapshot(SnapshotKind::Radio), Kind::Radi),
            entry(inbound::snapshot(SnapshotKind::Electrics), Kind::Elec),
            entry(inbound::snapshot(SnapshotKind::Gps), Kind::Gpsd),
            entry(inbound::kCont, Kind::Cont),
            entry(inbound::kTran, Kind::Tran),
        };
        for (auto& e : entries) e = {0, Kind::None, -1};
        for (const TagEntry& e : known) entries[slotOf(e.tag)] = e;
    }
};
constexpr TagTable kTags;

// The entry of the four bytes at `tag`; Kind::None with body length -1 for bytes that are no tag.
inline const TagEntry& entryOf(const unsigned char* tag) {
    static constexpr TagEntry kNone = {0, Kind::None, -1};
    const std::uint32_t t = le::getU32(tag);
    const TagEntry& e = kTags.entries[slotOf(t)];
    return e.tag == t ? e : kNone;
}

inline bool validSampleSize(std::int32_t size) {
    return size >= 0 && size <= kMaxSampleBytes;
}

// The body length that a tag fixes; -1 for bytes that are no tag and for "tran" (looked up in
// two steps, see tranLength). A sample size outside what a sample can hold names no section
// either.
inline int bodyLength(const SectionSizes& sizes, const TagEntry& e) {
    if (e.bodyLength != kSampleBody) return e.bodyLength;
    const std::int32_t size = sizes.recordSampleSize.load();
    return validSampleSize(size) ? size : -1;
}

// The whole length of a "tran" section from its header, or -1 when the zone number names no
// zone.
inline int tranLength(const SectionSizes& sizes, const unsigned char* header) {
    const auto zone = static_cast<std::int32_t>(le::getU32(header + 4));
    if (zone < 0 || zone >= kMaxZones) return -1;
    const std::int32_t size = sizes.zoneFormats[zone].zoneSampleSize;
    return validSampleSize(size) ? kTranHeaderSize + size : -1;
}

// Hands a complete section (tag first) to its handler; false when it was "quit".
template <class H>
bool dispatch(int slot, Kind kind, const unsigned char* section, int length, H& h) {
    switch (kind) {
        case Kind::Quit:
            h.quit(slot);
            return false;
        case Kind::Regs:
            h.recordingStarted(slot);
            break;
        case Kind::Rege:
            h.recordingEnded(slot);
            break;
        case Kind::Regd:
            h.sample(slot, section + 4, length - 4);
            break;
        case Kind::Navi:
            h.snapshot(slot, SnapshotKind::Navigation, section + 4);
            break;
        case Kind::Radi:
            h.snapshot(slot, SnapshotKind::Radio, section + 4);
            break;
        case Kind::Elec:
            h.snapshot(slot, SnapshotKind::Electrics, section + 4);
            break;
        case Kind::Gpsd:
            h.snapshot(slot, SnapshotKind::Gps, section + 4);
            break;
        case Kind::Cont:
            h.acknowledgement(slot, le::getU32(section + 4));
            break;
        case Kind::Tran:
            h.crossing(slot, section, length);
            break;
        case Kind::None:
            break;
    }
    return true;
}

// Handles the snapshot, "cont" or "regd" section of the kind at `at` when its whole length lies in
// the n bytes there, and returns that length; when the n bytes end inside it, returns minus its
// length, having done nothing; 0, having done nothing, for every other kind (and a "regd" of a
// sample size that names no section).
template <class H>
int wholeSection(int slot, Kind kind, const unsigned char* at, int n, const SectionSizes& sizes,
                 H& h) {
    switch (kind) {
        case Kind::Navi:
            if (n < 4 + kNavBodySize) return -(4 + kNavBodySize);
            h.snapshot(slot, SnapshotKind::Navigation, at + 4);
            return 4 + kNavBodySize;
        case Kind::Radi:
            if (n < 4 + kRadioBodySize) return -(4 + kRadioBodySize);
            h.snapshot(slot, SnapshotKind::Radio, at + 4);
            return 4 + kRadioBodySize;
        case Kind::Elec:
            if (n < 4 + kElecBodySize) return -(4 + kElecBodySize);
            h.snapshot(slot, SnapshotKind::Electrics, at + 4);
            return 4 + kElecBodySize;
        case Kind::Gpsd:
            if (n < 4 + kGpsBodySize) return -(4 + kGpsBodySize);
            h.snapshot(slot, SnapshotKind::Gps, at + 4);
            return 4 + kGpsBodySize;
        case Kind::Cont:
            if (n < 8) return -8;
            h.acknowledgement(slot, le::getU32(at + 4));
            return 8;
        case Kind::Regd: {
            const std::int32_t size = sizes.recordSampleSize.load();
            if (!validSampleSize(size)) return 0;
            if (n < 4 + size) return -(4 + size);
            h.sample(slot, at + 4, size);
            return 4 + size;
        }
        default:
            return 0;
    }
}

// After framing: the unframed rest starts at p. Nothing left puts the next receive at the area's
// start; a rest that ends past kMoveBackAt moves back there, just so far in that the next
// receive starts on a cache line (a long one is copied in faster).
inline void keepRest(FramingState& f, int p) {
    if (p == f.end) {
        f.start = f.end = 0;
    } else if (f.end > kMoveBackAt) {
        const int rest = f.end - p;
        const auto after = reinterpret_cast<std::uintptr_t>(f.area) + static_cast<unsigned>(rest);
        const int at = static_cast<int>((kReceiveAlign - after % kReceiveAlign) % kReceiveAlign);
        std::memmove(f.area + at, f.area + p, static_cast<std::size_t>(rest));
        f.start = at;
        f.end = at + rest;
    } else {
        f.start = p;
    }
}

// Frames the `count` bytes just received into the room (receiveRoom) behind the unframed ones:
// every section that is whole is handled where it lies; the start of one that the end cuts stays.
// Bytes that start no section are skipped and counted. False when "quit" released the slot.
template <class H>
bool frameReceivedWith(FramingState& f, const SectionSizes& sizes, int slot, int count, H& h,
                       std::atomic<std::int32_t>& commErrorBytes) {
    unsigned char* const area = f.area;
    const int fresh = f.end;  // where this receive's bytes begin
    const int end = fresh + count;
    f.end = end;
    int p = f.start;

    if (f.heldLength > 0) {
        // A section cut before, its length fixed by its tag (or "tran" header) then.
        const int total = f.heldLength;
        if (end - p < total) {
            keepRest(f, p);
            return true;
        }
        f.heldLength = 0;
        // A snapshot or "cont" through its own case and constant length; a sample with the
        // length held.
        const auto kind = static_cast<Kind>(f.heldKind);
        if (kind == Kind::Regd || wholeSection(slot, kind, area + p, total, sizes, h) == 0) {
            if (!dispatch(slot, kind, area + p, total, h)) return false;
        }
        p += total;
    } else if (fresh - p > 0 && fresh - p < 4 && end - p >= 4 &&
               entryOf(area + p).kind == Kind::None) {
        // One to three bytes at the end of a receive are taken as the start of a tag; completed,
        // they make none: they are dropped, uncounted, and this receive's bytes scanned afresh.
        h.badCommand();
        p = fresh;
    }

    while (true) {
        const int n = end - p;
        const unsigned char* at = area + p;
        if (n < 4) break;
        const TagEntry& e = entryOf(at);
        // The usual sections: each case steps on by a length of its own, so that the next tag's
        // address waits on the predicted branch and not on the table's load; one that the end
        // cuts is held with the length its case knows.
        const int whole = wholeSection(slot, e.kind, at, n, sizes, h);
        if (whole > 0) {
            p += whole;
            continue;
        }
        if (whole < 0) {
            f.heldLength = -whole;
            f.heldKind = static_cast<std::uint8_t>(e.kind);
            break;
        }
        int total;
        if (e.kind == Kind::Tran) {
            if (n < kTranHeaderSize) break;  // the zone is read when the header is whole
            total = tranLength(sizes, at);
            if (total < 0) {
                commErrorBytes.fetch_add(kTranHeaderSize, std::memory_order_relaxed);
                p += kTranHeaderSize;
                continue;
            }
        } else {
            const int body = bodyLength(sizes, e);
            if (body < 0) {
                commErrorBytes.fetch_add(1, std::memory_order_relaxed);
                ++p;
                continue;
            }
            total = 4 + body;
        }
        if (n < total) {
            f.heldLength = total;
            f.heldKind = static_cast<std::uint8_t>(e.kind);
            break;
        }
        if (!dispatch(slot, e.kind, at, total, h)) return false;
        p += total;
    }
    keepRest(f, p);
    return true;
}

// Frames `length` bytes from elsewhere: copied into the room, as many receives as it takes.
template <class H>
bool frameBytesWith(FramingState& f, const SectionSizes& sizes, int slot,
                    const unsigned char* bytes, int length, H& h,
                    std::atomic<std::int32_t>& commErrorBytes) {
    while (length > 0) {
        int room = 0;
        unsigned char* to = receiveRoom(f, room);
        const int n = length < room ? length : room;
        std::memcpy(to, bytes, static_cast<std::size_t>(n));
        if (!frameReceivedWith(f, sizes, slot, n, h, commErrorBytes)) return false;
        bytes += n;
        length -= n;
    }
    return true;
}

}  // namespace framing_impl
