// The server's folder: resolved once at start-up to a full path of any length, it names every
// file the server reads and writes, wherever the current directory goes afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fake_gui.h"
#include "net/user_folder.h"
#include "platform/files.h"
#include "shell/slots/server_state.h"
#include "shell/startup.h"
#include "temp_dir.h"
#include "transition/transition_log.h"

namespace {

namespace fs = std::filesystem;

// A folder inside a temporary one whose full path is `length` characters long, made of names of
// at most 200 characters. The current directory is given back when it goes.
class LongFolder {
  public:
    explicit LongFolder(std::size_t length) : before_(fs::current_path()) {
        path = root_.path;
        while (length - path.size() > 201) path.append("/").append(200, 'd');
        const std::size_t last = length - path.size() - 1;
        path.append("/").append(last, 'e');
        fs::create_directories(path);
    }
    ~LongFolder() { fs::current_path(before_); }

    std::string path;

  private:
    TempDir root_;
    fs::path before_;
};

bool isFolder(const std::string& path) {
    return fs::is_directory(path);
}

// Beyond the 128 characters of the old base, beyond Windows' MAX_PATH, and near the longest full
// path that Linux takes (4096, PATH_MAX), leaving room for UserData and a log's name.
constexpr std::size_t kLengths[] = {129, 261, 4000};

TEST(ServerFolder, IsTheFullStartDirectoryOfAnyLength) {
    for (const std::size_t length : kLengths) {
        LongFolder folder(length);
        fs::current_path(folder.path);
        ServerState state;
        resolveServerDir(state);
        EXPECT_EQ(state.serverDir, folder.path) << length;
        EXPECT_EQ(state.serverDir.size(), length);
    }
}

TEST(ServerFolder, NamesEveryFileAfterTheCurrentDirectoryMoved) {
    for (const std::size_t length : kLengths) {
        SCOPED_TRACE(length);
        LongFolder folder(length);
        std::ofstream(folder.path + "/Vslot.dat") << "3";
        fs::current_path(folder.path);
        ServerState state;
        FakeGui gui{state};
        state.gui = &gui;
        resolveServerDir(state);
        // As an open-file dialog that changes the current directory would.
        TempDir elsewhere;
        fs::current_path(elsewhere.path);

        ASSERT_EQ(loadSlotTable(state), 0);
        EXPECT_EQ(state.slots.slotCount, 3);
        createUserDataFolder(state);
        EXPECT_TRUE(isFolder(folder.path + "/UserData"));
        auto slot = std::make_unique<UserSlot>();
        slot->userDir = chooseUserFolder(state.serverDir + "/UserData/", "ABC");
        EXPECT_EQ(slot->userDir, folder.path + "/UserData/ABC");
        EXPECT_TRUE(isFolder(slot->userDir));
        EXPECT_TRUE(openTransitionLog(*slot));
        EXPECT_TRUE(fs::is_regular_file(slot->userDir + "/transition.dat"));
        EXPECT_TRUE(fs::is_empty(elsewhere.path));
    }
}

}  // namespace
