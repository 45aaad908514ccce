// Judging the alerts of one "navi" snapshot, against copying the snapshot, in the same run: with
// no alert changing (the usual case), and with alerts starting and ending on every snapshot, each
// writing its line to an open log.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "alerts/alerts.h"
#include "flight_snapshot.h"
#include "shell/slots/server_state.h"

namespace {

struct Bench {
    Bench() {
        state.slots.create(1);
        allocateSlot(state.slots, 0, kNoSocket);
        std::strcpy(state.slots.slot(0).callsign, "ALPHA");
        state.alerts.log.open("/dev/null");
        state.alerts.ready = 1;
        Flight f;
        f.bankDeg = 20;
        f.verticalFtMin = -500;
        calm = naviBody(f);
        f.bankDeg = 70;
        f.stallWarning = 1;
        f.g = 4;
        rough = naviBody(f);
    }
    ServerState state;
    std::array<unsigned char, kNavBodySize> calm{}, rough{};
};

Bench& bench() {
    static Bench* b = new Bench;
    return *b;
}

void BM_CopySnapshot(benchmark::State& st) {
    Bench& b = bench();
    unsigned char* area = b.state.slots.slot(0).snapshots.navSnapshot;
    for (auto _ : st) {
        std::memcpy(area, b.calm.data(), kNavBodySize);
        benchmark::DoNotOptimize(area);
        benchmark::ClobberMemory();
    }
}

void BM_JudgeAlertsNoneChanging(benchmark::State& st) {
    Bench& b = bench();
    UserSlot& s = b.state.slots.slot(0);
    for (auto _ : st) {
        evaluateAlerts(b.state.alerts, s, b.calm.data());
        benchmark::ClobberMemory();
    }
}

// Three alerts start, then end, on alternate snapshots: three lines each time.
void BM_JudgeAlertsThreeChanging(benchmark::State& st) {
    Bench& b = bench();
    UserSlot& s = b.state.slots.slot(0);
    bool rough = false;
    for (auto _ : st) {
        rough = !rough;
        evaluateAlerts(b.state.alerts, s, rough ? b.rough.data() : b.calm.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_CopySnapshot);
BENCHMARK(BM_JudgeAlertsNoneChanging);
BENCHMARK(BM_JudgeAlertsThreeChanging);
BENCHMARK_MAIN();
