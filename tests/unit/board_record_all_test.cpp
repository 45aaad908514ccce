// The Board's Record all and Stop all through the fake Board: the preset started for every user
// that can take it, the refusals named with the Flight recorder's messages in one summary, the
// selected user alone, and the stops.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board_view.h"
#include "fake_board.h"
#include "null_gui.h"
#include "recorder/presets.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"

namespace {

// The view's clock stands still at one non-zero time, so no result here depends on how long a test
// takes.
std::int64_t fixedClock() {
    return 100000;
}

// Five admitted users on socketpairs: ALPHA and ECHO can record, BRAVO records already, CHARLIE
// has no folder for a log, DELTA is disconnected.
class RecordAllTest : public ::testing::Test {
  protected:
    // Sizes the slots, the names and the socket pairs alike. The tests address users by literal
    // slot, 0 for ALPHA to 4 for ECHO, so a change here or in the order of the names moves them
    // all.
    static constexpr int kUsers = 5;
    void SetUp() override {
        state.gui = &gui;
        state.serverDir = serverDir.path;
        writeDebriefPresetIfMissing(serverDir.path);
        ASSERT_TRUE(state.slots.create(kUsers));
        const char* names[kUsers] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"};
        for (int i = 0; i < kUsers; ++i) {
            // End 0 becomes the slot's socket and end 1 plays the user's side, which received()
            // reads.
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pairs[i]), 0);
            ASSERT_TRUE(allocateSlot(state.slots, i, static_cast<SocketHandle>(pairs[i][0])));
            UserSlot& s = state.slots.slot(i);
            std::strcpy(s.callsign, names[i]);
            s.admitted = kOn;
            // DELTA is disconnected by its state alone. Its socket pair stays open, so a message
            // sent to it by mistake would still show up in received(3).
            s.connState = i == 3 ? kDisconnected : kConnected;
            s.listRow = i;
            const std::string folder = serverDir.file(names[i]);
            // CHARLIE's userDir is set below like the others', but names a folder that does not
            // exist, which makes creating its log fail.
            if (i != 2) std::filesystem::create_directory(folder);
            s.userDir = folder;
        }
        // Only the flag is raised: BRAVO has no log open and no variables, so a recordVarCount
        // still at 0 later shows that the refused start left the slot alone.
        state.slots.slot(1).recordingActive = kOn;
    }
    void TearDown() override {
        for (auto& p : pairs) ::close(p[0]), ::close(p[1]);
    }
    // What user i's end has received.
    std::string received(int i) {
        // Reading drains the socket: a second call for the same user returns only what was sent
        // since the first. MSG_DONTWAIT ends the loop when nothing is waiting, where a plain recv
        // would block the test.
        std::string all;
        char buf[4096];
        ssize_t got;
        while ((got = ::recv(pairs[i][1], buf, sizeof buf, MSG_DONTWAIT)) > 0)
            all.append(buf, static_cast<std::size_t>(got));
        return all;
    }

    TempDir serverDir;
    NullGui gui;
    ServerState state;
    BoardView view{state, fixedClock};
    int pairs[kUsers][2] = {};
};

TEST_F(RecordAllTest, RecordAllStartsThePresetForEveryoneWhoCanAndNamesWhoCannotAndWhy) {
    FakeBoardWindow board(view);
    board.fileChoice = presetPath(serverDir.path, "Debrief");
    EXPECT_TRUE(view.onCommand(board, IDC_BOARD_RECORD_ALL));
    EXPECT_EQ(board.fileDialogPaths, std::vector<std::string>{serverDir.path + "/Presets/*.txt"});
    ASSERT_EQ(board.boxes.size(), 1u);
    // Both lists run in slot order, and each refused user has a line of its own with its reason.
    EXPECT_EQ(board.boxes[0].text,
              "Recording started (2): ALPHA, ECHO\n\nNot done:\n"
              "BRAVO: Registration is actually running, stop register before a new one\n"
              "CHARLIE: Server cannot create the registration file\n"
              "DELTA: User is actually disconnected");
    EXPECT_EQ(board.boxes[0].caption, "Info");
    // A start shows in three places: the slot's flag, the preset's ten variables in the slot, and
    // a message to the user that opens with "regs".
    for (int i : {0, 4}) {
        EXPECT_EQ(state.slots.slot(i).recordingActive.load(), kOn);
        EXPECT_EQ(state.slots.slot(i).recordVarCount, 10);
        EXPECT_EQ(received(i).substr(0, 4), "regs");
    }
    for (int i : {1, 3}) EXPECT_EQ(state.slots.slot(i).recordVarCount, 0) << i;  // as it was
    for (int i : {1, 2, 3}) EXPECT_EQ(received(i), "") << i;
    EXPECT_EQ(state.slots.slot(2).recordingActive.load(), kOff);
    // The Recording column at once.
    EXPECT_EQ(board.column(kBoardRecording)[0], "registering");
    EXPECT_TRUE(board.opened.empty());
}

TEST_F(RecordAllTest, CancelOrADamagedPresetStartsNothing) {
    FakeBoardWindow board(view);
    view.onCommand(board, IDC_BOARD_RECORD_ALL);  // "Cancel"
    EXPECT_TRUE(board.boxes.empty());
    const std::string bad = presetPath(serverDir.path, "Bad");
    // Writing an empty preset succeeds; it is refused only when Record all reads it back.
    ASSERT_TRUE(writePresetFile(bad, Preset{}));  // names no variable
    board.fileChoice = bad;
    view.onCommand(board, IDC_BOARD_RECORD_ALL);
    ASSERT_EQ(board.boxes.size(), 1u);
    EXPECT_EQ(board.boxes[0].text, "The preset " + bad + " is damaged: it names no variable");
    EXPECT_EQ(state.slots.slot(0).recordingActive.load(), kOff);
}

TEST_F(RecordAllTest, TheSelectedRowAloneWhenOneIsSelected) {
    FakeBoardWindow board(view);
    board.click(4);  // ECHO
    board.fileChoice = presetPath(serverDir.path, "Debrief");
    view.onCommand(board, IDC_BOARD_RECORD_ALL);
    ASSERT_EQ(board.boxes.size(), 1u);
    EXPECT_EQ(board.boxes[0].text, "Recording started (1): ECHO");
    EXPECT_EQ(state.slots.slot(0).recordingActive.load(), kOff);

    // The click on ECHO still holds, so the stop goes to that user alone.
    view.onCommand(board, IDC_BOARD_STOP_ALL);
    EXPECT_EQ(board.boxes.back().text, "Recording stopped (1): ECHO");
    // Nothing has read ECHO's socket yet, so it holds both messages: "regs" (4 bytes) with its
    // request of kSize bytes, then "rego". The offset skips the first, and the comparison also
    // proves that nothing follows the second.
    EXPECT_EQ(received(4).substr(4 + RecordingRequest::kSize), "rego");
    board.click(0);  // ALPHA does not record
    view.onCommand(board, IDC_BOARD_STOP_ALL);
    EXPECT_EQ(board.boxes.back().text,
              "Recording stopped (0): none\n\nNot done:\nALPHA: not recording");
}

TEST_F(RecordAllTest, StopAllAsksTheConnectedAndEndsTheDisconnectedAtOnce) {
    state.slots.slot(3).recordingActive = kOn;
    // An open log lets the test see that the stop closes it as well as clearing the flag.
    ASSERT_TRUE(state.slots.slot(3).flightLogFile.open(serverDir.file("DELTA/Regflt").c_str()));
    FakeBoardWindow board(view);
    view.onCommand(board, IDC_BOARD_STOP_ALL);
    ASSERT_EQ(board.boxes.size(), 1u);
    // With no row selected, users who do not record are passed over silently; a selected one is
    // named under "Not done", as ALPHA is in the test above.
    EXPECT_EQ(board.boxes[0].text, "Recording stopped (2): BRAVO, DELTA");
    EXPECT_EQ(received(1), "rego");
    EXPECT_EQ(received(3), "");
    EXPECT_EQ(state.slots.slot(3).recordingActive.load(), kOff);
    EXPECT_FALSE(state.slots.slot(3).flightLogFile.isOpen());
    // Nothing left to stop.
    state.slots.slot(1).recordingActive = kOff;
    // The test's end of the socket never answers "rego", so BRAVO's flag was cleared by hand to
    // leave no recording at all.
    view.onCommand(board, IDC_BOARD_STOP_ALL);
    EXPECT_EQ(board.boxes.back().text, "No recording to stop");
}

}  // namespace
