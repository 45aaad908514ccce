// `kes-log export --csv` against a plain copy of the same log (read it whole, write it whole), in
// the same run. The log is made in the set-up through the server's own writers: one hour of a
// recording of ten values every 10 ms (360,000 lines), with its column file. `--log_lines=N`
// makes a shorter one (the smoke run's).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "known_log_list.h"
#include "recorder/column_file.h"
#include "recorder/flight_log.h"
#include "shell/slots/slot_table.h"
#include "temp_dir.h"
#include "wire/value_types.h"
#include "wire_bytes.h"

extern char** environ;

namespace {

using wire::f64;
using wire::i32;

int gLines = 360000;

// Sample k, 10 ms after sample k - 1: a climbing circle near 45.5 N 7.1 E from 14:00.
std::string sample(int k) {
    const double a = k * 1e-4;
    const double lat = 45.5 + 0.05 * std::sin(a), lon = 7.125 + 0.07 * std::cos(a);
    const int ms = k * 10;
    return f64(lat * 40000700 / 360) + f64(lon * 4294967296.0 * 65536 / 360) +
           f64(304.8 + k * 0.01) + i32(14 + ms / 3600000) + i32(ms / 60000 % 60) +
           i32(ms / 1000 % 60) + i32(ms % 1000) + i32(1000 + k) + text16(k % 2 ? "LUG" : "MXP") +
           i32(0x2250) + i32(ms / 60000 % 60) + f64(60 + 0.5 * std::sin(a * 7)) + f64(lat) +
           f64(lon) + f64(300 + k * 0.003);
}

struct Log {
    Log() {
        auto s = knownSlot(10);
        path = dir.file("Regflt");
        if (!s->flightLogFile.open(path.c_str()) || !writeFlightColumns(path, *s, 0)) std::abort();
        for (int n = 0; n < gLines; ++n) {
            const std::string body = sample(n);
            writeSampleLine(*s, reinterpret_cast<const unsigned char*>(body.data()),
                            static_cast<int>(body.size()));
        }
        s->flightLogFile.close();
        output = dir.file("out");
    }
    TempDir dir;
    std::string path, output;
};

// Made at the first benchmark, outside its timing; removed with its folder at exit.
Log& log() {
    static Log l;
    return l;
}

// The plain copy: the whole file read into memory, then written whole into a new file.
void BM_CopyLog(benchmark::State& st) {
    const Log& l = log();
    std::vector<char> buffer;
    std::int64_t bytes = 0;
    for (auto _ : st) {
        const int in = ::open(l.path.c_str(), O_RDONLY);
        struct stat info {};
        if (in < 0 || ::fstat(in, &info) != 0) std::abort();
        buffer.resize(static_cast<std::size_t>(info.st_size));
        for (std::size_t at = 0; at < buffer.size();) {
            const ssize_t n = ::read(in, buffer.data() + at, buffer.size() - at);
            if (n <= 0) std::abort();
            at += static_cast<std::size_t>(n);
        }
        ::close(in);
        const int out = ::open(l.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) std::abort();
        for (std::size_t at = 0; at < buffer.size();) {
            const ssize_t n = ::write(out, buffer.data() + at, buffer.size() - at);
            if (n <= 0) std::abort();
            at += static_cast<std::size_t>(n);
        }
        ::close(out);
        bytes += static_cast<std::int64_t>(buffer.size());
    }
    st.SetBytesProcessed(bytes);
}

// The program itself, as an operator runs it: kes-log export --csv LOG -o FILE.
void BM_ExportCsv(benchmark::State& st) {
    const Log& l = log();
    std::string program = KES_LOG_PROGRAM, command = "export", csv = "--csv", o = "-o";
    std::string log = l.path, output = l.output;
    char* argv[] = {program.data(), command.data(), csv.data(), log.data(),
                    o.data(),       output.data(),  nullptr};
    for (auto _ : st) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) std::abort();
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            st.SkipWithError("kes-log export --csv failed");
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_CopyLog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // --log_lines=N, ours, before the library reads the rest.
    int kept = 1;
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], "--log_lines=", 12) == 0)
            gLines = std::atoi(argv[k] + 12);
        else
            argv[kept++] = argv[k];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
