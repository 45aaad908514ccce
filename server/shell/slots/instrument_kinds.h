// The instrument views' kinds as one table of plain data: the request the poll thread sends and
// the section that answers it (both the wire's), and where the view's flag, window entry, handle
// and snapshot area live.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "dialog/window_handle.h"
#include "shell/slots/server_state.h"
#include "wire/sections.h"
#include "wire/tags.h"

struct InstrumentKind {
    SnapshotKind kind;
    const char* requestTag;  // sent by the poll thread: four bytes, no terminator, no body
    const char* replyTag;    // the section that answers it
    int bodySize;            // that section's body length
    WindowEntry entry;  // the view's entry in its user's windows table, where the intake finds it
    std::atomic<std::int32_t> ViewFlags::*pollFlag;    // raised while the view exists
    std::atomic<WindowHandle> DialogHandles::*handle;  // the kind's one dialog handle
    std::size_t areaOffset;                            // the user's latest body in SnapshotAreas
    std::size_t areaSize;
};

// In the poll thread's order, and indexed by SnapshotKind.
inline constexpr InstrumentKind kInstrumentKinds[kSnapshotKindCount] = {
    {SnapshotKind::Radio, outbound::poll(SnapshotKind::Radio).text,
     inbound::snapshot(SnapshotKind::Radio).text, inbound::snapshot(SnapshotKind::Radio).bodyLength,
     kRadioViewEntry, &ViewFlags::radioViewOpen, &DialogHandles::radioView,
     offsetof(SnapshotAreas, radioSnapshot), sizeof(SnapshotAreas::radioSnapshot)},
    {SnapshotKind::Electrics, outbound::poll(SnapshotKind::Electrics).text,
     inbound::snapshot(SnapshotKind::Electrics).text,
     inbound::snapshot(SnapshotKind::Electrics).bodyLength, kElectricsViewEntry,
     &ViewFlags::electricsViewOpen, &DialogHandles::electricsView,
     offsetof(SnapshotAreas, elecSnapshot), sizeof(SnapshotAreas::elecSnapshot)},
    {SnapshotKind::Gps, outbound::poll(SnapshotKind::Gps).text,
     inbound::snapshot(SnapshotKind::Gps).text, inbound::snapshot(SnapshotKind::Gps).bodyLength,
     kGpsViewEntry, &ViewFlags::gpsViewOpen, &DialogHandles::gpsView,
     offsetof(SnapshotAreas, gpsSnapshot), sizeof(SnapshotAreas::gpsSnapshot)},
    {SnapshotKind::Navigation, outbound::poll(SnapshotKind::Navigation).text,
     inbound::snapshot(SnapshotKind::Navigation).text,
     inbound::snapshot(SnapshotKind::Navigation).bodyLength, kNavigationViewEntry,
     &ViewFlags::navigationViewOpen, &DialogHandles::navigationView,
     offsetof(SnapshotAreas, navSnapshot), sizeof(SnapshotAreas::navSnapshot)},
};

constexpr const InstrumentKind& instrumentKind(SnapshotKind kind) {
    return kInstrumentKinds[static_cast<int>(kind)];
}

// The Radar's positions come from the Navigation view's section.
constexpr SnapshotKind kRadarSnapshot = SnapshotKind::Navigation;

// The user's area of the kind, bodySize bytes.
inline unsigned char* snapshotArea(SnapshotAreas& areas, const InstrumentKind& kind) {
    return reinterpret_cast<unsigned char*>(&areas) + kind.areaOffset;
}
inline const unsigned char* snapshotArea(const SnapshotAreas& areas, const InstrumentKind& kind) {
    return reinterpret_cast<const unsigned char*>(&areas) + kind.areaOffset;
}

namespace instrument_kinds_check {

constexpr bool fourBytes(const char* tag) {
    return tag[0] != 0 && tag[1] != 0 && tag[2] != 0 && tag[3] != 0;
}

// Each row sits at its kind's index, has four-byte tags, names an area that holds exactly its
// body inside SnapshotAreas, and shares no entry, flag, handle or area with another row.
constexpr bool rowsAgree() {
    for (int i = 0; i < kSnapshotKindCount; ++i) {
        const InstrumentKind& k = kInstrumentKinds[i];
        if (static_cast<int>(k.kind) != i) return false;
        if (!fourBytes(k.requestTag) || !fourBytes(k.replyTag)) return false;
        if (k.bodySize <= 0 || k.areaSize != static_cast<std::size_t>(k.bodySize)) return false;
        if (k.areaOffset + k.areaSize > sizeof(SnapshotAreas)) return false;
        for (int j = 0; j < i; ++j) {
            const InstrumentKind& o = kInstrumentKinds[j];
            if (o.entry == k.entry || o.pollFlag == k.pollFlag || o.handle == k.handle ||
                o.areaOffset == k.areaOffset)
                return false;
        }
    }
    return true;
}
static_assert(rowsAgree(), "a row of kInstrumentKinds disagrees with its kind, tags or places");

}  // namespace instrument_kinds_check
