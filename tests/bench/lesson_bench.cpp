// Grading one "navi" snapshot in a lesson (its values read, the step graded), against copying
// the snapshot, in the same run: within every tolerance, and with an excursion starting and
// ending on alternate snapshots.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "flight_snapshot.h"
#include "lessons/lesson_file.h"
#include "lessons/navi_sample.h"

namespace {

struct Bench {
    // The calm body is taken from the Flight before its altitude and speed change, so this order
    // matters. The rough one is then 250 ft above the 3000 the step holds and 20 kt below its 100.
    Bench() {
        LessonFileError error;
        readLessonFile(
            "step hold altitude 3000 heading 0 speed 100 time 86400\n"
            "step hold altitude 3000 heading 0 speed 100 time 86400\n",
            lesson, error);
        Flight f;
        calm = naviBody(f);
        f.altitudeFt = 3250;
        f.airspeedKt = 80;
        rough = naviBody(f);
        grader.start(lesson);
    }
    Lesson lesson;
    LessonGrader grader;
    std::array<unsigned char, kNavBodySize> calm{}, rough{};
    unsigned char area[kNavBodySize] = {};
};

// Built on the first call, which each benchmark makes before its timed loop. The grader is shared,
// so its progress carries over between runs.
Bench& bench() {
    static Bench* b = new Bench;
    return *b;
}

void BM_CopySnapshot(benchmark::State& st) {
    Bench& b = bench();
    for (auto _ : st) {
        std::memcpy(b.area, b.calm.data(), kNavBodySize);
        benchmark::DoNotOptimize(b.area);
        // With DoNotOptimize, this keeps the compiler from dropping a copy that nobody reads.
        benchmark::ClobberMemory();
    }
}

void grade(benchmark::State& st, bool alternate) {
    Bench& b = bench();
    std::uint32_t clockMs = 1;
    bool rough = false;
    LessonSample sample;
    for (auto _ : st) {
        // Gives true, false, true and so on when alternating, and stays false otherwise.
        rough = alternate && !rough;
        lessonSampleOfNavi(rough ? b.rough.data() : b.calm.data(), clockMs++, sample);
        benchmark::DoNotOptimize(b.grader.take(sample));
        // A finished lesson starts again, so the next snapshot is graded too; this check is part
        // of the measured time.
        if (!b.grader.running()) b.grader.start(b.lesson);
        benchmark::ClobberMemory();
    }
}

void BM_GradeSnapshotWithin(benchmark::State& st) {
    grade(st, false);
}

void BM_GradeSnapshotExcursions(benchmark::State& st) {
    grade(st, true);
}

}  // namespace

BENCHMARK(BM_CopySnapshot);
BENCHMARK(BM_GradeSnapshotWithin);
BENCHMARK(BM_GradeSnapshotExcursions);
BENCHMARK_MAIN();
