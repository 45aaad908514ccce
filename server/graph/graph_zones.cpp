// Reading the zone file and the transition log that sit beside a flight log, for the Graph.
#include "graph/graph_zones.h"

#include <cmath>
#include <limits>

#include "platform/files.h"
#include "recorder/column_file.h"
#include "recorder/log_reader.h"
#include "transition/zone_file.h"

namespace {

constexpr std::size_t kMaxTransitionLog = 16u << 20;
constexpr std::size_t kMaxColumnFile = 1u << 20;
constexpr double kDayS = 86400;
constexpr double kPi = 3.14159265358979323846;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The log's time of the position nearest to the crossing (east-west shrunk by the latitude's
// cosine); NaN without positions.
double nearestPositionTime(const GraphLog& log, double lat, double lon) {
    double best = std::numeric_limits<double>::infinity();
    double time = std::numeric_limits<double>::quiet_NaN();
    const double shrink = std::cos(lat * kPi / 180);
    for (const TrackSample& s : log.positions()) {
        const double dLat = s.latitudeDeg - lat, dLon = (s.longitudeDeg - lon) * shrink;
        const double d = dLat * dLat + dLon * dLon;
        if (d < best) best = d, time = s.timeS;
    }
    return time;
}

double crossingTime(const GraphLog& log, const TransitionLogContents::Record& r) {
    if (log.timeBase() == GraphTimeBase::SystemTime && log.sampleCount() > 0) {
        for (const LogValue& v : r.values) {
            if (v.kind != LogValue::Kind::Time) continue;
            // The log's clock runs on past midnight: the crossing's day is the one that puts it
            // nearest to the log's start or after it.
            double t = v.number;
            while (t + kDayS / 2 < log.time(0)) t += kDayS;
            return t;
        }
    }
    return nearestPositionTime(log, r.xyz[0], r.xyz[1]);
}

}  // namespace

std::uint64_t crossingLogSize(const std::string& logPath) {
    std::string none;
    std::uint64_t size = 0;
    return files::readFrom(folderOf(logPath) + "transition.dat", 0, 0, none, size) ? size : 0;
}

void readZonesBeside(const std::string& logPath, const GraphLog& log, LogZones& out) {
    out = LogZones();
    const std::string folder = folderOf(logPath);
    std::string bytes;
    if (readZoneFile((folder + kHeldZonesFileName).c_str(), 0, bytes).usable())
        out.zones = zoneShapes(bytes);
    const std::string transitionLog = folder + "transition.dat";
    std::string text, columns;
    if (files::readWholeFile(transitionLog, kMaxTransitionLog, text) != files::FileRead::Read)
        return;
    out.crossingBytes = text.size();
    const bool haveColumns = files::readWholeFile(transitionLog + kColumnFileSuffix, kMaxColumnFile,
                                                  columns) == files::FileRead::Read;
    const TransitionLogContents contents =
        readTransitionLog(text, haveColumns ? &columns : nullptr);
    for (const TransitionLogContents::Record& r : contents.records)
        out.crossings.push_back({r.zone, r.face, r.xyz[0], r.xyz[1], crossingTime(log, r)});
}
