// The four-byte tags of the wire in both directions, with the body length each fixes, and the one
// way four tag bytes become a word.
#pragma once

#include <cstdint>

#include "wire/sections.h"

constexpr int kTagSize = 4;

// Body lengths that no constant fixes: "regd" carries the slot's recordSampleSize; "tran" a
// 32-byte header rest, then its zone's zoneSampleSize; "loat" the zone file, then one action list
// per zone.
constexpr int kCrossingBody = -1;
constexpr int kSampleBody = -2;
constexpr int kUploadBody = -3;

// The request block that follows "regs".
constexpr int kRecordingRequestSize = 456;

// A tag as text (four bytes and a NUL, which is never sent) and the body that follows it.
struct WireTag {
    char text[5];
    int bodyLength;  // bytes after the tag, or one of the kinds above
};

// The four tag bytes as one little-endian word: how the framing looks tags up and the trace
// records them.
constexpr std::uint32_t tagWord(const char* tag) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tag[3])) << 24;
}

// What the client sends.
namespace inbound {
inline constexpr WireTag kQuit = {"quit", 0};
inline constexpr WireTag kRegs = {"regs", 0};
inline constexpr WireTag kRege = {"rege", 0};
inline constexpr WireTag kRegd = {"regd", kSampleBody};
inline constexpr WireTag kCont = {"cont", 4};
inline constexpr WireTag kTran = {"tran", kCrossingBody};
// The snapshot sections, indexed by SnapshotKind.
inline constexpr WireTag kSnapshots[kSnapshotKindCount] = {{"radi", kRadioBodySize},
                                                           {"elec", kElecBodySize},
                                                           {"gpsd", kGpsBodySize},
                                                           {"navi", kNavBodySize}};
constexpr const WireTag& snapshot(SnapshotKind kind) {
    return kSnapshots[static_cast<int>(kind)];
}
}  // namespace inbound

// What the server sends.
namespace outbound {
inline constexpr WireTag kQuit = {"quit", 0};
inline constexpr WireTag kRegs = {"regs", kRecordingRequestSize};
inline constexpr WireTag kRego = {"rego", 0};
inline constexpr WireTag kLoat = {"loat", kUploadBody};
inline constexpr WireTag kActt = {"actt", 4};  // the check mode
inline constexpr WireTag kRest = {"rest", 0};
inline constexpr WireTag kDeat = {"deat", 0};
// The engine and fuel-valve orders (mode and action), indexed by target: 0 the automatic start
// of all engines, then engines 1 to 4.
inline constexpr WireTag kEngineOrders[5] = {
    {"engt", 8}, {"eng1", 8}, {"eng2", 8}, {"eng3", 8}, {"eng4", 8}};
// The poll thread's requests, indexed by SnapshotKind.
inline constexpr WireTag kPolls[kSnapshotKindCount] = {
    {"radi", 0}, {"elec", 0}, {"gpso", 0}, {"navi", 0}};
constexpr const WireTag& poll(SnapshotKind kind) {
    return kPolls[static_cast<int>(kind)];
}
// Every command the server sends.
inline constexpr const WireTag* kCommands[] = {&kQuit,
                                               &kRegs,
                                               &kRego,
                                               &kLoat,
                                               &kActt,
                                               &kRest,
                                               &kDeat,
                                               &kEngineOrders[0],
                                               &kEngineOrders[1],
                                               &kEngineOrders[2],
                                               &kEngineOrders[3],
                                               &kEngineOrders[4],
                                               &kPolls[0],
                                               &kPolls[1],
                                               &kPolls[2],
                                               &kPolls[3]};
}  // namespace outbound
