// Shared by the pilot's tests: bytes of a text, a recording request and a zone upload laid out as
// the server sends them, and a file's bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "options.h"
#include "recording.h"
#include "wire.h"
#include "zones.h"

namespace pilot {

inline Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A recording request laid out as the server sends it.
inline Bytes requestBlock(const std::vector<std::pair<int, int>>& vars, int delayMs, int measures,
                          int mode = 0) {
    Bytes b(kRecordingRequestSize, 0);
    for (std::size_t k = 0; k < vars.size(); ++k) {
        putU16(b.data() + 2 * k, static_cast<std::uint16_t>(vars[k].first));
        b[256 + k] = static_cast<std::uint8_t>(vars[k].second);
    }
    putI32(b.data() + 384, static_cast<std::int32_t>(vars.size()));
    putI32(b.data() + 388, delayMs);
    putI32(b.data() + 392, measures);
    putI32(b.data() + 440, mode);
    return b;
}

// A square zone 200 m across around a point 0.01 degree north and east of the field, from 500 to
// 1500 ft: side faces 0 south, 1 east, 2 north, 3 west; 4 floor, 5 ceiling.
inline Bytes squareUpload(const FlightOptions& o, const ActionList* actions = nullptr) {
    const double dLat = 100 / metresPerDegreeLat(), dLon = 100 / metresPerDegreeLon(o.homeLat);
    const double lat = o.homeLat + 0.01, lon = o.homeLon + 0.01;
    Bytes b = zoneFile({{{{lat - dLat, lon - dLon},
                          {lat - dLat, lon + dLon},
                          {lat + dLat, lon + dLon},
                          {lat + dLat, lon - dLon}},
                         500,
                         1500}});
    Bytes record(kActionListSize, 0);
    if (actions) {
        putI32(record.data(), actions->count);
        for (int k = 0; k < actions->count; ++k) {
            putI32(record.data() + 4 + 4 * k, actions->ids[k]);
            putI32(record.data() + 516 + 4 * k, actions->types[k]);
        }
    }
    b.insert(b.end(), record.begin(), record.end());
    return b;
}

inline Bytes readFile(const std::string& path) {
    Bytes out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::uint8_t buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

}  // namespace pilot
