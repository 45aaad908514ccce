// The framing state machine as a template over its handlers: framing.cpp makes it for the
// IntakeHandlers interface, and the intake for the server's own handlers, whose calls are then
// direct. Included by those two alone.
#pragma once

#include <cstring>

#include "base/little_endian.h"
#include "intake/framing.h"

namespace framing_impl {

constexpr std::uint32_t tagOf(const char (&t)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[3])) << 24;
}

constexpr std::uint32_t kTran = tagOf("tran");

// The kinds of section, found from the four tag bytes through a small perfect hash.
enum class Kind : std::uint8_t { None, Quit, Regs, Rege, Regd, Navi, Radi, Elec, Gpsd, Cont, Tran };

struct TagEntry {
    std::uint32_t tag;
    Kind kind;
    std::int32_t bodyLength;  // kSampleBody for "regd", whose length is the slot's sample size
};

constexpr std::int32_t kSampleBody = -2;

constexpr std::uint32_t kTagHash = 0x96af9a3du;  // gives each of the ten tags its own slot of 16
constexpr unsigned slotOf(std::uint32_t tag) {
    return (tag * kTagHash) >> 28;
}

struct TagTable {
    TagEntry entries[16] = {};
    constexpr TagTable() {
        const TagEntry known[] = {
            {tagOf("quit"), Kind::Quit, 0},
            {tagOf("regs"), Kind::Regs, 0},
            {tagOf("rege"), Kind::Rege, 0},
            {tagOf("regd"), Kind::Regd, kSampleBody},
            {tagOf("navi"), Kind::Navi, kNavBodySize},
            {tagOf("radi"), Kind::Radi, kRadioBodySize},
            {tagOf("elec"), Kind::Elec, kElecBodySize},
            {tagOf("gpsd"), Kind::Gpsd, kGpsBodySize},
            {tagOf("cont"), Kind::Cont, 4},
            {kTran, Kind::Tran, -1},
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

// Copies n bytes in moves of 32, the last one ending at the n-th byte (overlapping the one before
// it), a shorter count in a few overlapping moves: for the usual counts the loop's end is the one
// branch that the count decides, where a library copy chooses among sizes.
inline void copyPending(unsigned char* to, const unsigned char* from, int n) {
    if (n > 32) {
        for (int k = 0; k < n - 32; k += 32) std::memcpy(to + k, from + k, 32);
        std::memcpy(to + n - 32, from + n - 32, 32);
    } else if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
        if (n > 8) std::memcpy(to + 4, from + 4, 4);
        if (n > 12) std::memcpy(to + 8, from + 8, 4);
    } else {
        for (int k = 0; k < n; ++k) to[k] = from[k];
    }
}

inline void append(FramingState& f, const unsigned char* bytes, int n) {
    copyPending(f.pendingBuf + f.pendingHave, bytes, n);
    f.pendingHave += n;
}

// Appends what the block holds, from p on, of the pendingNeed bytes still missing; true (with p
// past them) when they are all there, false when the block ended first.
inline bool fillPending(FramingState& f, const unsigned char* block, int& p, int length) {
    const int m = length - p;
    if (m < f.pendingNeed) {
        append(f, block + p, m);
        f.pendingNeed -= m;
        return false;
    }
    append(f, block + p, f.pendingNeed);
    p += f.pendingNeed;
    f.pendingNeed = 0;
    return true;
}

// Keeps the n bytes at the end of the block as the start of a section pending in `phase`, of
// which `need` bytes are still missing; `kind` is the section's when its body is pending.
// Not inlined: inlined where the scan knows a bound of n, the copy became a string instruction,
// whose start-up costs more than a short tail's moves.
[[gnu::noinline]] inline void keepPending(FramingState& f, const unsigned char* bytes, int n,
                                          FramingPhase phase, int need, Kind kind = Kind::None) {
    copyPending(f.pendingBuf, bytes, n);
    f.pendingHave = n;
    f.pendingNeed = need;
    f.phase = phase;
    f.pendingKind = static_cast<std::uint8_t>(kind);
}

// Goes on with a pending tag or "tran" header from the start of the block, p past what it took.
// False when the block ended first (all of it kept as pending); true when the framing goes on,
// with a body pending or, for bytes that were no tag or named no zone, idle.
template <class H>
bool continueHead(FramingState& f, const SectionSizes& sizes, const unsigned char* block, int& p,
                  int length, H& h, std::atomic<std::int32_t>& commErrorBytes) {
    if (f.phase == FramingPhase::TagPending) {
        if (!fillPending(f, block, p, length)) return false;
        const TagEntry& e = entryOf(f.pendingBuf);
        const int body = bodyLength(sizes, e);
        if (e.kind == Kind::Tran) {
            f.phase = FramingPhase::TranHeaderPending;
            f.pendingNeed = 0;
        } else if (body >= 0) {
            f.phase = FramingPhase::BodyPending;
            f.pendingNeed = body;
            f.pendingKind = static_cast<std::uint8_t>(e.kind);
        } else {
            // No tag: the pending bytes are dropped and the whole block is scanned afresh.
            h.badCommand();
            resetFraming(f);
            p = 0;
        }
    }
    if (f.phase == FramingPhase::TranHeaderPending) {
        const int m = length - p;
        const int missing = kTranHeaderSize - f.pendingHave;
        if (m < missing) {
            append(f, block + p, m);
            return false;
        }
        append(f, block + p, missing);
        p += missing;
        const int total = tranLength(sizes, f.pendingBuf);
        if (total < 0) {
            // A header that names no zone: counted as unreadable, the scan goes on after it.
            commErrorBytes.fetch_add(kTranHeaderSize, std::memory_order_relaxed);
            resetFraming(f);
        } else {
            f.phase = FramingPhase::BodyPending;
            f.pendingNeed = total - kTranHeaderSize;
            f.pendingKind = static_cast<std::uint8_t>(Kind::Tran);
        }
    }
    return true;
}

// frameBlock (framing.h) with handlers of type H.
template <class H>
bool frameBlockWith(FramingState& f, const SectionSizes& sizes, int slot,
                    const unsigned char* block, int length, H& h,
                    std::atomic<std::int32_t>& commErrorBytes) {
    int p = 0;

    // Continuation of a section that earlier blocks began; in a stream cut into small blocks,
    // nearly always a body.
    if (f.phase != FramingPhase::Idle) {
        if (f.phase != FramingPhase::BodyPending &&
            !continueHead(f, sizes, block, p, length, h, commErrorBytes))
            return true;
        if (f.phase == FramingPhase::BodyPending) {
            if (!fillPending(f, block, p, length)) return true;
            const int total = f.pendingHave;
            const auto kind = static_cast<Kind>(f.pendingKind);
            resetFraming(f);
            if (!dispatch(slot, kind, f.pendingBuf, total, h)) return false;
        }
    }

    // Scan: every section that lies whole in the block is handled straight from it.
    while (p < length) {
        const int n = length - p;
        const unsigned char* at = block + p;
        if (n < 4) {
            keepPending(f, at, n, FramingPhase::TagPending, 4 - n);
            return true;
        }
        const TagEntry& e = entryOf(at);
        // The usual sections: each case steps on by a length of its own, so that the next tag's
        // address waits on the predicted branch and not on the table's load; one that the
        // block's end cuts is kept with the length its case knows.
        const int whole = wholeSection(slot, e.kind, at, n, sizes, h);
        if (whole > 0) {
            p += whole;
            continue;
        }
        if (whole < 0) {
            keepPending(f, at, n, FramingPhase::BodyPending, -whole - n, e.kind);
            return true;
        }
        int total;
        if (e.kind == Kind::Tran) {
            if (n < kTranHeaderSize) {
                keepPending(f, at, n, FramingPhase::TranHeaderPending, 0);
                return true;
            }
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
            keepPending(f, at, n, FramingPhase::BodyPending, total - n, e.kind);
            return true;
        }
        if (!dispatch(slot, e.kind, at, total, h)) return false;
        p += total;
    }
    return true;
}

}  // namespace framing_impl
