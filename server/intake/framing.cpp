// The framing state machine: a continuation phase for the section pending from earlier blocks,
// then a scan over the rest of the block.
#include "intake/framing.h"

#include <cstring>

#include "base/little_endian.h"
#include "intake/intake.h"
#include "shell/slots/slot_table.h"

namespace {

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
const TagEntry& entryOf(const unsigned char* tag) {
    static constexpr TagEntry kNone = {0, Kind::None, -1};
    const std::uint32_t t = le::getU32(tag);
    const TagEntry& e = kTags.entries[slotOf(t)];
    return e.tag == t ? e : kNone;
}

bool validSampleSize(std::int32_t size) {
    return size >= 0 && size <= kMaxSampleBytes;
}

// The body length that a tag fixes; -1 for bytes that are no tag and for "tran" (looked up in
// two steps, see tranLength). A sample size outside what a sample can hold names no section
// either.
int bodyLength(const UserSlot& s, const TagEntry& e) {
    if (e.bodyLength != kSampleBody) return e.bodyLength;
    const std::int32_t size = s.recordSampleSize.load();
    return validSampleSize(size) ? size : -1;
}

// The whole length of a "tran" section from its header, or -1 when the zone number names no
// zone.
int tranLength(const UserSlot& s, const unsigned char* header) {
    const auto zone = static_cast<std::int32_t>(le::getU32(header + 4));
    if (zone < 0 || zone >= kMaxZones) return -1;
    const std::int32_t size = s.zoneFormats[zone].zoneSampleSize;
    return validSampleSize(size) ? kTranHeaderSize + size : -1;
}

// Hands a complete section (tag first) to its handler; false when it was "quit".
bool dispatch(int slot, Kind kind, const unsigned char* section, int length, IntakeHandlers& h) {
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

void append(UserSlot& s, const unsigned char* bytes, int n) {
    std::memcpy(s.pendingBuf + s.pendingHave, bytes, static_cast<std::size_t>(n));
    s.pendingHave += n;
}

// Appends what the block holds, from p on, of the pendingNeed bytes still missing; true (with p
// past them) when they are all there, false when the block ended first.
bool fillPending(UserSlot& s, const unsigned char* block, int& p, int length) {
    const int m = length - p;
    if (m < s.pendingNeed) {
        append(s, block + p, m);
        s.pendingNeed -= m;
        return false;
    }
    append(s, block + p, s.pendingNeed);
    p += s.pendingNeed;
    s.pendingNeed = 0;
    return true;
}

// Keeps the n bytes at the end of the block as the start of a pending section.
void keepPending(UserSlot& s, const unsigned char* bytes, int n) {
    std::memcpy(s.pendingBuf, bytes, static_cast<std::size_t>(n));
    s.pendingHave = n;
}

}  // namespace

bool frameBlock(UserSlot& s, int slot, const unsigned char* block, int length, IntakeHandlers& h,
                std::atomic<std::int32_t>& commErrorBytes) {
    int p = 0;

    // Continuation of a section that earlier blocks began.
    if (s.tagPending) {
        if (!fillPending(s, block, p, length)) return true;
        s.tagPending = 0;
        const TagEntry& e = entryOf(s.pendingBuf);
        const int body = bodyLength(s, e);
        if (e.kind == Kind::Tran) {
            s.tranHeaderPending = 1;
            s.pendingNeed = 0;
        } else if (body >= 0) {
            s.bodyPending = 1;
            s.pendingNeed = body;
        } else {
            // No tag: the pending bytes are dropped and the whole block is scanned afresh.
            h.badCommand();
            resetFraming(s);
            p = 0;
        }
    }
    if (s.tranHeaderPending) {
        const int m = length - p;
        const int missing = kTranHeaderSize - s.pendingHave;
        if (m < missing) {
            append(s, block + p, m);
            return true;
        }
        append(s, block + p, missing);
        p += missing;
        s.tranHeaderPending = 0;
        const int total = tranLength(s, s.pendingBuf);
        if (total < 0) {
            // A header that names no zone: counted as unreadable, the scan goes on after it.
            commErrorBytes.fetch_add(kTranHeaderSize, std::memory_order_relaxed);
            resetFraming(s);
        } else {
            s.bodyPending = 1;
            s.pendingNeed = total - kTranHeaderSize;
        }
    }
    if (s.bodyPending) {
        if (!fillPending(s, block, p, length)) return true;
        const int total = s.pendingHave;
        resetFraming(s);
        if (!dispatch(slot, entryOf(s.pendingBuf).kind, s.pendingBuf, total, h)) return false;
    }

    // Scan: every section that lies whole in the block is handled straight from it.
    while (p < length) {
        const int n = length - p;
        const unsigned char* at = block + p;
        if (n < 4) {
            keepPending(s, at, n);
            s.pendingNeed = 4 - n;
            s.tagPending = 1;
            return true;
        }
        const TagEntry& e = entryOf(at);
        int total;
        if (e.kind == Kind::Tran) {
            if (n < kTranHeaderSize) {
                keepPending(s, at, n);
                s.tranHeaderPending = 1;
                s.pendingNeed = 0;
                return true;
            }
            total = tranLength(s, at);
            if (total < 0) {
                commErrorBytes.fetch_add(kTranHeaderSize, std::memory_order_relaxed);
                p += kTranHeaderSize;
                continue;
            }
        } else {
            const int body = bodyLength(s, e);
            if (body < 0) {
                commErrorBytes.fetch_add(1, std::memory_order_relaxed);
                ++p;
                continue;
            }
            total = 4 + body;
        }
        if (n < total) {
            keepPending(s, at, n);
            s.pendingNeed = total - n;
            s.bodyPending = 1;
            return true;
        }
        if (!dispatch(slot, e.kind, at, total, h)) return false;
        p += total;
    }
    return true;
}
