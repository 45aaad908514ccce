// The poll thread: four times a second, the request tags of the open instrument views go to the
// selected user; while the Radar or the Board is open, once a second "navi" goes to every connected
// user.
#pragma once

#include <atomic>
#include <cstdint>

struct ServerState;

constexpr int kPollPeriodMs = 250;
constexpr int kRadarRoundTurns = 4;  // every fourth turn, once a second, is a Radar round

// One turn without its sleep: when the selected slot is allocated and its sending cycle is free,
// sends the request tags of the open views in the order of kInstrumentKinds ("radi", "elec",
// "gpso", "navi"), each as its own 4-byte send. A Radar round with the Radar or the Board open
// (both open make one round) also asks for "navi": the selected user in the same cycle when a view
// is open (once, with the Navigation view's), and every other connected user in a sending cycle of
// its own. With both closed a round is an ordinary turn.
void pollTurn(ServerState& state, bool radarRound = false);

// Turns and 250 ms sleeps until state.pollRun is kOff (the first turn runs before it is tested).
// `arg` is the ServerState.
void pollThreadBody(void* arg);
