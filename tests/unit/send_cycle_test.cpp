// The sending cycle object: who gives the cycle back, and when.
#include "net/cycle/send_cycle.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

UserSlot& connected(UserSlot& s) {
    s.connState = kConnected;
    return s;
}

TEST(SendCycle, TakesOnlyAFreeCycleOfAConnectedUserAndGivesBackOnlyItsOwn) {
    struct Case {
        const char* what;
        int connState;
        int sendBusy;
        bool taken;
        SendResult result;
        int busyAfter;  // sendBusy once the object is gone
    } cases[] = {
        {"free", kConnected, kOff, true, SendResult::Sent, kOff},
        {"another sender's", kConnected, kOn, false, SendResult::Busy, kOn},
        {"disconnected", kDisconnected, kOff, false, SendResult::Disconnected, kOff},
    };
    for (const Case& c : cases) {
        UserSlot s;
        s.connState = c.connState;
        s.sendBusy = c.sendBusy;
        {
            SendCycle cycle(s);
            EXPECT_EQ(cycle.taken(), c.taken) << c.what;
            EXPECT_EQ(cycle.result(), c.result) << c.what;
            EXPECT_EQ(s.sendBusy, c.taken ? kOn : c.sendBusy) << c.what;
        }
        EXPECT_EQ(s.sendBusy, c.busyAfter) << c.what;
    }
}

TEST(SendCycle, AConnectionChangeTakesTheCycleOfADisconnectedUser) {
    UserSlot s;
    {
        SendCycle cycle = SendCycle::forConnectionChange(s);
        EXPECT_TRUE(cycle.taken());
        EXPECT_EQ(s.sendBusy, kOn);
        EXPECT_FALSE(SendCycle::forConnectionChange(s).taken());
        EXPECT_EQ(s.sendBusy, kOn);
    }
    EXPECT_EQ(s.sendBusy, kOff);
}

// A cycle handed to another owner (the upload thread's job) is given back once, by the
// receiver: never by the object it was moved from, never twice.
TEST(SendCycle, AHandedOverCycleIsGivenBackByItsReceiverAlone) {
    UserSlot s;
    SendCycle receiver;
    {
        SendCycle sender(connected(s));
        receiver = std::move(sender);
        EXPECT_FALSE(sender.taken());
    }
    EXPECT_EQ(s.sendBusy, kOn);
    EXPECT_TRUE(receiver.taken());
    receiver.giveBack();
    EXPECT_EQ(s.sendBusy, kOff);
    s.sendBusy = kOn;  // another sender's now
    receiver.giveBack();
    EXPECT_EQ(s.sendBusy, kOn);
}

TEST(SendCycle, ACycleReplacedByAnotherIsGivenBack) {
    UserSlot first, second;
    SendCycle cycle(connected(first));
    cycle = SendCycle(connected(second));
    EXPECT_EQ(first.sendBusy, kOff);
    EXPECT_EQ(second.sendBusy, kOn);
}

// A send made without the cycle would write to a socket another sender owns.
TEST(SendCycle, SendsNothingWithoutTheCycle) {
    UserSlot s;
    connected(s).sendBusy = kOn;
    SendCycle cycle(s);
    EXPECT_FALSE(cycle.send("quit", 4));
    EXPECT_EQ(cycle.result(), SendResult::Busy);
    EXPECT_EQ(s.connectionBroken, kOff);
}

}  // namespace
