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
// The four snapshot kinds in SnapshotKind's order.
enum class Kind : std::uint8_t { None, Quit, Regs, Rege, Regd, Radi, Elec, Gpsd, Navi, Cont, Tran };

constexpr bool isSnapshot(Kind k) {
    return static_cast<unsigned>(k) - static_cast<unsigned>(Kind::Radi) < kSnapshotKindCount;
}
constexpr SnapshotKind snapshotKindOf(Kind k) {
    return static_cast<SnapshotKind>(static_cast<int>(k) - static_cast<int>(Kind::Radi));
}
static_assert(snapshotKindOf(Kind::Radi) == SnapshotKind::Radio &&
              snapshotKindOf(Kind::Elec) == SnapshotKind::Electrics &&
              snapshotKindOf(Kind::Gpsd) == SnapshotKind::Gps &&
              snapshotKindOf(Kind::Navi) == SnapshotKind::Navigation);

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

// Hands a complete section (tag first) to its handler, a snapshot's body being in its place
// already; false when it was "quit".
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
        case Kind::Radi:
        case Kind::Elec:
        case Kind::Gpsd:
        case Kind::Navi:
            h.snapshot(slot, snapshotKindOf(kind));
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

// Copies a snapshot body that lies whole in the block into its place, a copy of constant length,
// and hands it on.
template <SnapshotKind K, int N, class H>
void placeWhole(int slot, const unsigned char* section, H& h) {
    std::memcpy(h.snapshotPlace(slot, K), section + 4, N);
    h.snapshot(slot, K);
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
            placeWhole<SnapshotKind::Navigation, kNavBodySize>(slot, at, h);
            return 4 + kNavBodySize;
        case Kind::Radi:
            if (n < 4 + kRadioBodySize) return -(4 + kRadioBodySize);
            placeWhole<SnapshotKind::Radio, kRadioBodySize>(slot, at, h);
            return 4 + kRadioBodySize;
        case Kind::Elec:
            if (n < 4 + kElecBodySize) return -(4 + kElecBodySize);
            placeWhole<SnapshotKind::Electrics, kElecBodySize>(slot, at, h);
            return 4 + kElecBodySize;
        case Kind::Gpsd:
            if (n < 4 + kGpsBodySize) return -(4 + kGpsBodySize);
            placeWhole<SnapshotKind::Gps, kGpsBodySize>(slot, at, h);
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

inline void append(FramingState& f, const unsigned char* bytes, int n) {
    std::memcpy(f.pendingBuf + f.pendingHave, bytes, static_cast<std::size_t>(n));
    f.pendingHave += n;
}

// Copies what the block holds, from p on, of the pendingNeed bytes still missing to `to`, which
// moves on past them; true (with p past them) when they are all there, false when the block
// ended first.
inline bool fillPending(FramingState& f, unsigned char*& to, const unsigned char* block, int& p,
                        int length) {
    const int m = length - p;
    if (m < f.pendingNeed) {
        std::memcpy(to, block + p, static_cast<std::size_t>(m));
        to += m;
        f.pendingHave += m;
        f.pendingNeed -= m;
        return false;
    }
    std::memcpy(to, block + p, static_cast<std::size_t>(f.pendingNeed));
    to += f.pendingNeed;
    f.pendingHave += f.pendingNeed;
    p += f.pendingNeed;
    f.pendingNeed = 0;
    return true;
}

// Goes on in BodyPending with `need` bytes of the body missing, behind the `have` bytes held
// (tag included): a snapshot's body into its place, any other into pendingBuf.
template <class H>
void pendBody(FramingState& f, int slot, H& h, int have, int need, Kind kind) {
    f.pendingAt = isSnapshot(kind) ? h.snapshotPlace(slot, snapshotKindOf(kind)) + (have - 4)
                                   : f.pendingBuf + have;
    f.pendingHave = have;
    f.pendingNeed = need;
    f.phase = FramingPhase::BodyPending;
    f.pendingKind = static_cast<std::uint8_t>(kind);
}

// Keeps the n bytes at the end of the block as the start of a tag or "tran" header pending in
// `phase`, of which `need` bytes are still missing.
// Not inlined: inlined where the scan knows a bound of n, the copy became a string instruction,
// whose start-up costs more than a short tail's moves.
[[gnu::noinline]] inline void keepPending(FramingState& f, const unsigned char* bytes, int n,
                                          FramingPhase phase, int need) {
    std::memcpy(f.pendingBuf, bytes, static_cast<std::size_t>(n));
    f.pendingHave = n;
    f.pendingNeed = need;
    f.phase = phase;
    f.pendingKind = static_cast<std::uint8_t>(Kind::None);
}

// Keeps the n bytes of a section of `kind` that the block's end cuts, its tag and some of its
// body, of which `need` bytes are still missing: a snapshot's body goes straight into its place.
// Not inlined, as keepPending.
template <class H>
[[gnu::noinline]] void keepBody(FramingState& f, int slot, H& h, const unsigned char* section,
                                int n, int need, Kind kind) {
    pendBody(f, slot, h, n, need, kind);
    if (isSnapshot(kind))
        std::memcpy(f.pendingAt - (n - 4), section + 4, static_cast<std::size_t>(n - 4));
    else
        std::memcpy(f.pendingBuf, section, static_cast<std::size_t>(n));
}

// Goes on with a pending tag or "tran" header from the start of the block, p past what it took.
// False when the block ended first (all of it kept as pending); true when the framing goes on,
// with a body pending or, for bytes that were no tag or named no zone, idle.
template <class H>
bool continueHead(FramingState& f, const SectionSizes& sizes, int slot, const unsigned char* block,
                  int& p, int length, H& h, std::atomic<std::int32_t>& commErrorBytes) {
    if (f.phase == FramingPhase::TagPending) {
        unsigned char* to = f.pendingBuf + f.pendingHave;
        if (!fillPending(f, to, block, p, length)) return false;
        const TagEntry& e = entryOf(f.pendingBuf);
        const int body = bodyLength(sizes, e);
        if (e.kind == Kind::Tran) {
            f.phase = FramingPhase::TranHeaderPending;
            f.pendingNeed = 0;
        } else if (body >= 0) {
            pendBody(f, slot, h, 4, body, e.kind);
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
            pendBody(f, slot, h, kTranHeaderSize, total - kTranHeaderSize, Kind::Tran);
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
            !continueHead(f, sizes, slot, block, p, length, h, commErrorBytes))
            return true;
        if (f.phase == FramingPhase::BodyPending) {
            if (!fillPending(f, f.pendingAt, block, p, length)) return true;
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
            keepBody(f, slot, h, at, n, -whole - n, e.kind);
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
            keepBody(f, slot, h, at, n, total - n, e.kind);
            return true;
        }
        if (!dispatch(slot, e.kind, at, total, h)) return false;
        p += total;
    }
    return true;
}

}  // namespace framing_impl
