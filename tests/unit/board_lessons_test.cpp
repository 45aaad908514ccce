// The Board's lessons: the example lessons written on the first start; "Lesson..." on the Lessons
// folder for every admitted user or the selected one; the Step and Grade columns and the row's
// colour while the samples come; the sheets and the class summary as steps end, on "Stop lesson",
// when a user quits and when the server closes; a malformed lesson refused with its line.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "board/board_view.h"
#include "fake_board.h"
#include "lesson_log.h"
#include "lessons/lesson_examples.h"
#include "lessons/lesson_runs.h"
#include "null_gui.h"
#include "platform/files.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "shell/startup.h"

namespace {

std::int64_t boardClock() {
    return 0;
}

class BoardLessonsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        state.gui = &gui;
        state.serverDir = dir.path;
        files::createDirectory(dir.file("UserData"));
        writeExampleLessons(state.serverDir);
        ASSERT_TRUE(state.slots.create(3));
        user(0, "ALPHA");
        user(1, "BRAVO");
    }
    void user(int i, const char* callsign) {
        ASSERT_TRUE(allocateSlot(state.slots, i, 100 + i));
        UserSlot& s = state.slots.slot(i);
        std::strcpy(s.callsign, callsign);
        s.admitted = kOn;
        s.connState = kConnected;
        s.listRow = i;
        s.userDir = dir.file("UserData/" + std::string(callsign));
        files::createDirectory(s.userDir);
    }
    // The lesson chosen in the open-file dialog and started.
    void start(FakeBoardWindow& window, const std::string& file) {
        window.fileChoice = dir.file("Lessons/" + file);
        EXPECT_TRUE(view.onCommand(window, IDC_BOARD_LESSON));
    }
    // The users' samples of the flights, in step, as the intake hands them over.
    void fly(LessonFlight& a, LessonFlight& b) {
        ASSERT_EQ(a.events.size(), b.events.size());
        for (std::size_t k = 0; k < a.events.size(); ++k) {
            const LessonSample& s = a.events[k].sample;
            gradeLessonNavi(state.slots.slot(0), naviOfSample(s).data(), s.timeMs);
            const LessonSample& t = b.events[k].sample;
            gradeLessonNavi(state.slots.slot(1), naviOfSample(t).data(), t.timeMs);
        }
        a.events.clear();
        b.events.clear();
    }
    // The one file of the folder whose name ends so.
    std::string sheet(const std::string& folder, const std::string& ending) {
        for (const auto& e : std::filesystem::directory_iterator(dir.file(folder))) {
            const std::string name = e.path().filename().string();
            if (name.size() > ending.size() &&
                name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                return dir.read(folder + "/" + name);
        }
        return "";
    }

    TempDir dir;
    NullGui gui;
    ServerState state;
    BoardView view{state, boardClock};
};

TEST_F(BoardLessonsTest, TheFirstStartWritesTheExampleLessonsOnce) {
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(dir.read(std::string("Lessons/") + kExampleLessonNames[k]),
                  kExampleLessonTexts[k]);
    // The examples are the repository's (with the server's line ends), and read as lessons.
    for (int k = 0; k < 2; ++k) {
        std::ifstream in(std::string(KES_EXAMPLES_DIR) + "/lessons/" + kExampleLessonNames[k]);
        std::string text;
        for (std::string line; std::getline(in, line);) text += line + "\r\n";
        EXPECT_EQ(text, kExampleLessonTexts[k]);
        Lesson lesson;
        LessonFileError error;
        EXPECT_TRUE(readLessonFile(kExampleLessonTexts[k], lesson, error)) << error.reason;
    }
    // An operator's change to an example stays at the next start.
    std::ofstream(dir.file("Lessons/steep-turns.txt")) << "step landing\n";
    writeExampleLessons(state.serverDir);
    EXPECT_EQ(dir.read("Lessons/steep-turns.txt"), "step landing\n");
}

TEST_F(BoardLessonsTest, ALessonForEveryUserIsGradedLiveAndItsSheetsWrittenAsStepsEnd) {
    FakeBoardWindow window(view);
    EXPECT_EQ(window.headings[kBoardStep], "Step");
    EXPECT_EQ(window.headings[kBoardGrade], "Grade");
    EXPECT_EQ(window.column(kBoardStep), (std::vector<std::string>{"-", "-"}));
    start(window, "steep-turns.txt");
    EXPECT_EQ(window.fileDialogOpenedOn, dir.file("Lessons/*.txt"));
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(window.column(kBoardStep), (std::vector<std::string>{"1/3 hold", "1/3 hold"}));
    EXPECT_EQ(window.column(kBoardGrade), (std::vector<std::string>{"ok", "ok"}));
    EXPECT_EQ(state.slots.slot(0).lesson.active, kOn);

    // BRAVO climbs 150 ft off its hold for three seconds.
    LessonFlight alpha, bravo;
    alpha.fly(5);
    bravo.fly(3.5).with([](LessonSample& s) { s.altitudeFt = 3150; }).fly(1.5);
    fly(alpha, bravo);
    view.refresh(window);
    EXPECT_EQ(window.column(kBoardGrade),
              (std::vector<std::string>{"ok", "off: altitude +150 ft 1 s"}));
    EXPECT_EQ(window.alerts, (std::vector<bool>{false, true}));
    alpha.fly(2);
    bravo.fly(1.5).with([](LessonSample& s) { s.altitudeFt = 3000; }).fly(0.5);
    fly(alpha, bravo);
    view.refresh(window);
    EXPECT_EQ(window.column(kBoardGrade), (std::vector<std::string>{"ok", "failed 1/3"}));
    EXPECT_EQ(window.alerts, (std::vector<bool>{false, true}));

    // The hold's thirty seconds over: its lines are in the sheets, the turn is next.
    alpha.fly(24);
    bravo.fly(24);
    fly(alpha, bravo);
    view.refresh(window);
    EXPECT_EQ(window.column(kBoardStep),
              (std::vector<std::string>{"2/3 steep-turn", "2/3 steep-turn"}));
    const std::string bravoCsv = sheet("UserData/BRAVO", ".csv");
    EXPECT_NE(bravoCsv.find("1,hold,altitude,+/-100 ft,3.0,+150.0,3.5,3.0,fail\r\n"),
              std::string::npos)
        << bravoCsv;
    EXPECT_NE(sheet("UserData/ALPHA", ".txt").find("Step 1/3 hold: pass\r\n"), std::string::npos);
    EXPECT_EQ(sheet("UserData", ".csv"), "call-sign,steps passed,failed,ungraded\r\n");

    // Stopped: the steps left are ungraded, and each user has its row in the class summary.
    EXPECT_TRUE(view.onCommand(window, IDC_BOARD_STOP_LESSON));
    EXPECT_EQ(window.column(kBoardStep), (std::vector<std::string>{"-", "-"}));
    EXPECT_EQ(state.slots.slot(0).lesson.active, kOff);
    EXPECT_EQ(sheet("UserData", ".csv"),
              "call-sign,steps passed,failed,ungraded\r\nALPHA,1,0,2\r\nBRAVO,0,1,2\r\n");
    const std::string alphaText = sheet("UserData/ALPHA", ".txt");
    EXPECT_NE(alphaText.find("Step 3/3 steep-turn: ungraded (not started)\r\n"), std::string::npos);
    EXPECT_NE(alphaText.find("Result: ungraded 2/3 (1 passed, 0 failed, 2 ungraded)\r\n"),
              std::string::npos);
}

TEST_F(BoardLessonsTest, TheSelectedUserAloneGetsTheLessonAndQuittingEndsIt) {
    FakeBoardWindow window(view);
    window.click(1);
    start(window, "check-ride.txt");
    EXPECT_EQ(window.column(kBoardStep), (std::vector<std::string>{"-", "1/5 hold"}));
    EXPECT_EQ(state.slots.slot(0).lesson.active, kOff);
    releaseSlot(state.slots, gui, 1, ReleaseWay::Quit);
    EXPECT_EQ(sheet("UserData", ".csv"),
              "call-sign,steps passed,failed,ungraded\r\nBRAVO,0,0,5\r\n");
    const std::string csv = sheet("UserData/BRAVO", ".csv");
    EXPECT_NE(csv.find("5,landing,speed,-,,,,,ungraded\r\n"), std::string::npos) << csv;
}

TEST_F(BoardLessonsTest, ClosingTheServerEndsTheLessonsFlown) {
    FakeBoardWindow window(view);
    start(window, "steep-turns.txt");
    for (int i = 0; i < 2; ++i) state.slots.slot(i).connState = kDisconnected;  // no socket
    stopServer(state);
    EXPECT_EQ(sheet("UserData", ".csv"),
              "call-sign,steps passed,failed,ungraded\r\nALPHA,0,0,3\r\nBRAVO,0,0,3\r\n");
    EXPECT_NE(sheet("UserData/BRAVO", ".txt").find("Result: ungraded 3/3"), std::string::npos);
}

TEST_F(BoardLessonsTest, AMalformedOrMissingLessonIsRefusedAndNothingStarts) {
    std::ofstream(dir.file("Lessons/bad.txt")) << "lesson Bad\nstep spin\n";
    FakeBoardWindow window(view);
    start(window, "bad.txt");
    start(window, "gone.txt");
    std::vector<std::string> texts;
    for (const FakeDialog::Box& b : window.boxes) texts.push_back(b.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "The lesson bad.txt cannot be used: line 2: unknown manoeuvre \"spin\"",
                         "Cannot read the lesson gone.txt"}));
    window.fileChoice.clear();  // Cancel
    EXPECT_TRUE(view.onCommand(window, IDC_BOARD_LESSON));
    EXPECT_EQ(window.boxes.size(), 2u);
    EXPECT_EQ(window.column(kBoardStep), (std::vector<std::string>{"-", "-"}));
    EXPECT_EQ(sheet("UserData", ".csv"), "");
}

TEST_F(BoardLessonsTest, TheSameLessonTwiceInAMinuteKeepsBothSheets) {
    FakeBoardWindow window(view);
    start(window, "steep-turns.txt");
    start(window, "steep-turns.txt");  // the first ends, ungraded
    int sheets = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("UserData/ALPHA")))
        sheets += e.path().extension() == ".csv";
    EXPECT_EQ(sheets, 2);
    EXPECT_EQ(window.column(kBoardStep), (std::vector<std::string>{"1/3 hold", "1/3 hold"}));
}

}  // namespace
