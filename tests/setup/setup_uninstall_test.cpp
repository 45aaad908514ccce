// The uninstaller's removal against the in-memory system that an installation filled.
#include <gtest/gtest.h>

#include "install_worker.h"
#include "payload_layout.h"
#include "setup_fake_system.h"
#include "uninstall/uninstall_steps.h"

namespace {

// Fills an in-memory system by running the real installer, then removes that installation again
// and looks at what is left. The constructor does the installing, so each test starts from a
// complete installation and the paths in places must match what runInstall creates by default.
// removeInstallation returns the paths it could not remove, and uninstallReport turns that list
// into the closing message.
class NullView : public InstallView {
  public:
    void setFileProgress(int) override {}
    void setSystemProgress(int) override {}
    void setStatus(const std::string&) override {}
    // An error while the fixture installs fails the test here, instead of showing up later as a
    // puzzling result of the removal.
    void showError(const std::string& text) override { ADD_FAILURE() << text; }
    void endInstaller() override {}
    void finished() override {}
};

class UninstallTest : public ::testing::Test {
  protected:
    UninstallTest() {
        system.payload = soundPayload();
        InstallState state;
        NullView view;
        runInstall(state, system, view);
        places = {"C:\\Programmi\\LRK_PNW\\KES", "C:\\Common\\Programs", "C:\\Common\\Desktop"};
    }
    FakeInstallSystem system;
    UninstallPlaces places;
};

TEST_F(UninstallTest, RemovesTheFilesFoldersShortcutsAndKey) {
    EXPECT_TRUE(removeInstallation(system, places).empty());
    EXPECT_TRUE(system.files.empty());
    EXPECT_TRUE(system.links.empty());
    EXPECT_TRUE(system.strings.empty() && system.numbers.empty() && system.keys.empty());
    for (const char* gone : {"C:\\Programmi\\LRK_PNW\\KES", "C:\\Programmi\\LRK_PNW",
                             "C:\\Common\\Programs\\LRK_PNW\\KES", "C:\\Common\\Programs\\LRK_PNW"})
        EXPECT_FALSE(system.folders.count(gone)) << gone;
    EXPECT_TRUE(system.folders.count("C:\\Programmi"));  // not Setup's own
    EXPECT_EQ(uninstallReport({}), "KES Server has been removed from your computer");
}

TEST_F(UninstallTest, NamesWhatCouldNotBeRemovedAndKeepsWhatIsNotItsOwn) {
    system.locked.insert(places.programFolder + "\\KES-Server.exe");
    // Indexing the map is enough to create an empty file.
    system.files[places.programFolder + "\\..\\other.txt"];  // another product's file
    system.files["C:\\Programmi\\LRK_PNW\\Other\\x"];
    system.folders.insert("C:\\Programmi\\LRK_PNW\\Other");
    const auto notRemoved = removeInstallation(system, places);
    // The locked file comes first, then the folder that it keeps from being empty. LRK_PNW also
    // stays, because of Other, but is not reported.
    EXPECT_EQ(notRemoved, (std::vector<std::string>{places.programFolder + "\\KES-Server.exe",
                                                    places.programFolder}));
    EXPECT_TRUE(system.folders.count("C:\\Programmi\\LRK_PNW\\Other"));
    EXPECT_TRUE(system.links.empty());
    // A file left behind does not stop the registry keys from being removed.
    EXPECT_TRUE(system.keys.empty());
    EXPECT_EQ(uninstallReport(notRemoved),
              "KES Server has been removed, except for what could not be removed:\r\n" +
                  notRemoved[0] + "\r\n" + notRemoved[1]);
}

TEST_F(UninstallTest, RunningTwiceFindsNothingLeftToReport) {
    removeInstallation(system, places);
    // What is already gone does not count as a failure.
    EXPECT_TRUE(removeInstallation(system, places).empty());
}

}  // namespace
