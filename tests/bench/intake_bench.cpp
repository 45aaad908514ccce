// intakeReceive against memcpy of the same bytes, in whole receive blocks and in small cut blocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "intake/intake.h"
#include "intake_mix.h"
#include "null_gui.h"
#include "shell/slots/server_state.h"

namespace {

struct Bench {
    Bench() {
        state.gui = &gui;
        state.slots.create(1);
        allocateSlot(state.slots, 0, kNoSocket);
        state.slots.slot(0).admitted = kOn;
        state.slots.slot(0).recordSampleSize = kMixSampleSize;
        stream = intakeMix(4 << 20);
    }
    // Block lengths: whole receive blocks, or pieces of 50 to 200 bytes (seeded).
    std::vector<int> cuts(bool small) const {
        std::vector<int> lengths;
        std::mt19937 random(7);
        for (std::size_t at = 0; at < stream.size();) {
            int n = small ? 50 + static_cast<int>(random() % 151) : kRecvBlockMax;
            n = static_cast<int>(
                std::min<std::size_t>(static_cast<std::size_t>(n), stream.size() - at));
            lengths.push_back(n);
            at += static_cast<std::size_t>(n);
        }
        return lengths;
    }
    NullGui gui;
    ServerState state;
    std::string stream;
};

Bench& bench() {
    static Bench* b = new Bench;
    return *b;
}

// Copies each block into the user's receive room as the receive does, then frames it; or only
// copies each block to the room's place, asked for once.
void run(benchmark::State& st, bool small, bool frame) {
    Bench& b = bench();
    const std::vector<int> lengths = b.cuts(small);
    int room = 0;
    unsigned char* const first = intakeRoom(b.state, 0, room);
    for (auto _ : st) {
        std::size_t at = 0;
        for (int n : lengths) {
            unsigned char* to = frame ? intakeRoom(b.state, 0, room) : first;
            std::memcpy(to, b.stream.data() + at, static_cast<std::size_t>(n));
            if (frame) intakeReceive(b.state, 0, n);
            benchmark::DoNotOptimize(to);
            at += static_cast<std::size_t>(n);
        }
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) *
                         static_cast<std::int64_t>(b.stream.size()));
}

void BM_CopyWholeBlocks(benchmark::State& st) {
    run(st, false, false);
}
void BM_IntakeWholeBlocks(benchmark::State& st) {
    run(st, false, true);
}
void BM_CopyCutBlocks(benchmark::State& st) {
    run(st, true, false);
}
void BM_IntakeCutBlocks(benchmark::State& st) {
    run(st, true, true);
}

}  // namespace

BENCHMARK(BM_CopyWholeBlocks);
BENCHMARK(BM_IntakeWholeBlocks);
BENCHMARK(BM_CopyCutBlocks);
BENCHMARK(BM_IntakeCutBlocks);
BENCHMARK_MAIN();
