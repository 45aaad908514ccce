// Zero loss through the real server core on loopback: 20 pilots each record a counter (TICK18)
// and their clock at 100 samples a second, every recording registered through the Flight
// recorder window's own Register. Every sample the pilots send must appear exactly once, in
// order and intact, in its user's flight log. KES_ZERO_LOSS_SECONDS sets the length of the run
// (3 s by default; `make zero-loss` runs 60 s).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "flight_recording.h"
#include "pilot.h"
#include "recorder/variable_catalogue.h"

namespace {

constexpr int kPilots = 20;
constexpr int kDelayMs = 10;  // 100 samples a second
// kes-pilot's clock starts at 10:00:00 when it starts flying; TICK18 counts 18.2 a second.
constexpr double kPilotClockStart = 10 * 3600;

int runSeconds() {
    const char* text = std::getenv("KES_ZERO_LOSS_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 3;
}

// One pilot, turned by a thread of its own with a 1 ms wait, so that its 10 ms samples go out on
// time (kes-pilot's own run loop waits up to 50 ms a turn, and less when a sample is due).
struct Flyer {
    Flyer(int port, const std::string& callsign) {
        pilot::PilotOptions o;
        o.port = port;
        o.callsign = callsign;
        o.handshakeWaitMs = 8000;
        p = std::make_unique<pilot::Pilot>(o);
    }
    void start() {
        thread = std::thread([this] {
            while (!stop.load() && p->step(1)) {
            }
        });
    }
    void finish() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    std::unique_ptr<pilot::Pilot> p;
    std::thread thread;
    std::atomic<bool> stop{false};
};

// One sample's line, read back: the counter and the pilot's clock in milliseconds of the day;
// false when the line is not exactly "<tick>   <h>:<m>:<s>.<ms>   ".
bool readLine(const std::string& line, long& tick, long& clockMs) {
    long h, m, s, ms;
    if (std::sscanf(line.c_str(), "%ld   %ld:%ld:%ld.%ld", &tick, &h, &m, &s, &ms) != 5)
        return false;
    char again[64];
    std::snprintf(again, sizeof again, "%ld   %ld:%ld:%ld.%ld   ", tick, h, m, s, ms);
    clockMs = ((h * 60 + m) * 60 + s) * 1000 + ms;
    return line == again;
}

TEST(RecorderZeroLoss, EverySampleOfTwentyPilotsIsLoggedOnceInOrder) {
    const int samples = runSeconds() * 1000 / kDelayMs;
    TestServer server(kPilots);
    std::vector<std::unique_ptr<Flyer>> flyers;
    for (int k = 0; k < kPilots; ++k) {
        flyers.push_back(
            std::make_unique<Flyer>(server.port, std::string("P").append(std::to_string(k))));
        ASSERT_EQ(flyers.back()->p->connect(), pilot::Outcome::Admitted) << k;
        flyers.back()->start();
    }
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == kPilots; }));
    // Pilot k holds slot k: they were admitted one after the other.
    // TICK18 and System Time, both through the B button.
    const std::vector<RecordedVar> vars = {{0, IDC_FR_ADD_B},
                                           {VariableCatalogue::kSystemTimeRow, IDC_FR_ADD_B}};
    for (int i = 0; i < kPilots; ++i) registerRecording(server, i, vars, kDelayMs, samples);

    // Each pilot ends its recording with "rege" after its last sample.
    const auto ended = [&] {
        for (int i = 0; i < kPilots; ++i)
            if (server.state.slots.slot(i).recordingActive.load() != kOff) return false;
        return true;
    };
    EXPECT_TRUE(TestServer::waitFor(ended, runSeconds() * 1000 * 3 + 20000));
    for (auto& f : flyers) f->finish();

    for (int i = 0; i < kPilots; ++i) {
        const UserSlot& s = server.state.slots.slot(i);
        const std::string path = std::string(s.userDir) + "/Regflt";
        const std::vector<std::string> lines = logLines(path);
        const auto& stats = flyers[static_cast<std::size_t>(i)]->p->stats();
        SCOPED_TRACE(path);
        EXPECT_EQ(stats.sentSections("regd"), static_cast<std::uint64_t>(samples));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(samples));
        long lastClock = -1;
        for (const std::string& line : lines) {
            long tick = 0, clockMs = 0;
            ASSERT_TRUE(readLine(line, tick, clockMs)) << line;
            // Each sample once and in order: the pilot's clock moves on from one to the next.
            ASSERT_GT(clockMs, lastClock) << line;
            lastClock = clockMs;
            // Whole: the counter is the one of the same moment (the clock to the millisecond
            // below).
            const double t = clockMs / 1000.0 - kPilotClockStart;
            ASSERT_TRUE(tick == std::floor(t * 18.2) || tick == std::floor((t + 0.001) * 18.2))
                << line;
        }
    }
}

}  // namespace
