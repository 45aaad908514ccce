// Flight-log lines through our LogStream against the same lines through std::ostream, both to
// /dev/null with a flush per line, as the flight log writes them; and, as a third baseline, the
// writes alone: the finished lines handed to the file one by one, as LogStream hands them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/log_stream.h"

namespace {

// One line of a recording of twelve variables: a counter, seven reals in the notations and
// precisions operators choose, two BCD frequencies and System Time.
struct Sample {
    std::int32_t tick;
    // Value k is printed with entry k of kFormats, so the two arrays must keep the same length and
    // order.
    double reals[7];
    double frequencies[2];
    std::uint32_t clock[4];
};

// When fixed is false the value is printed in scientific notation; precision counts the digits
// after the point in both cases.
struct RealFormat {
    bool fixed;
    int precision;
};
constexpr RealFormat kFormats[7] = {{true, 2}, {true, 6},  {false, 6}, {true, 0},
                                    {true, 3}, {false, 2}, {true, 15}};

// The fixed seed gives every benchmark in a run the same 1000 lines, so their times differ only by
// the way of writing.
std::vector<Sample> samples() {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> spread(-5000, 5000);
    std::vector<Sample> out(1000);
    for (std::size_t k = 0; k < out.size(); ++k) {
        Sample& s = out[k];
        s.tick = static_cast<std::int32_t>(4711 + k);
        for (double& v : s.reals) v = spread(random);
        // Steps of 0.01 that would wrap after 1900 lines; the last line, k = 999, has 127.99. The
        // second frequency wraps within the set: 117.99 at k = 989, then 108.10 again at k = 990.
        s.frequencies[0] = 118.0 + static_cast<double>(k % 1900) / 100;
        s.frequencies[1] = 108.1 + static_cast<double>(k % 990) / 100;
        // The clock moves 100 ms a line: k = 999 gives minute 1, second 39 and 900 ms.
        s.clock[0] = 14, s.clock[1] = static_cast<std::uint32_t>(k / 600 % 60);
        s.clock[2] = static_cast<std::uint32_t>(k / 10 % 60),
        s.clock[3] = static_cast<std::uint32_t>(k % 10 * 100);
    }
    return out;
}

void writeOstreamLine(std::ostream& out, const Sample& s) {
    out << s.tick << "   ";
    for (int k = 0; k < 7; ++k) {
        // Notation and precision stay set on a stream, so each value sets both again.
        out << (kFormats[k].fixed ? std::fixed : std::scientific)
            << std::setprecision(kFormats[k].precision) << s.reals[k] << "   ";
    }
    // The last real leaves the precision at 15; without this reset the frequencies would print
    // with fifteen decimals.
    out << std::fixed << std::setprecision(2);
    for (double f : s.frequencies) out << f << "    ";
    // The clock fields are not zero-padded, so k = 999 ends in 14:1:39.900.
    out << s.clock[0] << ':' << s.clock[1] << ':' << s.clock[2] << '.' << s.clock[3] << "   \r\n";
}

// The calls follow writeOstreamLine field by field; a change to one needs the same change in the
// other, or the two times no longer compare.
void BM_LinesThroughLogStream(benchmark::State& st) {
    const std::vector<Sample> lines = samples();
    LogStream out;
    // After SkipWithError the timed loop below is not entered.
    if (!out.open("/dev/null")) st.SkipWithError("cannot open /dev/null");
    using Notation = LogStream::Notation;
    for (auto _ : st) {
        for (const Sample& s : lines) {
            out.beginLine();
            out.writeInt(s.tick);
            out.write("   ");
            for (int k = 0; k < 7; ++k) {
                out.setNotation(kFormats[k].fixed ? Notation::Fixed : Notation::Scientific);
                out.setPrecision(kFormats[k].precision);
                out.writeReal(s.reals[k]);
                out.write("   ");
            }
            out.setNotation(Notation::Fixed);
            out.setPrecision(2);
            for (double f : s.frequencies) {
                out.writeReal(f);
                out.write("    ");
            }
            out.writeUnsigned(s.clock[0]);
            out.write(":");
            out.writeUnsigned(s.clock[1]);
            out.write(":");
            out.writeUnsigned(s.clock[2]);
            out.write(".");
            out.writeUnsigned(s.clock[3]);
            out.write("   ");
            out.endLine();
        }
    }
    st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(lines.size()));
}

void BM_LinesThroughOstream(benchmark::State& st) {
    const std::vector<Sample> lines = samples();
    std::ofstream out("/dev/null", std::ios::binary);
    for (auto _ : st) {
        for (const Sample& s : lines) {
            writeOstreamLine(out, s);
            // Without the flush, many lines would gather in the stream's buffer and share one
            // write.
            out << std::flush;
        }
    }
    st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(lines.size()));
}

// The text is formatted before the timed loop, which leaves only the cost of handing over each
// line.
void BM_LineWritesOnly(benchmark::State& st) {
    std::vector<std::string> lines;
    for (const Sample& s : samples()) {
        std::ostringstream line;
        writeOstreamLine(line, s);
        lines.push_back(line.str());
    }
    std::FILE* file = std::fopen("/dev/null", "wb");
    if (file == nullptr) return st.SkipWithError("cannot open /dev/null");
    // Unbuffered, so each fwrite reaches the file by itself; this has to precede the first write.
    std::setvbuf(file, nullptr, _IONBF, 0);
    for (auto _ : st) {
        for (const std::string& line : lines)
            benchmark::DoNotOptimize(std::fwrite(line.data(), 1, line.size(), file));
    }
    std::fclose(file);
    st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(lines.size()));
}

}  // namespace

BENCHMARK(BM_LinesThroughOstream)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinesThroughLogStream)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineWritesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
