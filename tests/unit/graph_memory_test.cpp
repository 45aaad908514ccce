// The Graph window on a log too large for memory, opened and followed: "Not enough memory" is
// said once and the log is let go, not said again at every timer turn. Its own program: it
// replaces the global operator new so that, while a test asks it to, every allocation of a given
// size or more fails, as it does for the vectors of a log larger than the memory left.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "fake_graph.h"
#include "graph/graph_view.h"
#include "replaced_new.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"

namespace {

std::atomic<std::size_t> failFrom{0};  // 0: nothing fails

}  // namespace

// An allocation of failFrom bytes or more finds no memory.
void* testAllocation(std::size_t size) noexcept {
    const std::size_t limit = failFrom.load(std::memory_order_relaxed);
    if (limit != 0 && size >= limit) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

namespace {

void writeLines(const std::string& path, int first, int count, bool append) {
    std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    for (int k = first; k < first + count; ++k) out << k << ".5   " << 2 * k << ".25   \r\n";
}

int memoryBoxes(FakeGraphWindow& window) {
    int n = 0;
    for (const FakeDialog::Box& b : window.dialog().boxes)
        n += b.text.rfind("Not enough memory to read Regflt", 0) == 0;
    return n;
}

struct GraphMemory : ::testing::Test {
    ~GraphMemory() override { failFrom = 0; }
    TempDir dir;
    std::string path = dir.file("Regflt");
    ServerState state;
    GraphView view{state};
};

TEST_F(GraphMemory, ALogTooLargeIsSaidOnceWhenOpened) {
    // Its columns' values outgrow 5 MiB each (the reads' pieces are smaller).
    writeLines(path, 0, 700000, false);
    FakeGraphWindow window(view, 900, 500, 200, -1, false);
    failFrom = 5 << 20;
    view.openLog(window, path);
    ASSERT_TRUE(window.settlesNow());
    for (int turn = 0; turn < 5; ++turn) window.timer();
    failFrom = 0;
    EXPECT_EQ(memoryBoxes(window), 1);
    EXPECT_EQ(window.dialog().boxes.size(), 1u);
    EXPECT_EQ(window.dialog().getText(IDC_GRAPH_STATUS), "No log open");
    EXPECT_FALSE(window.dialog().isEnabled(IDC_GRAPH_EXPORT));
}

TEST_F(GraphMemory, AFollowedLogThatOutgrowsMemoryIsSaidOnce) {
    // 2^18 samples: a column's values fill 2 MiB, the next line needs 4 MiB.
    constexpr int kFirst = 1 << 18;
    writeLines(path, 0, kFirst, false);
    FakeGraphWindow window(view, 900, 500, 200, -1, false);
    view.openLog(window, path);
    ASSERT_TRUE(window.settlesNow());
    ASSERT_EQ(view.log().sampleCount(), static_cast<std::size_t>(kFirst));
    // Less than a turn reads on the GUI thread, more than the memory left takes.
    writeLines(path, kFirst, 40000, true);
    failFrom = 3 << 20;
    for (int turn = 0; turn < 5; ++turn) window.timer();
    failFrom = 0;
    EXPECT_EQ(memoryBoxes(window), 1);
    EXPECT_EQ(window.dialog().getText(IDC_GRAPH_STATUS), "No log open");
    // Chosen again with memory enough, it is read whole.
    view.openLog(window, path);
    ASSERT_TRUE(window.settlesNow());
    EXPECT_EQ(view.log().sampleCount(), static_cast<std::size_t>(kFirst + 40000));
    EXPECT_EQ(memoryBoxes(window), 1);
}

}  // namespace
