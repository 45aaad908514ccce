// The pilot's engine console: the orders and their acknowledgement codes, without a network.
#include <gtest/gtest.h>

#include "engines.h"

using namespace pilot;

// The steps run in order on one set of engines, and each starts from the state the earlier ones
// left. Moving or removing a row can therefore change the codes expected further down: engine 1
// starts with 124 only because its held failure was released and then repaired in the two rows
// before.
TEST(PilotEngines, OrdersAnswerWithTheirAcknowledgementCodes) {
    Engines e(2);
    const struct {
        int n;
        // Plain integers rather than enumerators, so that the last rows can pass the unknown mode
        // 7 and the unknown action 9.
        std::int32_t mode, action;
        int code;  // -1: no answer
        const char* what;
    } steps[] = {
        {1, kModeForce, kActionFail, 104, "Forced Failed"},
        {1, kModeSet, kActionUnfail, 104, "a held failure wins over a repair"},
        {1, kModeSet, kActionStart, 104, "a failed engine does not start"},
        {1, kModeUnforce, kActionFail, 108, "Unforced Failed"},
        {1, kModeSet, kActionUnfail, 112, "Reactivated"},
        {1, kModeSet, kActionStart, 124, "Started"},
        {2, kModeSet, kActionFail, 101, "Failed"},
        {2, kModeForce, kActionUnfail, 117, "Forced reactivated"},
        {2, kModeUnforce, kActionUnfail, 121, "Unforced reactivated"},
        {3, kModeForce, kActionFail, 130, "No Engine"},
        {4, kModeUnforce, kActionUnfail, 131, "No Engine"},
        {3, kModeSet, kActionStart, 134, "start: No Engine"},
        {2, kModeSet, kActionOpenValve, 137, "Opened"},
        {2, kModeForce, kActionCloseValve, 153, "Forced closing"},
        {2, kModeSet, kActionOpenValve, 153, "a held closing wins"},
        {2, kModeUnforce, kActionCloseValve, 157, "Forced closing eliminated"},
        {2, kModeForce, kActionOpenValve, 141, "Forced opened"},
        {2, kModeUnforce, kActionOpenValve, 145, "Unforced opened"},
        {1, kModeSet, kActionCloseValve, 148, "Closed"},
        {4, kModeSet, kActionOpenValve, 163, "valve: No Engine"},
        {0, kModeSet, kActionFail, 164, "automatic start"},
        {1, 7, kActionFail, -1, "unknown mode"},
        {1, kModeSet, 9, -1, "unknown action"},
    };
    for (const auto& s : steps) {
        const auto code = e.apply(s.n, s.mode, s.action);
        // An empty answer is turned into -1 before the comparison, so it is not dereferenced.
        EXPECT_EQ(code ? *code : -1, s.code) << s.what;
    }
    // Engine 1's valve is closed, so the automatic start left it stopped; engine 2 runs.
    EXPECT_FALSE(e.engine(1).running);
    // No row starts engine 2 by its number; its valve was last forced open, so the automatic start
    // could set it running.
    EXPECT_TRUE(e.engine(2).running);
    // With no engines at all the automatic start has its own code, 165 instead of 164.
    EXPECT_EQ(*Engines(0).apply(0, kModeSet, kActionFail), 165);
}
