// The Board's "Zones...": one zone file uploaded and activated for each user chosen, in one
// sending cycle each, with the Transition window's refusals gathered into one summary; and the
// dialog that chooses the file, the users and the check mode.
#include "board/board_zones.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "resource.h"
#include "shell/slots/server_state.h"
#include "transition/transition_commands.h"
#include "two_users.h"
#include "wire_bytes.h"

namespace {

using wire::i32;
using wire::zoneFile;

constexpr WindowHandle kBoard = 0x7000;

struct BoardZones : ::testing::Test, TwoUsers {
    BoardZones() : TwoUsers(kBoard) {
        std::strcpy(state.slots.slot(0).callsign, "ALPHA");
        std::strcpy(slot().callsign, "BRAVO");
        state.slots.slot(0).userDir = dir.path;
    }
    ~BoardZones() override {
        for (int i = 0; i < 2; ++i)
            TestServer::waitFor([&] { return state.slots.slot(i).sendBusy.load() == kOff; });
    }
    std::string file(const std::string& bytes, const char* name = "class.bin") {
        const std::string path = dir.file(name);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    BoardZonesUser user(int i) { return {i, state.slots.slot(i).serial}; }
    DialogLogic& logic() { return *owner.back().logic; }
    // The dialog opened modal over the Board, for the selected row's user `selected`.
    std::unique_ptr<FakeDialog> open(BoardZonesUser selected = {}) {
        openBoardZones(owner, state, selected, path);
        EXPECT_EQ(owner.back().resourceId, IDD_BOARD_ZONES);
        EXPECT_TRUE(owner.back().modal);
        return std::make_unique<FakeDialog>(logic(), owner.back().handle);
    }
    char path[kBoardZonesPathSize] = {};
};

TEST_F(BoardZones, TheFileGoesOutWithEmptyListsAndTheActivationInOneCycle) {
    const std::string bytes = zoneFile(2);
    slot().transitionsHeld = 1;
    slot().zoneActions[1].add(73, 1);  // left from an earlier file: not this upload's list
    auto w = open();
    const auto results =
        uploadZonesToUsers(state, logic(), w->handle(), file(bytes), kCollisionPrecheck, {user(1)});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].callsign, "BRAVO");
    EXPECT_EQ(results[0].refusal, "");
    EXPECT_EQ(received(4 + bytes.size() + 2 * 1028 + 8),
              "loat" + bytes + std::string(2 * 1028, '\0') + "actt" + i32(kCollisionPrecheck));
    EXPECT_TRUE(slot().transitionLogFile.isOpen());
    EXPECT_EQ(slot().zonesUploaded, 2);
    EXPECT_EQ(slot().zoneShapes.size(), 3u);  // zones 1 and 2, after the one held
    // The registration lasted only for the user's turn.
    EXPECT_EQ(slot().windows[kBoardZonesEntry], 0u);
}

TEST_F(BoardZones, EachRefusalIsTheTransitionWindowsAndTheOthersStillGetTheFile) {
    const std::string bytes = zoneFile(1);
    const std::string path = file(bytes);
    auto w = open();
    struct Case {
        const char* name;
        void (*prepare)(UserSlot&);
        const char* refusal;
    } const cases[] = {
        {"busy", [](UserSlot& s) { s.sendBusy = kOn; },
         "Sending cycle is actually busy wait a moment and retry"},
        {"log still open", [](UserSlot&) {}, "Error during creation of transition zone file"},
        {"no room", [](UserSlot& s) { s.transitionsHeld = 128; },
         "Too many transition zones: a user can hold at most 128"},
        {"waiting for a count", [](UserSlot& s) { s.zonesUploaded = 3; },
         "An upload to this user still waits for the user's zone count: retry in a moment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserSlot& alpha = state.slots.slot(0);
        alpha.sendBusy = kOff;
        alpha.transitionsHeld = 0;
        alpha.zonesUploaded = 0;
        alpha.transitionLogFile.close();
        slot().transitionLogFile.close();
        slot().zonesUploaded = 0;
        if (std::strcmp(c.name, "log still open") == 0) {
            alpha.userDir = dir.path;
            ASSERT_TRUE(alpha.transitionLogFile.open((dir.path + "/transition.dat").c_str()));
        }
        c.prepare(alpha);
        const auto results =
            uploadZonesToUsers(state, logic(), w->handle(), path, kSemispace, {user(0), user(1)});
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0].refusal, c.refusal);
        EXPECT_EQ(results[1].refusal, "");
        EXPECT_EQ(
            boardZonesSummary(path, results),
            std::string("class.bin: uploaded and activated for 1 of 2 users\nALPHA: ") + c.refusal);
        // Only BRAVO's upload went out.
        EXPECT_EQ(received(4 + bytes.size() + 1028 + 8),
                  "loat" + bytes + std::string(1028, '\0') + "actt" + i32(kSemispace));
        TestServer::waitFor([&] { return slot().sendBusy.load() == kOff; });
        alpha.sendBusy = kOff;
    }
}

TEST_F(BoardZones, AUserWhoHasGoneIsLeftOut) {
    auto w = open();
    const std::string path = file(zoneFile(1));
    const auto results = uploadZonesToUsers(state, logic(), w->handle(), path, kSemispace,
                                            {{0, state.slots.slot(0).serial + 1}, {-1, 0}});
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(boardZonesSummary(path, results),
              "class.bin: uploaded and activated for 0 of 0 users");
    EXPECT_EQ(received(), "");
}

TEST_F(BoardZones, TheDialogChoosesTheFileTheUsersAndTheModeAndSaysWhatEachGot) {
    auto w = open();
    EXPECT_TRUE(w->isReadOnly(IDC_BZ_PATH));
    EXPECT_TRUE(w->isChecked(IDC_BZ_ALL));
    EXPECT_TRUE(w->isChecked(IDC_BZ_COLLISION));
    EXPECT_FALSE(w->isEnabled(IDC_BZ_SELECTED));  // no row selected on the Board
    w->command(IDC_BZ_UPLOAD);
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(w->boxes[0].text, "Choose a zone file first");
    EXPECT_EQ(w->closed, false);

    const std::string bytes = zoneFile(1);
    w->fileChoice = file(bytes);
    w->command(IDC_BZ_BROWSE);
    EXPECT_EQ(w->getText(IDC_BZ_PATH), w->fileChoice);
    EXPECT_STREQ(path, w->fileChoice.c_str());  // kept for the next "Zones..."
    w->setChecked(IDC_BZ_COLLISION, false);
    w->setChecked(IDC_BZ_SEMISPACE_PRECHECK, true);
    w->command(IDC_BZ_UPLOAD);
    ASSERT_EQ(w->boxes.size(), 2u);
    EXPECT_EQ(w->boxes[1].text, "class.bin: uploaded and activated for 2 of 2 users");
    EXPECT_EQ(w->boxes[1].caption, "Info");
    EXPECT_TRUE(w->closed);
    const std::string one =
        "loat" + bytes + std::string(1028, '\0') + "actt" + i32(kSemispacePrecheck);
    EXPECT_EQ(received(2 * one.size()).size(), 2 * one.size());

    // The selected row's user alone.
    TestServer::waitFor([&] { return slot().sendBusy.load() == kOff; });
    for (int i = 0; i < 2; ++i) {
        state.slots.slot(i).transitionLogFile.close();
        state.slots.slot(i).zonesUploaded = 0;
    }
    auto v = open(user(1));
    EXPECT_EQ(v->getText(IDC_BZ_PATH), w->fileChoice);
    EXPECT_TRUE(v->isEnabled(IDC_BZ_SELECTED));
    v->setChecked(IDC_BZ_ALL, false);
    v->setChecked(IDC_BZ_SELECTED, true);
    v->command(IDC_BZ_UPLOAD);
    ASSERT_EQ(v->boxes.size(), 1u);
    EXPECT_EQ(v->boxes[0].text, "class.bin: uploaded and activated for 1 of 1 user");
    EXPECT_FALSE(state.slots.slot(0).transitionLogFile.isOpen());
    EXPECT_TRUE(slot().transitionLogFile.isOpen());
}

}  // namespace
