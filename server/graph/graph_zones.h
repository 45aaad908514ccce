// The transition zones and crossings beside a flight log: the zones its user held
// (transition.zones) and the crossing records of transition.dat, placed on the log's time axis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph/graph_log.h"
#include "graph/track_picture.h"
#include "shell/slots/zone_shape.h"

struct LogZones {
    std::vector<ZoneShape> zones;  // by zone number
    std::vector<TrackCrossing> crossings;
    std::uint64_t crossingBytes = 0;  // transition.dat's size when read
};

// The size of transition.dat beside the log, or 0 when there is none: a change means a read.
std::uint64_t crossingLogSize(const std::string& logPath);

// Reads both files beside the log at logPath into `out` (each empty when its file is missing or
// refused). A crossing takes the System Time of its record when the log's time axis is System
// Time; otherwise, and when the record has none, the time of the log's position nearest to it.
void readZonesBeside(const std::string& logPath, const GraphLog& log, LogZones& out);
