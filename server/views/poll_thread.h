// The poll thread: four times a second, the request tags of the open instrument views go to the
// selected user.
#pragma once

#include <atomic>
#include <cstdint>

struct ServerState;

constexpr int kPollPeriodMs = 250;

// Each view raises its own flag while it exists; nothing else writes them.
struct ViewFlags {
    std::atomic<std::int32_t> radioViewOpen{0};
    std::atomic<std::int32_t> electricsViewOpen{0};
    std::atomic<std::int32_t> gpsViewOpen{0};
    std::atomic<std::int32_t> navigationViewOpen{0};
};

// One turn without its sleep: when the selected slot is allocated and its sending cycle is free,
// sends "radi", "elec", "gpso", "navi" for the open views, each as its own 4-byte send.
void pollTurn(ServerState& state);

// Turns and 250 ms sleeps until state.pollRun is 0 (the first turn runs before it is tested).
// `arg` is the ServerState.
void pollThreadBody(void* arg);
