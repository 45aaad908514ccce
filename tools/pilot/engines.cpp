// Engine and fuel-valve state with the acknowledgement codes of the engine console.
#include "engines.h"

#include <algorithm>

namespace pilot {

namespace {
// First code of each group; engine or valve n adds n - 1.
constexpr std::uint16_t kFailed = 100, kForcedFailed = 104, kUnforcedFailed = 108;
constexpr std::uint16_t kReactivated = 112, kForcedReactivated = 116, kUnforcedReactivated = 120;
constexpr std::uint16_t kStarted = 124, kNoEngine = 128, kStartNoEngine = 132;
constexpr std::uint16_t kOpened = 136, kForcedOpened = 140, kUnforcedOpened = 144;
constexpr std::uint16_t kClosed = 148, kForcedClosing = 152, kForcedClosingEliminated = 156;
constexpr std::uint16_t kValveNoEngine = 160;
constexpr std::uint16_t kAutoStarted = 164, kAutoNoEngine = 165;

std::uint16_t code(std::uint16_t base, int n) {
    return static_cast<std::uint16_t>(base + n - 1);
}
}  // namespace

Engines::Engines(int count) : count_(std::clamp(count, 0, 4)) {}

int Engines::runningCount() const {
    int k = 0;
    for (int n = 0; n < count_; ++n) k += engines_[n].running ? 1 : 0;
    return k;
}

// An engine burns when it is not failed and its valve is open; it does not restart by itself.
void Engines::settle(EngineState& e) {
    if (e.failed || !e.valveOpen) e.running = false;
}

std::optional<std::uint16_t> Engines::apply(int n, std::int32_t mode, std::int32_t action) {
    if (mode != kModeForce && mode != kModeSet && mode != kModeUnforce) return std::nullopt;
    if (n == 0) {  // automatic start of all engines
        if (action != kActionFail) return std::nullopt;
        if (count_ == 0) return kAutoNoEngine;
        for (int k = 0; k < count_; ++k) {
            EngineState& e = engines_[k];
            if (!e.failed && e.valveOpen) e.running = true;
        }
        return kAutoStarted;
    }
    if (n < 1 || n > 4) return std::nullopt;
    switch (action) {
        case kActionFail:
            return engineOrder(n, mode, true);
        case kActionUnfail:
            return engineOrder(n, mode, false);
        case kActionStart: {
            if (n > count_) return code(kStartNoEngine, n);
            EngineState& e = engines_[n - 1];
            // A failed engine, or one without fuel, does not start: say why on its status line.
            if (e.failed) return code(e.failForced ? kForcedFailed : kFailed, n);
            if (!e.valveOpen) return code(e.closeForced ? kForcedClosing : kClosed, n);
            e.running = true;
            return code(kStarted, n);
        }
        case kActionOpenValve:
            return valveOrder(n, mode, true);
        case kActionCloseValve:
            return valveOrder(n, mode, false);
        default:
            return std::nullopt;
    }
}

std::optional<std::uint16_t> Engines::engineOrder(int n, std::int32_t mode, bool fail) {
    if (n > count_) return code(kNoEngine, n);
    EngineState& e = engines_[n - 1];
    if (mode == kModeUnforce) {
        // The state stays as it is; only the hold is released.
        if (fail) {
            e.failForced = false;
            return code(kUnforcedFailed, n);
        }
        e.unfailForced = false;
        return code(kUnforcedReactivated, n);
    }
    if (mode == kModeSet) {
        // A held state wins over a plain order: answer with the held state.
        if (fail && e.unfailForced) return code(kForcedReactivated, n);
        if (!fail && e.failForced) return code(kForcedFailed, n);
        e.failed = fail;
        settle(e);
        return code(fail ? kFailed : kReactivated, n);
    }
    e.failed = fail;
    e.failForced = fail;
    e.unfailForced = !fail;
    settle(e);
    return code(fail ? kForcedFailed : kForcedReactivated, n);
}

std::optional<std::uint16_t> Engines::valveOrder(int n, std::int32_t mode, bool open) {
    if (n > count_) return code(kValveNoEngine, n);
    EngineState& e = engines_[n - 1];
    if (mode == kModeUnforce) {
        if (open) {
            e.openForced = false;
            return code(kUnforcedOpened, n);
        }
        e.closeForced = false;
        return code(kForcedClosingEliminated, n);
    }
    if (mode == kModeSet) {
        if (open && e.closeForced) return code(kForcedClosing, n);
        if (!open && e.openForced) return code(kForcedOpened, n);
        e.valveOpen = open;
        settle(e);
        return code(open ? kOpened : kClosed, n);
    }
    e.valveOpen = open;
    e.openForced = open;
    e.closeForced = !open;
    settle(e);
    return code(open ? kForcedOpened : kForcedClosing, n);
}

}  // namespace pilot
