// The Track pane's picture of an hour's flight at 100 samples a second (360,000 samples,
// track_flight.h) against copying the same samples alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graph/track_picture.h"
#include "track_flight.h"

namespace {

const std::vector<TrackSample>& flight() {
    static const std::vector<TrackSample> samples = trackFlight();
    return samples;
}

void BM_TrackPicture(benchmark::State& st) {
    const std::vector<TrackSample>& s = flight();
    const int width = static_cast<int>(st.range(0));
    const int height = static_cast<int>(st.range(1));
    TrackPicture picture;
    for (auto _ : st) {
        buildTrackPicture(s.data(), s.size(), width, height,
                          s[kTrackFlightSamples / 2].timeS + 0.005, picture);
        benchmark::DoNotOptimize(picture.points.data());
    }
    st.counters["points"] = static_cast<double>(picture.points.size());
    st.counters["runs"] = static_cast<double>(picture.runs.size());
}
BENCHMARK(BM_TrackPicture)->Args({400, 300})->Args({800, 600})->Unit(benchmark::kMillisecond);

// Baseline: the samples copied once, which any look at all of them costs at least.
void BM_CopySamplesOnly(benchmark::State& st) {
    const std::vector<TrackSample>& s = flight();
    std::vector<TrackSample> copy(s.size());
    for (auto _ : st) {
        std::memcpy(copy.data(), s.data(), s.size() * sizeof s[0]);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopySamplesOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
