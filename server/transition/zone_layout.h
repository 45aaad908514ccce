// The layout of a transition zone file, which the server checks before it sends a file and the
// client reads: an int32 zone count, then each zone back to back: int32 vertex count, the floor
// and ceiling (doubles) and the vertices (latitude and longitude, doubles).
#pragma once

#include <cstddef>

namespace zoneLayout {

constexpr int kCountBytes = 4;
constexpr int kHeaderBytes = 20;  // vertex count, floor, ceiling
constexpr int kVertexBytes = 16;  // latitude, longitude
constexpr int kMinVertices = 3;
constexpr int kMaxVertices = 64;
constexpr int kMaxFileZones = 128;

// The bytes of one zone of `vertices` vertices (kMinVertices to kMaxVertices).
constexpr std::size_t zoneBytes(int vertices) {
    return kHeaderBytes + kVertexBytes * static_cast<std::size_t>(vertices);
}

// The largest file there can be: 128 zones of the most vertices.
constexpr std::size_t kMaxFileBytes = kCountBytes + kMaxFileZones * zoneBytes(kMaxVertices);

}  // namespace zoneLayout
