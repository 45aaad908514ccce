// The inbound sections' fixed sizes that both ends agree on: the snapshot bodies and the header of
// a crossing report.
#pragma once

// The instrument snapshots, in the order the poll thread asks for them.
enum class SnapshotKind { Radio, Electrics, Gps, Navigation };
constexpr int kSnapshotKindCount = 4;

// Body lengths of the snapshot sections.
constexpr int kNavBodySize = 424;
constexpr int kRadioBodySize = 304;
constexpr int kElecBodySize = 216;
constexpr int kGpsBodySize = 184;
// "tran": the tag, zone, face and X, Y, Z before the reported values.
constexpr int kTranHeaderSize = 36;
