// The aircraft's engines and fuel valves: the orders of the engine console and their answers.
#pragma once

#include <cstdint>
#include <optional>

namespace pilot {

// Order modes and actions as they come on the wire.
enum EngineMode : std::int32_t { kModeForce = 0, kModeSet = 1, kModeUnforce = 2 };
enum EngineAction : std::int32_t {
    kActionFail = 0,
    kActionUnfail = 1,
    kActionStart = 2,
    kActionOpenValve = 3,
    kActionCloseValve = 4
};

struct EngineState {
    bool failed = false;
    bool failForced = false;    // held failed until released
    bool unfailForced = false;  // held working until released
    bool running = true;
    bool valveOpen = true;
    bool openForced = false;
    bool closeForced = false;
};

class Engines {
  public:
    // An aircraft with count engines (0 to 4), all running with their valves open.
    explicit Engines(int count);
    int count() const { return count_; }
    const EngineState& engine(int n) const { return engines_[n - 1]; }  // n = 1 to 4
    // Applies an order for engine or valve n (1 to 4, 0 for "engt") and gives the acknowledgement
    // code to send, or nothing for an order that names no known mode or action.
    std::optional<std::uint16_t> apply(int n, std::int32_t mode, std::int32_t action);
    // Number of engines that burn fuel now.
    int runningCount() const;

  private:
    std::optional<std::uint16_t> engineOrder(int n, std::int32_t mode, bool fail);
    std::optional<std::uint16_t> valveOrder(int n, std::int32_t mode, bool open);
    void settle(EngineState& e);

    int count_;
    EngineState engines_[4];
};

}  // namespace pilot
