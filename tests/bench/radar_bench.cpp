// One Radar frame of 63 users with ten-minute trails (collect and build) against copying the
// same tracks alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "radar/radar_view.h"
#include "radar_fleet.h"

namespace {

constexpr int kUsers = 63;

class BenchRadarPort : public RadarPort {
  public:
    void redraw() override {}
    void startTimer(int) override {}
    int usersListSelection() const override { return 0; }
    void selectUsersListRow(int) override {}
    void close() override {}
};

struct Fleet {
    Fleet() {
        state.slots.create(64);
        fillRadarFleet(state, kUsers);
    }
    ServerState state;
};

Fleet& fleet() {
    static Fleet f;
    return f;
}

void BM_RadarFrame(benchmark::State& s) {
    RadarView view(fleet().state);
    BenchRadarPort port;
    view.onInit(port, 800, 600);
    std::size_t marks = 0;
    for (auto _ : s) {
        const RadarPicture& p = view.paint(port);
        marks += p.marks.size();
        benchmark::DoNotOptimize(p.trailPoints.data());
    }
    view.onDestroy();
    s.counters["marks"] = static_cast<double>(marks) / static_cast<double>(s.iterations());
}
BENCHMARK(BM_RadarFrame)->Unit(benchmark::kMicrosecond);

// Baseline: only the copy of every track out of the slots, which each frame makes first.
void BM_CopyTracksOnly(benchmark::State& s) {
    std::vector<TrackCopy> copies(kUsers);
    for (auto _ : s) {
        const std::int64_t now = threads::monotonicMs();
        for (int i = 0; i < kUsers; ++i) fleet().state.slots.slot(i).track.copyTo(copies[i], now);
        benchmark::DoNotOptimize(copies.data());
    }
}
BENCHMARK(BM_CopyTracksOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
