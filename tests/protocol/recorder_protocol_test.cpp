// The Flight recorder's Register on loopback, against a poll thread that never rests: the
// client receives "regs" and its 456-byte request back to back, with no poll request between
// them, and a Register that found the cycle busy leaves the next one free to go.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fake_dialog.h"
#include "net/cycle/send_cycle.h"
#include "recorder/flight_recorder_dialog.h"
#include "resource.h"
#include "test_server.h"
#include "views/poll_thread.h"

namespace {

// Reads everything the client receives, on a thread of its own, so the server's sends never
// wait for the test.
class Collector {
  public:
    explicit Collector(TestClient& client)
        : thread_([this, &client] {
              while (!stop_.load()) {
                  const std::string got = client.read(1 << 16, 20);
                  std::lock_guard<std::mutex> lock(mutex_);
                  bytes_ += got;
              }
          }) {}
    ~Collector() {
        stop_ = true;
        thread_.join();
    }
    std::string bytes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }

  private:
    std::mutex mutex_;
    std::string bytes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(RecorderProtocol, RequestFollowsRegsWithNoPollRequestBetween) {
    TestServer server(1);
    auto client = admitted(server, "ALPHA");
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
    ServerState& state = server.state;
    state.slots.selectedSlot = 0;
    UserSlot& s = state.slots.slot(0);
    state.views.navigationViewOpen = kOn;

    Collector collector(*client);
    std::atomic<bool> polling{true};
    std::thread poll([&] {
        while (polling.load()) pollTurn(state);  // "navi" as fast as the cycle allows
    });

    FakeOwner panel(0x2000);
    openFlightRecorder(panel, state);
    FakeDialog w(*panel.back().logic, panel.back().handle);
    w.selection[IDC_FR_VAR_LIST] = 0;  // TICK18
    w.command(IDC_FR_ADD_B);
    w.texts[IDC_FR_DELAY] = "100";
    w.texts[IDC_FR_MEASURE] = "5";
    // Many, for the moment between two cycles is short.
    constexpr int kRegisters = 300;
    int sent = 0;
    for (int attempt = 0; sent < kRegisters && attempt < 100 * kRegisters; ++attempt) {
        w.boxes.clear();
        w.command(IDC_FR_REGISTER);
        if (!w.boxes.empty()) {
            // The poll had the cycle: nothing went out, and nothing is left running.
            ASSERT_EQ(w.boxes[0].text, "Sending cycle is actually busy wait a moment and retry");
            ASSERT_EQ(s.recordingActive, kOff);
            continue;
        }
        ++sent;
        client->send("rege");  // the client ends it, and the next Register may go
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (s.recordingActive == kOn && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        ASSERT_EQ(s.recordingActive, kOff);
    }
    polling = false;
    poll.join();
    EXPECT_EQ(sent, kRegisters);
    // A mark after everything else: when it has arrived, so has all before it.
    ASSERT_EQ(sendInCycle(s, "mark", 4), SendResult::Sent);
    ASSERT_TRUE(TestServer::waitFor([&] {
        const std::string all = collector.bytes();
        return all.size() >= 4 && all.compare(all.size() - 4, 4, "mark") == 0;
    }));
    const std::string request(reinterpret_cast<const char*>(s.recordingRequest.bytes()),
                              RecordingRequest::kSize);
    std::string all = collector.bytes();
    all.resize(all.size() - 4);
    int requests = 0;
    for (std::size_t p = 0; p < all.size();) {
        const std::string tag = all.substr(p, 4);
        if (tag == "navi") {
            p += 4;
        } else if (tag == "regs") {
            ASSERT_EQ(all.substr(p + 4, RecordingRequest::kSize), request)
                << "request " << requests << " at byte " << p;
            p += 4 + RecordingRequest::kSize;
            ++requests;
        } else {
            FAIL() << "\"" << tag << "\" at byte " << p;
        }
    }
    EXPECT_EQ(requests, kRegisters);
}

}  // namespace
