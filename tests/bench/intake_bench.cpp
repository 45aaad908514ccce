// intakeReceive against memcpy of the same bytes, in whole receive blocks and in small cut blocks;
// and, in cut blocks, the copies alone that the cut sections take (what framing through an
// assembly area cannot do without).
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
        state.recvBuffer = new unsigned char[kRecvBufferSize]();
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

// Copies each block into recvBuffer as the receive does, then frames it (or only copies).
void run(benchmark::State& st, bool small, bool frame) {
    Bench& b = bench();
    const std::vector<int> lengths = b.cuts(small);
    for (auto _ : st) {
        std::size_t at = 0;
        for (int n : lengths) {
            std::memcpy(b.state.recvBuffer, b.stream.data() + at, static_cast<std::size_t>(n));
            if (frame) intakeReceive(b.state, 0, b.state.recvBuffer, n);
            benchmark::DoNotOptimize(b.state.recvBuffer);
            at += static_cast<std::size_t>(n);
        }
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) *
                         static_cast<std::int64_t>(b.stream.size()));
}

// The copy of each cut block into recvBuffer, then only what the framing copies of it into the
// assembly area: the head that completes a section an earlier block began, and the tail of a
// section that the block's end cuts. Nothing is framed or handled.
void BM_PendingCopiesCutBlocks(benchmark::State& st) {
    Bench& b = bench();
    const std::vector<int> lengths = b.cuts(true);
    // Where the sections start, from their tags.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at + 4 <= b.stream.size();) {
        starts.push_back(at);
        const std::string tag = b.stream.substr(at, 4);
        at += tag == "navi"   ? 4 + kNavBodySize
              : tag == "radi" ? 4 + kRadioBodySize
              : tag == "elec" ? 4 + kElecBodySize
              : tag == "gpsd" ? 4 + kGpsBodySize
              : tag == "cont" ? 8
                              : 4 + kMixSampleSize;
    }
    starts.push_back(b.stream.size());
    struct Copies {
        int head, tailFrom, tail;
    };
    std::vector<Copies> copies;
    std::size_t at = 0, next = 0;  // next: the first section start at or after `at`
    for (int n : lengths) {
        const std::size_t end = at + static_cast<std::size_t>(n);
        while (starts[next] < at) ++next;
        Copies c{0, 0, 0};
        if (starts[next] != at) c.head = static_cast<int>(std::min(starts[next], end) - at);
        std::size_t last = next;  // the last section start before the block's end
        while (starts[last + 1] < end) ++last;
        if (starts[last] >= at && starts[last] < end && starts[last + 1] > end) {
            c.tailFrom = static_cast<int>(starts[last] - at);
            c.tail = static_cast<int>(end - starts[last]);
        }
        copies.push_back(c);
        at = end;
    }
    static unsigned char pending[kPendingBufSize];
    for (auto _ : st) {
        std::size_t from = 0;
        int have = 0;
        for (std::size_t k = 0; k < lengths.size(); ++k) {
            const int n = lengths[k];
            std::memcpy(b.state.recvBuffer, b.stream.data() + from, static_cast<std::size_t>(n));
            const Copies& c = copies[k];
            if (c.head > 0) {
                std::memcpy(pending + have, b.state.recvBuffer, static_cast<std::size_t>(c.head));
                have += c.head;
            }
            if (c.tail > 0) {
                std::memcpy(pending, b.state.recvBuffer + c.tailFrom,
                            static_cast<std::size_t>(c.tail));
                have = c.tail;
            } else if (c.head < n) {
                have = 0;
            }
            benchmark::DoNotOptimize(pending);
            benchmark::DoNotOptimize(b.state.recvBuffer);
            from += static_cast<std::size_t>(n);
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
BENCHMARK(BM_PendingCopiesCutBlocks);
BENCHMARK_MAIN();
