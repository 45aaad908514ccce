// Engine orders: their bytes, the forcing table's refusals, the acknowledgement table and the
// sending procedure on a socket pair.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/engine_acknowledgement.h"
#include "console/engine_command.h"
#include "console/forcing_rules.h"
#include "console/send_engine_command.h"
#include "resource.h"
#include "shell/slots/slot_table.h"
#include "wire_bytes.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Goes through makeEngineCommand and encodeEngineCommand and copies the result into a vector, so
// that it compares directly with wire::engineOrder and with what received() returns.
Bytes bytesOf(const EngineOrder& order) {
    const auto b = encodeEngineCommand(makeEngineCommand(order));
    return Bytes(b.begin(), b.end());
}

TEST(EngineCommandTest, OrdersBecomeTheirTwelveBytes) {
    using A = EngineAction;
    using M = CommandMode;
    struct Case {
        EngineOrder order;
        Bytes expected;
    };
    // Each order is a four-character tag followed by two 32-bit numbers, the mode and then the
    // action. The rows fix Force as 0, Set as 1 and Unforce as 2, and Fail, Unfail, Start,
    // OpenValve and CloseValve as 0 to 4. The first row spells out its bytes, so the layout is
    // checked once without the wire helper.
    const Case cases[] = {
        {{1, A::Fail, M::Force},
         {0x65, 0x6E, 0x67, 0x31, 0, 0, 0, 0, 0, 0, 0, 0}},  // Force fail engine 1
        // An Unforce names what it releases.
        {{2, A::Fail, M::Unforce}, wire::engineOrder("eng2", 2, 0)},
        {{4, A::Unfail, M::Set}, wire::engineOrder("eng4", 1, 1)},
        {{3, A::OpenValve, M::Force}, wire::engineOrder("eng3", 0, 3)},
        {{1, A::CloseValve, M::Unforce}, wire::engineOrder("eng1", 2, 4)},
        // A start is Set whatever mode is checked.
        {{3, A::Start, M::Set}, wire::engineOrder("eng3", 1, 2)},
        {{3, A::Start, M::Force}, wire::engineOrder("eng3", 1, 2)},
        {{3, A::Start, M::Unforce}, wire::engineOrder("eng3", 1, 2)},
        // The automatic start is "engt", Set, 0 whatever the order carries.
        {{kAllEngines, A::Start, M::Force}, wire::engineOrder("engt", 1, 0)},
        {{kAllEngines, A::Fail, M::Unforce}, wire::engineOrder("engt", 1, 0)},
    };
    for (const Case& c : cases) {
        // The bytes carry no terminating NUL after the tag, so its length of 4 is passed to the
        // string.
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(c.expected.data()), 4));
        EXPECT_EQ(bytesOf(c.order), c.expected);
    }
}

// Each flag is held alone in a fresh table, so a refusal can come only from that one flag. The
// held number is 2, which is index 1 in the flag arrays; 1 and 3 are the neighbours that an index
// off by one would hit.
TEST(ForcingTableTest, AForcingRefusesSetAndForceOfTheSameEngineOrValveOnly) {
    using A = EngineAction;
    using M = CommandMode;
    // One flag held at a time, on number 2.
    struct Held {
        const char* name;
        // Returns a pointer into the table it is given, because each row needs its flag set in a
        // table that is built later, inside the loop.
        std::int32_t* (*flag)(ForcingTable&);
        bool engine;  // an engine forcing (fail, unfail) rather than a valve forcing
    };
    const Held held[] = {
        {"failForced", [](ForcingTable& t) { return &t.failForced[1]; }, true},
        {"unfailForced", [](ForcingTable& t) { return &t.unfailForced[1]; }, true},
        {"openForced", [](ForcingTable& t) { return &t.openForced[1]; }, false},
        {"closeForced", [](ForcingTable& t) { return &t.closeForced[1]; }, false},
    };
    for (const Held& h : held) {
        SCOPED_TRACE(h.name);
        ForcingTable table;
        *h.flag(table) = 1;
        for (A action : {A::Fail, A::Unfail, A::OpenValve, A::CloseValve}) {
            // With openForced held, h.engine is false: Fail gives true == false, so no refusal is
            // expected, while OpenValve gives false == false, so one is.
            const bool sameKind = (action == A::Fail || action == A::Unfail) == h.engine;
            SCOPED_TRACE(static_cast<int>(action));
            EXPECT_EQ(forcingRefuses(table, {2, action, M::Set}), sameKind);
            EXPECT_EQ(forcingRefuses(table, {2, action, M::Force}), sameKind);
            // An Unforce has to pass while the flag is set, or a forcing could not be released.
            EXPECT_FALSE(forcingRefuses(table, {2, action, M::Unforce}));
            EXPECT_FALSE(forcingRefuses(table, {1, action, M::Force}));  // another number
            EXPECT_FALSE(forcingRefuses(table, {3, action, M::Set}));
        }
        for (M mode : {M::Set, M::Force, M::Unforce}) {
            EXPECT_FALSE(forcingRefuses(table, {2, A::Start, mode}));
            // kAllEngines makes the order an automatic start whatever its action says, so a held
            // engine forcing must not refuse it even though the action here is Fail.
            EXPECT_FALSE(forcingRefuses(table, {kAllEngines, A::Fail, mode}));
        }
    }
}

TEST(ForcingTableTest, OnlyAForceSetsItsOwnFlag) {
    using A = EngineAction;
    using M = CommandMode;
    struct Case {
        EngineOrder order;
        ForcingTable expected;
    };
    // The flag of number n sits at index n - 1. The test relies on a new table starting with its
    // flags clear.
    ForcingTable failOn4, unfailOn1, openOn3, closeOn2;
    failOn4.failForced[3] = 1;
    unfailOn1.unfailForced[0] = 1;
    openOn3.openForced[2] = 1;
    closeOn2.closeForced[1] = 1;
    const Case cases[] = {
        {{4, A::Fail, M::Force}, failOn4},
        {{1, A::Unfail, M::Force}, unfailOn1},
        {{3, A::OpenValve, M::Force}, openOn3},
        {{2, A::CloseValve, M::Force}, closeOn2},
        {{4, A::Fail, M::Set}, {}},
        {{4, A::Fail, M::Unforce}, {}},
        {{2, A::Start, M::Force}, {}},
        {{kAllEngines, A::Fail, M::Force}, {}},
    };
    for (const Case& c : cases) {
        ForcingTable table;
        noteForceSent(table, c.order);
        // All 16 flags are compared, not just the one expected to change, so a flag set for the
        // wrong number or the wrong kind also shows.
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(table.failForced[i], c.expected.failForced[i]);
            EXPECT_EQ(table.unfailForced[i], c.expected.unfailForced[i]);
            EXPECT_EQ(table.openForced[i], c.expected.openForced[i]);
            EXPECT_EQ(table.closeForced[i], c.expected.closeForced[i]);
        }
    }
}

// Which flags of a table that had all 16 set are still set, as "fuoc" letters per number.
std::string flagsLeft(const ForcingTable& t) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        s += t.failForced[i] ? 'f' : '-';
        s += t.unfailForced[i] ? 'u' : '-';
        s += t.openForced[i] ? 'o' : '-';
        s += t.closeForced[i] ? 'c' : '-';
        // The separator goes between numbers only, which gives 19 characters with number n
        // starting at 5 * (n - 1). The acknowledgement test replaces text at that position.
        if (i < 3) s += ' ';
    }
    return s;
}

// Starting with every flag set makes each clearing visible; in an empty table a wrongly cleared
// flag would look like an untouched one.
ForcingTable allForced() {
    ForcingTable t;
    for (int i = 0; i < 4; ++i)
        t.failForced[i] = t.unfailForced[i] = t.openForced[i] = t.closeForced[i] = 1;
    return t;
}

TEST(EngineAcknowledgementTest, EveryCodeGroupNamesItsStatusTextAndClearsItsFlags) {
    struct Group {
        long first;
        int firstStatusId;
        const char* text;
        const char* flagsOfOneKept;  // flags of the acknowledged number that stay set
    };
    // Codes run in blocks of four, one code for each number. A release group clears the one flag
    // it releases, No Engine for an engine or a valve clears both flags of that kind, and No
    // Engine for a start (132) clears none.
    const Group groups[] = {
        {100, IDC_EC_ENGINE_STATUS_1, "Failed", "fuoc"},
        {104, IDC_EC_ENGINE_STATUS_1, "Forced Failed", "fuoc"},
        {108, IDC_EC_ENGINE_STATUS_1, "Unforced Failed", "-uoc"},
        {112, IDC_EC_ENGINE_STATUS_1, "Reactivated", "fuoc"},
        {116, IDC_EC_ENGINE_STATUS_1, "Forced reactivated", "fuoc"},
        {120, IDC_EC_ENGINE_STATUS_1, "Unforced reactivated", "f-oc"},
        {124, IDC_EC_START_STATUS_1, "Started", "fuoc"},
        {128, IDC_EC_ENGINE_STATUS_1, "No Engine", "--oc"},
        {132, IDC_EC_START_STATUS_1, "No Engine", "fuoc"},
        {136, IDC_EC_VALVE_STATUS_1, "Opened", "fuoc"},
        {140, IDC_EC_VALVE_STATUS_1, "Forced opened", "fuoc"},
        {144, IDC_EC_VALVE_STATUS_1, "Unforced opened", "fu-c"},
        {148, IDC_EC_VALVE_STATUS_1, "Closed", "fuoc"},
        {152, IDC_EC_VALVE_STATUS_1, "Forced closing", "fuoc"},
        {156, IDC_EC_VALVE_STATUS_1, "Forced closing eliminated", "fuo-"},
        {160, IDC_EC_VALVE_STATUS_1, "No Engine", "fu--"},
    };
    for (const Group& g : groups) {
        for (int n = 1; n <= 4; ++n) {
            const long code = g.first + n - 1;
            SCOPED_TRACE(code);
            ForcingTable table = allForced();
            const auto ack = applyEngineAcknowledgement(table, code);
            // A fatal check, because the lines below dereference the optional.
            ASSERT_TRUE(ack.has_value());
            EXPECT_EQ(ack->statusId, g.firstStatusId + n - 1);
            EXPECT_STREQ(ack->text, g.text);
            std::string expected = "fuoc fuoc fuoc fuoc";
            // For group 108 and n = 3 the code is 110, the status is the third engine status, and
            // the four characters at position 10 are replaced, giving "fuoc fuoc -uoc fuoc".
            expected.replace(static_cast<std::size_t>(5 * (n - 1)), 4, g.flagsOfOneKept);
            EXPECT_EQ(flagsLeft(table), expected);
        }
    }
}

TEST(EngineAcknowledgementTest, AutomaticStartCodesAndCodesOutsideTheTable) {
    struct Case {
        long code;
        int statusId;  // 0: nothing shown
        const char* text;
    };
    // The groups of four end at 163, so 164 and 165 are single codes, and 99 and 166 are the
    // values just outside the table on either side.
    const Case cases[] = {
        {164, IDC_EC_AUTO_STATUS, "Started"},
        {165, IDC_EC_AUTO_STATUS, "No engine to start"},
        {99, 0, nullptr},
        {166, 0, nullptr},
        {1000, 0, nullptr},
        {0, 0, nullptr},
        {1024, 0, nullptr},
        {-1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ForcingTable table = allForced();
        const auto ack = applyEngineAcknowledgement(table, c.code);
        if (c.statusId == 0) {
            EXPECT_FALSE(ack.has_value());
        } else {
            ASSERT_TRUE(ack.has_value());
            EXPECT_EQ(ack->statusId, c.statusId);
            EXPECT_STREQ(ack->text, c.text);
        }
        // No row may change a flag: an automatic start belongs to no single number, and an unknown
        // code has nothing to release.
        EXPECT_EQ(flagsLeft(table), "fuoc fuoc fuoc fuoc");
    }
}

// One connected user on a socket pair; the test reads what the client would receive.
class SendEngineCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        // The slot gets one end of the pair and pair[1] plays the client. The slot must also be
        // marked kConnected, or sends would be refused as Disconnected.
        slot.socket = static_cast<SocketHandle>(pair[0]);
        slot.connState = kConnected;
    }
    void TearDown() override {
        ::close(pair[0]);
        // A test that closes the client end itself sets pair[1] to -1, so that the descriptor is
        // not closed twice.
        if (pair[1] >= 0) ::close(pair[1]);
    }

    // MSG_DONTWAIT returns at once on an empty queue instead of blocking, so "nothing was sent"
    // can be asserted as an empty result. The buffer holds more than one 12-byte order, so a
    // second one sent by mistake would show in the comparison.
    Bytes received() {
        unsigned char buf[64];
        const auto n = ::recv(pair[1], buf, sizeof buf, MSG_DONTWAIT);
        return n > 0 ? Bytes(buf, buf + n) : Bytes{};
    }

    UserSlot slot;
    int pair[2] = {-1, -1};
};

TEST_F(SendEngineCommandTest, ACompleteSendGivesTheWaitTextOfTheOrdersStatus) {
    using A = EngineAction;
    using M = CommandMode;
    struct Case {
        EngineOrder order;
        int statusId;
        const char* waitText;
    };
    // The expected status is the first id of its kind plus the number minus one. The wait text
    // follows the mode, except that starts read "Starting, wait" under Unforce and Force alike.
    const Case cases[] = {
        {{4, A::Fail, M::Force}, IDC_EC_ENGINE_STATUS_1 + 3, "Forcing, wait"},
        {{1, A::Unfail, M::Set}, IDC_EC_ENGINE_STATUS_1, "Setting, wait"},
        {{2, A::Fail, M::Unforce}, IDC_EC_ENGINE_STATUS_1 + 1, "Unforcing, wait"},
        {{2, A::OpenValve, M::Set}, IDC_EC_VALVE_STATUS_1 + 1, "Setting, wait"},
        {{3, A::CloseValve, M::Unforce}, IDC_EC_VALVE_STATUS_1 + 2, "Unforcing, wait"},
        {{2, A::Start, M::Unforce}, IDC_EC_START_STATUS_1 + 1, "Starting, wait"},
        {{kAllEngines, A::Fail, M::Force}, IDC_EC_AUTO_STATUS, "Starting, wait"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitText);
        const EngineSendOutcome out = sendEngineCommand(slot, c.order);
        EXPECT_EQ(out.result, EngineSendResult::Sent);
        EXPECT_EQ(out.statusId, c.statusId);
        EXPECT_STREQ(out.waitText, c.waitText);
        // Reading here also empties the socket, so the next row sees only its own bytes.
        EXPECT_EQ(received(), bytesOf(c.order));
        EXPECT_EQ(slot.sendBusy, kOff);
        // The Force of the first row leaves failForced[3] set; clearing the table keeps a row from
        // being refused because of an earlier one.
        slot.forcing = {};
    }
}

TEST_F(SendEngineCommandTest, AForceSentCompletelyHoldsItsEngineUntilReleased) {
    using A = EngineAction;
    using M = CommandMode;
    ASSERT_EQ(sendEngineCommand(slot, {1, A::Fail, M::Force}).result, EngineSendResult::Sent);
    EXPECT_EQ(received(), wire::engineOrder("eng1", 0, 0));
    // The completed send itself sets the flag, before any acknowledgement from the client.
    EXPECT_EQ(slot.forcing.failForced[0], 1);

    // A Set of unfail on the same engine is refused and sends nothing.
    const EngineSendOutcome refused = sendEngineCommand(slot, {1, A::Unfail, M::Set});
    EXPECT_EQ(refused.result, EngineSendResult::ForcingInExecution);
    EXPECT_EQ(refused.waitText, nullptr);
    EXPECT_TRUE(received().empty());

    // The Unforce goes out; the flag stays until the client's release arrives.
    ASSERT_EQ(sendEngineCommand(slot, {1, A::Fail, M::Unforce}).result, EngineSendResult::Sent);
    EXPECT_EQ(received(), wire::engineOrder("eng1", 2, 0));
    EXPECT_EQ(slot.forcing.failForced[0], 1);
    // 108 is the first code of the "Unforced Failed" group, so it clears failForced[0]; the same
    // Set of unfail that was refused above then goes out.
    applyEngineAcknowledgement(slot.forcing, 108);
    EXPECT_EQ(sendEngineCommand(slot, {1, A::Unfail, M::Set}).result, EngineSendResult::Sent);
    EXPECT_EQ(received(), wire::engineOrder("eng1", 1, 1));
}

TEST_F(SendEngineCommandTest, RefusalsAndFailuresSendNothingAndChangeNoFlag) {
    using A = EngineAction;
    using M = CommandMode;
    // A Force is used because it is the kind of order that would set a flag if it went out.
    const EngineOrder force{3, A::OpenValve, M::Force};

    slot.connState = kDisconnected;
    EXPECT_EQ(sendEngineCommand(slot, force).result, EngineSendResult::Disconnected);
    slot.connState = kConnected;

    slot.sendBusy = kOn;  // another sender owns the connection
    EXPECT_EQ(sendEngineCommand(slot, force).result, EngineSendResult::Busy);
    // A busy refusal has to leave the marker as it found it; clearing it would release a
    // connection that the other sender still holds.
    EXPECT_EQ(slot.sendBusy, kOn);
    slot.sendBusy = kOff;

    EXPECT_TRUE(received().empty());
    EXPECT_EQ(flagsLeft(slot.forcing), "---- ---- ---- ----");

    ::close(pair[1]);  // the connection is gone: the send falls short
    pair[1] = -1;
    // Sending to a socket whose peer has closed raises SIGPIPE by default, so reaching the checks
    // below also depends on that signal being suppressed.
    const EngineSendOutcome out = sendEngineCommand(slot, force);
    EXPECT_EQ(out.result, EngineSendResult::Short);
    EXPECT_EQ(out.waitText, nullptr);
    // Unlike the busy case, this call got as far as sending, so the marker must be off again on
    // the failing path too.
    EXPECT_EQ(slot.sendBusy, kOff);
    // A forcing that did not reach the client must not be held, or later Set and Force orders for
    // that valve would be refused with no release to come.
    EXPECT_EQ(flagsLeft(slot.forcing), "---- ---- ---- ----");
}

TEST(EngineSendMessageTest, EachRefusalHasItsTextCaptionAndIcon) {
    struct Case {
        EngineSendResult result;
        const char* text;
        const char* caption;
        MessageIcon icon;
    };
    const Case cases[] = {
        {EngineSendResult::Disconnected, "User is actually disconnected", nullptr,
         MessageIcon::Warning},
        {EngineSendResult::ForcingInExecution, "There is already a forcing on execution", "Info",
         MessageIcon::Information},
        {EngineSendResult::Busy, "Sending cycle is actually busy wait a moment and retry", "Error",
         MessageIcon::Warning},
        {EngineSendResult::Short, "Cannot send all data to User", "Error", MessageIcon::Warning},
    };
    for (const Case& c : cases) {
        const EngineSendMessage m = engineSendMessage(c.result);
        EXPECT_STREQ(m.text, c.text);
        // EXPECT_STREQ takes two null pointers as equal, which the Disconnected row with its null
        // caption needs.
        EXPECT_STREQ(m.caption, c.caption);
        EXPECT_EQ(m.icon, c.icon);
    }
    EXPECT_EQ(engineSendMessage(EngineSendResult::Sent).text, nullptr);
}

}  // namespace
