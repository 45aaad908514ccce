// The persistence rule the alerts and the graded lessons share: a condition starts once it has
// held for `onsetMs` and ends once its value has been back inside the limit, by the margin, for
// `clearMs`. A blip shorter than either changes nothing, so a value dithering around a limit
// gives one start and one end, not one a sample.
#pragma once

#include <cstdint>

struct PersistenceRule {
    std::uint32_t onsetMs = 1000;
    std::uint32_t clearMs = 1000;
};

// One condition's state; zero-initialised is "off, nothing pending".
struct PersistenceState {
    bool on = false;
    bool pending = false;  // the opposite of `on` has held since `pendingSinceMs`
    std::uint32_t pendingSinceMs = 0;
};

enum class PersistenceChange { none, started, ended };

// Takes one observation at `nowMs` (a clock that wraps at 32 bits): `beyond` says the value is
// outside its limit, `clearlyInside` that it is back inside by the margin (a value between the two
// keeps what is pending). Returns the change it makes; a change took effect at `pendingSinceMs`,
// which stays readable until the next observation.
inline PersistenceChange persist(PersistenceState& state, const PersistenceRule& rule, bool beyond,
                                 bool clearlyInside, std::uint32_t nowMs) {
    const bool towardChange = state.on ? clearlyInside : beyond;
    const bool againstChange = state.on ? beyond : !beyond;
    if (towardChange) {
        if (!state.pending) {
            state.pending = true;
            state.pendingSinceMs = nowMs;
        }
        const std::uint32_t held = nowMs - state.pendingSinceMs;
        if (held >= (state.on ? rule.clearMs : rule.onsetMs)) {
            state.on = !state.on;
            state.pending = false;
            return state.on ? PersistenceChange::started : PersistenceChange::ended;
        }
    } else if (againstChange) {
        state.pending = false;
    }
    return PersistenceChange::none;
}
