// The Graph window's worker: a log read, and an export written, on a thread of their own while the
// window stays with the operator ("Reading..." shown, commands taken), and the hand-over back at a
// timer turn; a log no longer wanted and a window closed mid-read. Among the protocol tests, so
// that ThreadSanitizer watches the hand-over.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "fake_graph.h"
#include "graph/graph_view.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"

namespace {

// A log of `lines` lines of two numbers, no column file: the columns are numbered.
std::string writeLog(TempDir& dir, const char* name, int lines) {
    const std::string path = dir.file(name);
    std::ofstream out(path, std::ios::binary);
    for (int k = 0; k < lines; ++k) out << k << ".5   " << 2 * k << ".25   \r\n";
    return path;
}

bool pictureSays(GraphView& view, FakeGraphWindow& window, const std::string& text) {
    for (const GraphText& t : view.paint(window).texts)
        if (text == t.text) return true;
    return false;
}

struct GraphWorker : ::testing::Test {
    TempDir dir;
    ServerState state;
};

TEST_F(GraphWorker, ALogIsReadBesideTheWindowAndHandedOverAtATimerTurn) {
    const std::string path = writeLog(dir, "Regflt", 200000);
    GraphView view(state);
    FakeGraphWindow window(view, 900, 500, 200, -1, false);
    view.openLog(window, path);
    // The window is back with the operator at once: the read is the worker's.
    EXPECT_TRUE(view.reading());
    EXPECT_EQ(window.timerMs, kGraphPollMs);
    EXPECT_EQ(window.dialog().getText(IDC_GRAPH_STATUS), "Reading\x85 Regflt");
    EXPECT_TRUE(pictureSays(view, window, "Reading\x85"));
    EXPECT_FALSE(window.dialog().isEnabled(IDC_GRAPH_EXPORT));
    EXPECT_TRUE(window.dialog().lists[IDC_GRAPH_COLUMNS].empty());
    view.onSize(window, 800, 400);  // it keeps taking the operator's input
    EXPECT_TRUE(view.onCommand(window, IDC_GRAPH_ZOOM_OUT, kClicked));

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (view.reading() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        view.onTimer(window);
    }
    ASSERT_FALSE(view.reading());
    EXPECT_EQ(window.timerMs, kGraphFollowMs);
    EXPECT_EQ(view.log().sampleCount(), 200000u);
    EXPECT_EQ(window.dialog().lists[IDC_GRAPH_COLUMNS].size(), 2u);
    EXPECT_TRUE(window.dialog().isEnabled(IDC_GRAPH_EXPORT));
    EXPECT_EQ(window.dialog().getText(IDC_GRAPH_STATUS).rfind("Regflt: 200000 lines", 0), 0u);
}

TEST_F(GraphWorker, AnotherLogChosenMidReadIsTheOneShown) {
    const std::string large = writeLog(dir, "Regflt", 300000);
    const std::string small = writeLog(dir, "Regflt1", 7);
    GraphView view(state);
    FakeGraphWindow window(view, 900, 500, 200, -1, false);
    view.openLog(window, large);
    view.openLog(window, small);  // the first read is given up
    ASSERT_TRUE(window.settlesNow());
    EXPECT_EQ(view.log().sampleCount(), 7u);
    // Turns after it change nothing: the read given up is never handed over.
    for (int k = 0; k < 20; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        window.timer();
    }
    EXPECT_EQ(view.log().sampleCount(), 7u);
    EXPECT_TRUE(window.dialog().boxes.empty());
}

TEST_F(GraphWorker, AWindowClosedMidReadOrMidExportLeavesItsWorkerToEndAlone) {
    const std::string path = writeLog(dir, "Regflt", 300000);
    for (const bool exporting : {false, true}) {
        auto view = std::make_unique<GraphView>(state);
        auto window = std::make_unique<FakeGraphWindow>(*view, 900, 500, 200, -1, false);
        view->openLog(*window, path);
        if (exporting) {
            ASSERT_TRUE(window->settlesNow());
            window->saveChoice = dir.file("debrief.csv");
            window->command(IDC_GRAPH_EXPORT);
            EXPECT_TRUE(view->exporting());
            EXPECT_FALSE(window->dialog().isEnabled(IDC_GRAPH_EXPORT));
            EXPECT_NE(window->dialog().getText(IDC_GRAPH_STATUS).find("Exporting to debrief.csv"),
                      std::string::npos);
        }
        window.reset();  // the window goes: onDestroy gives the worker up
        view.reset();
    }
    // The workers end by themselves: the export given up with its window is still written whole.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end && !std::ifstream(dir.file("debrief.csv")).good())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(std::ifstream(dir.file("debrief.csv")).good());
    EXPECT_FALSE(std::ifstream(dir.file("debrief.csv.part")).good());
}

TEST_F(GraphWorker, ExportIsWrittenBesideTheWindowAndSaidWhenDone) {
    const std::string path = writeLog(dir, "Regflt", 50000);
    GraphView view(state);
    FakeGraphWindow window(view, 900, 500, 200, -1, false);
    view.openLog(window, path);
    ASSERT_TRUE(window.settlesNow());
    window.saveChoice = dir.file("debrief.csv");
    window.command(IDC_GRAPH_EXPORT);
    ASSERT_TRUE(view.exporting());
    EXPECT_EQ(window.timerMs, kGraphPollMs);
    window.command(IDC_GRAPH_EXPORT);  // a second Export while one is written: nothing
    EXPECT_EQ(window.savePaths.size(), 1u);
    ASSERT_TRUE(window.settlesNow());
    EXPECT_FALSE(view.exporting());
    EXPECT_EQ(window.timerMs, kGraphFollowMs);
    EXPECT_TRUE(window.dialog().isEnabled(IDC_GRAPH_EXPORT));
    EXPECT_NE(window.dialog().getText(IDC_GRAPH_STATUS).find("Exported 50000 rows to debrief.csv"),
              std::string::npos)
        << window.dialog().getText(IDC_GRAPH_STATUS);
    EXPECT_TRUE(std::ifstream(dir.file("debrief.csv")).good());
}

}  // namespace
