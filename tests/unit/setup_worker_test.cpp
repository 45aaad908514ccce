// The install worker against an in-memory system: the files of the payload, the folders, the
// shortcuts, the registry, the progress shown, and every failure it reports.
#include <gtest/gtest.h>

#include "install_worker.h"
#include "payload_layout.h"
#include "setup_fake_system.h"

namespace {

// Takes the place of the installer's window and keeps the arguments in call order, so that a test
// can compare a whole sequence of progress values or messages and not just the last one.
class RecordingView : public InstallView {
  public:
    void setFileProgress(int value) override { fileProgress.push_back(value); }
    void setSystemProgress(int value) override { systemProgress.push_back(value); }
    void setStatus(const std::string& text) override { statuses.push_back(text); }
    void showError(const std::string& text) override { errors.push_back(text); }
    void endInstaller() override { ended = true; }
    void finished() override { finishedCalls++; }

    std::vector<int> fileProgress, systemProgress;
    std::vector<std::string> statuses, errors;
    bool ended = false;
    int finishedCalls = 0;
};

// A payload whose every byte tells its entry and position apart.
std::string makePayload(std::size_t size = kPayloadSize) {
    std::string payload(size, '\0');
    // 7 * k alone would repeat every 256 bytes. Adding k / 251 shifts the pattern: byte 0 is 0,
    // but byte 256 is (1792 + 1) & 0xFF = 1, so a file cut from the wrong offset differs.
    for (std::size_t k = 0; k < size; ++k) payload[k] = static_cast<char>((k * 7 + k / 251) & 0xFF);
    return payload;
}

// The program folder expected when a test leaves state.installFolder unset.
const std::string kProgram = "C:\\Programmi\\LRK_PNW\\KES";

class WorkerTest : public ::testing::Test {
  protected:
    WorkerTest() {
        state.sourceFolder = "D:\\Setup";
        // A successful run moves the page on to kFinishPage. Starting from a known page lets
        // expectFailedLoudly check that a failed run left it unchanged.
        state.pageNumber = kInstallingPage;
        system.payload = makePayload();
    }
    void install() { runInstall(state, system, view); }
    // Nothing of a failed installation is registered and the finish page is not reached.
    void expectFailedLoudly(const std::string& error) {
        // A failed ASSERT leaves this helper only; the calling test goes on with its own checks.
        ASSERT_EQ(view.errors, std::vector<std::string>{error});
        EXPECT_TRUE(view.ended);
        EXPECT_EQ(view.finishedCalls, 0);
        EXPECT_EQ(state.pageNumber.load(), kInstallingPage);
        EXPECT_TRUE(system.strings.empty());
        EXPECT_TRUE(system.numbers.empty());
        EXPECT_TRUE(system.links.empty());
        EXPECT_EQ(std::count(view.statuses.begin(), view.statuses.end(), "Completed"), 0);
    }

    InstallState state;
    FakeInstallSystem system;
    RecordingView view;
};

TEST_F(WorkerTest, DefaultInstallationCreatesTheMissingFoldersAndWritesTheFiveFilesInOrder) {
    // C:\Programmi exists only on Italian systems: here it is missing.
    install();
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(system.openedPayload, "D:\\Setup\\Data.dat");
    EXPECT_TRUE(system.payloadClosed);
    for (const char* folder : {"C:\\Programmi", "C:\\Programmi\\LRK_PNW", kProgram.c_str()})
        EXPECT_TRUE(system.folders.count(folder)) << folder;
    // Compared before the loop, because operator[] there adds an empty entry for a name that is
    // missing.
    ASSERT_EQ(system.files.size(), kPayloadEntries.size());
    for (const PayloadEntry& entry : kPayloadEntries) {
        const std::string& written = system.files[kProgram + "\\" + entry.name];
        EXPECT_EQ(written, system.payload.substr(entry.offset, entry.size)) << entry.name;
    }
    EXPECT_EQ(view.fileProgress, (std::vector<int>{5, 20, 35, 45, 65, 95, 100}));
    EXPECT_EQ(view.statuses, (std::vector<std::string>{"Installing File:", "Completed"}));
    // The worker writes the full program folder back into the state, where the fixture had set
    // none.
    EXPECT_EQ(state.installFolder, kProgram);
    EXPECT_EQ(state.pageNumber.load(), kFinishPage);
    EXPECT_EQ(view.finishedCalls, 1);
    EXPECT_FALSE(view.ended);
}

TEST_F(WorkerTest, ShortcutsGoIntoTheShellsCommonFoldersAndPointAtThePrograms) {
    system.folders.erase("C:\\Common\\Desktop");  // a missing shell folder is created
    install();
    EXPECT_TRUE(view.errors.empty());
    const std::string menu = "C:\\Common\\Programs\\LRK_PNW\\KES";
    const std::map<std::string, std::string> expected = {
        {menu + "\\KES-Server.lnk", kProgram + "\\KES-Server.exe"},
        {menu + "\\Uinstall.lnk", kProgram + "\\Uinstall.exe"},
        {menu + "\\Server.lnk", kProgram + "\\Server.pdf"},
        {menu + "\\Tab.lnk", kProgram + "\\Tab.pdf"},
        {"C:\\Common\\Desktop\\KES-Server.lnk", kProgram + "\\KES-Server.exe"},
    };
    ASSERT_EQ(system.links.size(), expected.size());
    for (const auto& [link, target] : expected) {
        ASSERT_TRUE(system.links.count(link)) << link;
        EXPECT_EQ(system.links[link].target, target);
        EXPECT_EQ(system.links[link].arguments, "Larkfield & Pinewing program");
        EXPECT_EQ(system.links[link].workingFolder, kProgram);
    }
    // Four values for five links, in steps of 24 that end at 96 and not at 100.
    EXPECT_EQ(view.systemProgress, (std::vector<int>{24, 48, 72, 96}));
}

TEST_F(WorkerTest, RegistersTheProgramFolderAndTheVersion) {
    install();
    EXPECT_EQ(system.strings["SOFTWARE\\LRK_PNW\\KES\\Install_Dir"], kProgram);
    EXPECT_EQ(system.numbers["SOFTWARE\\LRK_PNW\\KES\\VersionID"], 10070304u);
}

// The program's own folders are added below the chosen one, and the full path is what gets
// registered. The backslash that ends a drive root must not be doubled when they are joined.
TEST_F(WorkerTest, AChosenFolderEndingInABackslashGetsOneSeparator) {
    state.installFolder = "E:\\";
    // The drive root has to be there beforehand: createFolderPath fails on a drive that does not
    // exist.
    system.folders.insert("E:\\");
    install();
    EXPECT_EQ(system.strings["SOFTWARE\\LRK_PNW\\KES\\Install_Dir"], "E:\\LRK_PNW\\KES");
    EXPECT_TRUE(system.files.count("E:\\LRK_PNW\\KES\\KES-Server.exe"));
}

TEST_F(WorkerTest, InstallingTwiceOverwritesTheFilesAndShortcuts) {
    install();
    system.payload = makePayload();
    // The size stays the same, so the payload is accepted, but the bytes are in another order, so
    // a file left over from the first run would be noticed.
    std::reverse(system.payload.begin(), system.payload.end());
    // The second run gets its own view and state, so that nothing recorded by the first can
    // satisfy the checks.
    RecordingView second;
    InstallState again;
    again.sourceFolder = "D:\\Setup";
    runInstall(again, system, second);
    EXPECT_TRUE(second.errors.empty());
    EXPECT_EQ(system.files[kProgram + "\\KES-Server.exe"],
              system.payload.substr(kPayloadEntries[4].offset, kPayloadEntries[4].size));
    EXPECT_EQ(system.links.size(), 5u);
    EXPECT_EQ(again.pageNumber.load(), kFinishPage);
}

// The payload is checked before the first file is written: with 610365 bytes Uinstall.exe is
// complete and the message names Vslot.dat, yet not even Uinstall.exe is on the disk.
TEST_F(WorkerTest, AShortPayloadNamesTheIncompleteFileAndWritesNothing) {
    const struct {
        std::size_t size;
        const char* file;
    } cases[] = {
        {0, "Uinstall.exe"},
        {610365, "Vslot.dat"},
        {610367, "Vslot.dat"},
        {791378, "Server.pdf"},
        {kPayloadSize - 1, "KES-Server.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        FakeInstallSystem fresh;
        fresh.payload = makePayload(c.size);
        RecordingView shown;
        InstallState s;
        s.pageNumber = kInstallingPage;
        runInstall(s, fresh, shown);
        // Stops the test here when there is no message, since errors[0] below needs one.
        ASSERT_EQ(shown.errors.size(), 1u);
        EXPECT_EQ(shown.errors[0], std::string("Cannot read ") + c.file +
                                       " from data.dat: the file is damaged or incomplete");
        EXPECT_TRUE(fresh.files.empty());
        EXPECT_TRUE(fresh.strings.empty());
        EXPECT_TRUE(shown.ended);
        EXPECT_EQ(shown.finishedCalls, 0);
        EXPECT_EQ(s.pageNumber.load(), kInstallingPage);
    }
}

TEST_F(WorkerTest, ALongerPayloadIsRefused) {
    system.payload = makePayload(kPayloadSize + 1);
    install();
    expectFailedLoudly("The source file data.dat is damaged: it is longer than the program files");
    EXPECT_TRUE(system.files.empty());
}

TEST_F(WorkerTest, AReadErrorNamesTheFileBeingRead) {
    system.readError = 800000;  // inside Server.pdf
    install();
    expectFailedLoudly("Cannot read Server.pdf from data.dat: the file is damaged or incomplete");
}

// A write error gives the full path of the target, where a read error gives the bare file name.
// The worker stops at the failing file, so KES-Server.exe, which comes after Server.pdf, is not
// written.
TEST_F(WorkerTest, AFullDiskNamesTheFileThatCouldNotBeWritten) {
    system.diskRoom = 1000000;  // Uinstall.exe, Vslot.dat and Tab.pdf fit; Server.pdf does not
    install();
    expectFailedLoudly("Cannot write the file " + kProgram + "\\Server.pdf");
    EXPECT_FALSE(system.files.count(kProgram + "\\KES-Server.exe"));
}

TEST_F(WorkerTest, AMissingPayloadEndsTheInstaller) {
    system.payloadPresent = false;
    install();
    expectFailedLoudly("Cannot open source file data.dat");
}

TEST_F(WorkerTest, AProgramFolderThatCannotBeCreatedEndsTheInstaller) {
    // The parent C:\Programmi can still be created; the failure comes one level further down.
    system.readOnly.insert("C:\\Programmi\\LRK_PNW");
    install();
    expectFailedLoudly("Cannot create the program directory");
    // The folders are made before the payload is opened, so a failure there leaves it untouched.
    EXPECT_TRUE(system.openedPayload.empty());
}

TEST_F(WorkerTest, AnExistingProgramFolderIsNoError) {
    system.folders.insert({"C:\\Programmi", "C:\\Programmi\\LRK_PNW", kProgram});
    install();
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(view.finishedCalls, 1);
}

TEST_F(WorkerTest, FailedShortcutsAreNamedAndTheOthersStillMade) {
    const std::string menu = "C:\\Common\\Programs\\LRK_PNW\\KES";
    system.failingLinks.insert(menu + "\\Tab.lnk");
    // With no desktop folder there is no path to report, so the message says "in the desktop",
    // while Tab.lnk is named by its full path. Both failures share one message.
    system.desktop.clear();  // the shell has no common desktop
    install();
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], "Cannot create the shortcuts:\r\n" + menu +
                                  "\\Tab.lnk\r\nKES-Server.lnk in the desktop");
    // Five links less the two that fail.
    EXPECT_EQ(system.links.size(), 3u);
    EXPECT_EQ(view.systemProgress, (std::vector<int>{24, 48, 72, 96}));
    // The files are installed: the installation is registered and ends on the last page.
    EXPECT_EQ(system.numbers["SOFTWARE\\LRK_PNW\\KES\\VersionID"], 10070304u);
    EXPECT_EQ(view.finishedCalls, 1);
}

// Unlike the failures that expectFailedLoudly checks, this one does not stop the installation: the
// files and links are in place, the error is shown, and the finish page is still reached.
TEST_F(WorkerTest, ARegistryThatCannotBeOpenedIsReportedAndTheInstallationStillEnds) {
    system.softwareOpens = false;
    install();
    EXPECT_EQ(view.errors, std::vector<std::string>{"Cannot update system registers"});
    EXPECT_EQ(system.files.size(), 5u);
    EXPECT_EQ(system.links.size(), 5u);
    EXPECT_EQ(state.pageNumber.load(), kFinishPage);
    EXPECT_EQ(view.finishedCalls, 1);
}

TEST(CreateFolderPath, CreatesEveryMissingFolderFromTheRoot) {
    FakeInstallSystem system;
    // The share is put in place first, as the root of the network path, which leaves only x and y
    // to be created below it.
    system.folders.insert("\\\\srv\\share");
    EXPECT_TRUE(createFolderPath(system, "C:\\a\\b\\c"));
    EXPECT_TRUE(system.folders.count("C:\\a") && system.folders.count("C:\\a\\b"));
    EXPECT_TRUE(createFolderPath(system, "\\\\srv\\share\\x\\y"));
    EXPECT_TRUE(system.folders.count("\\\\srv\\share\\x\\y"));
    // A bare root leaves nothing to create and counts as success.
    EXPECT_TRUE(createFolderPath(system, "C:\\"));
    EXPECT_FALSE(createFolderPath(system, "Q:\\nowhere"));  // a drive that is not there
}

}  // namespace
