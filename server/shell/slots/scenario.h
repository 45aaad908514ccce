// A scenario's actions (what a crossing of a zone starts), each user's as uploaded, and the
// queue of those the GUI thread carries out.
#pragma once

#include <cstdint>
#include <vector>

#include "base/spin_lock.h"

enum class ScenarioKind : std::int32_t { FailEngine, Alert, StartPreset };

constexpr int kScenarioTextSize = 80;   // an alert's text or a preset's name, its NUL included
constexpr int kScenarioLineSize = 128;  // the line as the scenario file has it

// One line of a scenario file: "zone 2 face 1: fail engine 1".
struct ScenarioAction {
    // The zone as the file numbers it (from 1) when read; the user's zone number (from 0) once
    // uploaded.
    int zone = 0;
    int face = -1;  // -1: any face
    ScenarioKind kind = ScenarioKind::Alert;
    int engine = 0;                     // FailEngine: 1 to 4
    char text[kScenarioTextSize] = {};  // Alert: its text; StartPreset: the preset's name
    char line[kScenarioLineSize] = {};  // as written, for alerts.log
};

// A user's actions, by the user's zone numbers. Written by the GUI thread (an upload) and read by
// the connection thread (a crossing) under `lock`; the GUI thread builds a new list and swaps it
// in, so that nothing is allocated under the lock.
struct SlotScenario {
    SpinLock lock;
    std::vector<ScenarioAction> actions;
};

// An action the connection thread found for a crossing and the GUI thread is to carry out (an
// engine order, a preset): for slot `slot` while it holds the user of `serial`.
struct ScenarioRun {
    int slot = -1;
    std::uint32_t serial = 0;
    char callsign[33] = {};
    ScenarioAction action;
    std::int64_t giveUpMs = 0;  // a busy sending cycle is waited for until then
};

constexpr int kScenarioQueueSize = 64;

// Filled by the connection thread, emptied by the GUI thread, under `lock`; a run that finds the
// queue full is dropped (and said in alerts.log).
struct ScenarioQueue {
    SpinLock lock;
    ScenarioRun runs[kScenarioQueueSize];
    int first = 0;
    int count = 0;
};
