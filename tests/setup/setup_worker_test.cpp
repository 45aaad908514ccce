// The install worker against an in-memory system: the files of the payload, the folders, the
// shortcuts, the registry, the progress shown, and every failure it reports.
#include <gtest/gtest.h>

#include <set>

#include "install_worker.h"
#include "payload_layout.h"
#include "setup_fake_system.h"

namespace {

// Keeps what the worker shows in the order it arrives, so tests can compare whole sequences and
// notice a repeated or missing step.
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

// Where an installation with the default folder ends up: LRK_PNW\KES below the chosen folder.
const std::string kProgram = "C:\\Programmi\\LRK_PNW\\KES";

class WorkerTest : public ::testing::Test {
  protected:
    WorkerTest() {
        state.sourceFolder = "D:\\Setup";
        state.pageNumber = kInstallingPage;
        system.payload = soundPayload();
        // Taken before the test's own changes. expectFailedLoudly compares against it, so a test
        // that adds or removes folders itself cannot use that check as it stands.
        foldersBefore = system.folders;
    }
    void install() { runInstall(state, system, view); }
    // Nothing of a failed installation is registered and the finish page is not reached.
    void expectFailedLoudly(const std::string& error) {
        // Fatal for this helper only: the test that called it goes on. The checks below expect
        // empty maps, so they suit a first installation and not a failed reinstallation.
        ASSERT_EQ(view.errors, std::vector<std::string>{error});
        EXPECT_TRUE(view.ended);
        EXPECT_EQ(view.finishedCalls, 0);
        EXPECT_EQ(state.pageNumber.load(), kInstallingPage);
        EXPECT_TRUE(system.strings.empty());
        EXPECT_TRUE(system.numbers.empty());
        EXPECT_TRUE(system.links.empty());
        EXPECT_EQ(std::count(view.statuses.begin(), view.statuses.end(), "Completed"), 0);
        // Nothing is left half-installed: no file, and no folder this run made.
        EXPECT_TRUE(system.files.empty());
        // Folders made on the way to the failure have to be removed again, while those that were
        // there before must stay.
        EXPECT_EQ(system.folders, foldersBefore);
    }

    InstallState state;
    FakeInstallSystem system;
    RecordingView view;
    std::set<std::string> foldersBefore;
};

TEST_F(WorkerTest, DefaultInstallationCreatesTheMissingFoldersAndWritesTheFiveFilesInOrder) {
    // C:\Programmi exists only on Italian systems: here it is missing.
    install();
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(system.openedPayload, "D:\\Setup\\Data.dat");
    EXPECT_TRUE(system.payloadClosed);
    for (const char* folder : {"C:\\Programmi", "C:\\Programmi\\LRK_PNW", kProgram.c_str()})
        EXPECT_TRUE(system.folders.count(folder)) << folder;
    // Checked before the loop, whose operator[] would add an empty entry for a file that is
    // missing.
    ASSERT_EQ(system.files.size(), kPayloadEntries.size());
    for (const PayloadEntry& entry : kPayloadEntries) {
        const std::string& written = system.files[kProgram + "\\" + entry.name];
        EXPECT_EQ(written, system.payload.substr(entry.offset, entry.size)) << entry.name;
    }
    // The whole sequence is compared, so an extra, missing or reordered step fails the test as
    // well as a wrong value.
    EXPECT_EQ(view.fileProgress, (std::vector<int>{5, 20, 35, 45, 65, 95, 100}));
    EXPECT_EQ(view.statuses, (std::vector<std::string>{"Installing File:", "Completed"}));
    // The worker replaces the chosen folder in the state with the full program folder. The
    // reinstalling tests therefore start from a new InstallState, which names the default folder
    // again.
    EXPECT_EQ(state.installFolder, kProgram);
    EXPECT_EQ(state.pageNumber.load(), kFinishPage);
    EXPECT_EQ(view.finishedCalls, 1);
    EXPECT_FALSE(view.ended);
}

TEST_F(WorkerTest, ShortcutsGoIntoTheShellsCommonFoldersAndPointAtThePrograms) {
    // C:\Common is not in the fake's set either, so both levels have to be made before the desktop
    // shortcut can be.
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
        // Fatal, because operator[] below would create a shortcut that is not there and compare
        // its empty fields.
        ASSERT_TRUE(system.links.count(link)) << link;
        EXPECT_EQ(system.links[link].target, target);
        EXPECT_EQ(system.links[link].arguments, "Larkfield & Pinewing program");
        EXPECT_EQ(system.links[link].workingFolder, kProgram);
    }
    // Four steps are shown although five shortcuts are made, so the values do not count shortcuts
    // one by one.
    EXPECT_EQ(view.systemProgress, (std::vector<int>{24, 48, 72, 96}));
}

TEST_F(WorkerTest, RegistersTheProgramFolderAndTheVersion) {
    install();
    EXPECT_EQ(system.strings["SOFTWARE\\LRK_PNW\\KES\\Install_Dir"], kProgram);
    EXPECT_EQ(system.numbers["SOFTWARE\\LRK_PNW\\KES\\VersionID"], 10070304u);
}

TEST_F(WorkerTest, AChosenFolderEndingInABackslashGetsOneSeparator) {
    state.installFolder = "E:\\";
    // The fake creates a folder only below an existing one, so the drive's root has to be there
    // first.
    system.folders.insert("E:\\");
    install();
    EXPECT_EQ(system.strings["SOFTWARE\\LRK_PNW\\KES\\Install_Dir"], "E:\\LRK_PNW\\KES");
    EXPECT_TRUE(system.files.count("E:\\LRK_PNW\\KES\\KES-Server.exe"));
}

TEST_F(WorkerTest, InstallingTwiceOverwritesTheFilesAndShortcuts) {
    install();
    // Another seed changes the pattern bytes, so a file left over from the first run cannot pass
    // for a new one.
    system.payload = soundPayload(kPayloadSize, 1);
    RecordingView second;
    InstallState again;
    again.sourceFolder = "D:\\Setup";
    runInstall(again, system, second);
    EXPECT_TRUE(second.errors.empty());
    EXPECT_EQ(system.files[kProgram + "\\KES-Server.exe"],
              system.payload.substr(kPayloadEntries[4].offset, kPayloadEntries[4].size));
    // Still five: a shortcut made again replaces the one at the same path.
    EXPECT_EQ(system.links.size(), 5u);
    EXPECT_EQ(again.pageNumber.load(), kFinishPage);
}

TEST_F(WorkerTest, AShortPayloadNamesTheIncompleteFileAndWritesNothing) {
    // The sizes stop at and inside entries. 610365 holds Uinstall.exe whole and nothing of
    // Vslot.dat, 610367 holds two of its three bytes, 791378 ends exactly before Server.pdf, and
    // the last size lacks a single byte.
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
        // A new system for each size, so nothing written in one case can hide or cause a result in
        // the next.
        FakeInstallSystem fresh;
        fresh.payload = soundPayload(c.size);
        RecordingView shown;
        InstallState s;
        // Set by hand so that the check at the end shows the worker did not move on to another
        // page.
        s.pageNumber = kInstallingPage;
        runInstall(s, fresh, shown);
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
    // One extra byte behind entries that are all sound, so the length alone must cause the
    // refusal.
    system.payload = soundPayload(kPayloadSize + 1);
    install();
    expectFailedLoudly("The source file data.dat is damaged: it is longer than the program files");
    EXPECT_TRUE(system.files.empty());
}

// Each file damaged in turn: refused before anything is written, naming the file.
TEST_F(WorkerTest, ADamagedFileInThePayloadIsRefusedByNameAndNothingIsInstalled) {
    // `at` counts from the start of the entry. At 0x3C lies the offset of the PE header: F0 FF FF
    // FF points far outside the file, and four zeros point back at "MZ". At 0x80 "NE" takes the
    // place of "PE", and "?" at 4 turns "%PDF-" into "%PDF?".
    const struct {
        std::size_t entry, at;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {0, 0, "\xE2\xDA\x86", "Uinstall.exe is not a Windows program"},
        {0, 0x3C, std::string("\xF0\xFF\xFF\xFF", 4), "Uinstall.exe is not a Windows program"},
        {0, 0x3C, std::string("\0\0\0\0", 4), "Uinstall.exe is not a Windows program"},
        {1, 0, "abc", "Vslot.dat holds no slot count"},
        {1, 0, std::string(3, '\0'), "Vslot.dat holds no slot count"},
        {1, 0, "x", "Vslot.dat holds no slot count"},
        {2, 0, "%PS", "Tab.pdf is not a PDF document"},
        {3, 4, "?", "Server.pdf is not a PDF document"},
        {4, 0, "\xE2\xDA\x86", "KES-Server.exe is not a Windows program"},
        {4, 0x80, "NE", "KES-Server.exe is not a Windows program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault + (" at " + std::to_string(c.at)));
        FakeInstallSystem fresh;
        fresh.payload = soundPayload();
        // Puts in as many bytes as it takes out, so the payload keeps its right size and is
        // refused for its content alone.
        fresh.payload.replace(kPayloadEntries[c.entry].offset + c.at, c.bytes.size(), c.bytes);
        const std::set<std::string> before = fresh.folders;
        RecordingView shown;
        InstallState s;
        s.pageNumber = kInstallingPage;
        runInstall(s, fresh, shown);
        EXPECT_EQ(shown.errors,
                  std::vector<std::string>{std::string("The source file data.dat is damaged: ") +
                                           c.fault});
        EXPECT_TRUE(fresh.files.empty());
        EXPECT_EQ(fresh.folders, before);
        EXPECT_TRUE(fresh.links.empty());
        // `keys` is checked too, because a key can be created without a value in it.
        EXPECT_TRUE(fresh.strings.empty() && fresh.numbers.empty() && fresh.keys.empty());
        EXPECT_TRUE(shown.ended);
        EXPECT_EQ(shown.finishedCalls, 0);
        EXPECT_EQ(s.pageNumber.load(), kInstallingPage);
    }
}

TEST_F(WorkerTest, RandomBytesOfTheRightSizeAreRefused) {
    // A fixed formula, so each run sees the same bytes. The first is 0 for k = 0 and not "M",
    // which is why Uinstall.exe is the file named.
    for (std::size_t k = 0; k < system.payload.size(); ++k)
        system.payload[k] = static_cast<char>((k * 2654435761u) >> 13);
    install();
    expectFailedLoudly(
        "The source file data.dat is damaged: Uinstall.exe is not a Windows program");
}

TEST_F(WorkerTest, ADamagedPayloadLeavesAnEarlierInstallationAsItWas) {
    install();
    const auto installed = system.files;
    const auto folders = system.folders;
    system.payload = soundPayload(kPayloadSize, 2);
    // Damage in the last entry shows whether the whole payload is checked before the first file is
    // replaced; a check made file by file would already have changed the four before it.
    system.payload[kPayloadEntries[4].offset] = 'X';  // the last file: the others are sound
    RecordingView shown;
    InstallState second;
    runInstall(second, system, shown);
    ASSERT_EQ(shown.errors.size(), 1u);
    EXPECT_EQ(system.files, installed);
    EXPECT_EQ(system.folders, folders);
    EXPECT_TRUE(shown.ended);
}

TEST_F(WorkerTest, AReinstallThatFailsAtAnyFileLeavesTheEarlierInstallationWhole) {
    install();
    // Copies, since the fake goes on changing its own maps; each failed run below is compared with
    // them.
    const auto files = system.files;
    const auto folders = system.folders;
    const auto links = system.links;
    const auto strings = system.strings;
    const auto numbers = system.numbers;
    ASSERT_EQ(files.size(), kPayloadEntries.size());
    // Each file in turn: its new copy cannot be written (the disk fills up inside it), the file
    // before it cannot be set aside, or the new copy cannot be renamed into its place.
    for (std::size_t k = 0; k < kPayloadEntries.size(); ++k) {
        const PayloadEntry& entry = kPayloadEntries[k];
        const std::string path = kProgram + "\\" + entry.name;
        for (const char* how : {"write", "set aside", "rename"}) {
            const std::string is = std::string(entry.name) + ", " + how;
            // Different bytes from those installed, so a new file left in place by a failed run
            // would show in the comparison.
            system.payload = soundPayload(kPayloadSize, 3);
            // Takes back the failure set in the round before, so one thing goes wrong at a time.
            system.diskRoom = SIZE_MAX;
            system.failingMoves.clear();
            // An entry's offset is also the sum of the sizes before it, so the new copies of the
            // earlier files fit and this one breaks off halfway. For Tab.pdf the room left is
            // 610368 + 90505 bytes. It is counted from `used`, which grows with every round. The
            // other two failures refuse the move from ".kes-new" or the move to ".kes-old".
            if (std::string(how) == "write")
                system.diskRoom = system.used + entry.offset + entry.size / 2;
            else
                system.failingMoves.insert(std::string(how) == "rename" ? path + ".kes-new"
                                                                        : path + ".kes-old");
            RecordingView shown;
            InstallState again;
            again.sourceFolder = "D:\\Setup";
            runInstall(again, system, shown);
            EXPECT_EQ(shown.errors, std::vector<std::string>{(std::string(how) == "write"
                                                                  ? "Cannot write the file "
                                                                  : "Cannot replace the file ") +
                                                             path})
                << is;
            EXPECT_TRUE(shown.ended) << is;
            EXPECT_EQ(system.files, files) << is;  // every earlier file back, nothing beside them
            EXPECT_EQ(system.folders, folders) << is;
            EXPECT_EQ(system.links.size(), links.size()) << is;
            // FakeLink has no equality operator, so the maps cannot be compared whole; the number
            // of shortcuts and their targets are compared instead.
            for (const auto& [link, was] : links)
                EXPECT_EQ(system.links[link].target, was.target) << is;
            EXPECT_EQ(system.strings, strings) << is;
            EXPECT_EQ(system.numbers, numbers) << is;
        }
    }
    // And once nothing fails, the new files take the old ones' places, none left set aside.
    system.diskRoom = SIZE_MAX;
    system.failingMoves.clear();
    RecordingView shown;
    InstallState again;
    runInstall(again, system, shown);
    EXPECT_TRUE(shown.errors.empty());
    // The exact count also catches a ".kes-new" or ".kes-old" file that was left behind.
    ASSERT_EQ(system.files.size(), kPayloadEntries.size());
    for (const PayloadEntry& entry : kPayloadEntries)
        EXPECT_EQ(system.files[kProgram + "\\" + entry.name],
                  system.payload.substr(entry.offset, entry.size))
            << entry.name;
}

TEST_F(WorkerTest, AFileThatCannotTakeItsPlaceOnAFirstInstallLeavesNothing) {
    // KES-Server.exe is the last entry, so the copies of the other four files have to be removed
    // as well.
    system.failingMoves.insert(kProgram + "\\KES-Server.exe.kes-new");
    install();
    expectFailedLoudly("Cannot replace the file " + kProgram + "\\KES-Server.exe");
}

TEST_F(WorkerTest, AFileLeftSetAsideByAnUnfinishedRunIsReplaced) {
    install();
    // In the way on purpose: the fake refuses a move onto an existing file, so Tab.pdf cannot be
    // set aside under this name until the leftover is gone.
    system.files[kProgram + "\\Tab.pdf.kes-old"] = "left over";
    RecordingView shown;
    InstallState again;
    runInstall(again, system, shown);
    EXPECT_TRUE(shown.errors.empty());
    EXPECT_EQ(system.files.size(), kPayloadEntries.size());
}

TEST_F(WorkerTest, PaddedFilesAreInstalled) {
    // What the payload tool makes of small files: each followed by zero bytes up to its size.
    std::string payload(kPayloadSize, '\0');
    // The smallest header that still fits: 0x3A zeros after "MZ" reach 0x3C, and the offset stored
    // there, 0x40, points at the "PE" directly behind it.
    const std::string program =
        std::string("MZ") + std::string(0x3A, '\0') + std::string("\x40\0\0\0PE\0\0", 8);
    for (const PayloadEntry& entry : kPayloadEntries) {
        const std::string head = entry.kind == PayloadKind::Program     ? program
                                 : entry.kind == PayloadKind::SlotCount ? std::string("7")
                                                                        : std::string("%PDF-1.4");
        payload.replace(entry.offset, head.size(), head);
    }
    system.payload = payload;
    install();
    EXPECT_TRUE(view.errors.empty());
    // The length 3 keeps the two padding bytes in the comparison: they are installed as part of
    // the file, not stripped.
    EXPECT_EQ(system.files[kProgram + "\\Vslot.dat"], std::string("7\0\0", 3));
    EXPECT_EQ(view.finishedCalls, 1);
}

TEST_F(WorkerTest, AReadErrorNamesTheFileBeingRead) {
    system.readError = 800000;  // inside Server.pdf
    install();
    expectFailedLoudly("Cannot read Server.pdf from data.dat: the file is damaged or incomplete");
}

TEST_F(WorkerTest, AFullDiskNamesTheFileThatCouldNotBeWritten) {
    system.diskRoom = 1000000;  // Uinstall.exe, Vslot.dat and Tab.pdf fit; Server.pdf does not
    install();
    expectFailedLoudly("Cannot write the file " + kProgram + "\\Server.pdf");
    // The file after the failed one must not be there either.
    EXPECT_FALSE(system.files.count(kProgram + "\\KES-Server.exe"));
}

TEST_F(WorkerTest, AMissingPayloadEndsTheInstaller) {
    // The program folders are made before the payload is opened, so this failure also has to take
    // them away again.
    system.payloadPresent = false;
    install();
    expectFailedLoudly("Cannot open source file data.dat");
}

TEST_F(WorkerTest, AProgramFolderThatCannotBeCreatedEndsTheInstaller) {
    // The refusal comes at the second level: C:\Programmi has been created by then and must be
    // removed.
    system.readOnly.insert("C:\\Programmi\\LRK_PNW");
    install();
    expectFailedLoudly("Cannot create the program directory");
    // Shows the order: without a program folder the worker does not go on to open the payload.
    EXPECT_TRUE(system.openedPayload.empty());
}

TEST_F(WorkerTest, AnExistingProgramFolderIsNoError) {
    // The fake's createFolder returns false for each of these, and the worker must not take that
    // for a failure.
    system.folders.insert({"C:\\Programmi", "C:\\Programmi\\LRK_PNW", kProgram});
    install();
    EXPECT_TRUE(view.errors.empty());
    EXPECT_EQ(view.finishedCalls, 1);
}

TEST_F(WorkerTest, FailedShortcutsAreNamedAndTheOthersStillMade) {
    const std::string menu = "C:\\Common\\Programs\\LRK_PNW\\KES";
    system.failingLinks.insert(menu + "\\Tab.lnk");
    // Makes shellFolder fail, so there is no full path to report and the message names the
    // shortcut and the desktop instead.
    system.desktop.clear();  // the shell has no common desktop
    install();
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.errors[0], "Cannot create the shortcuts:\r\n" + menu +
                                  "\\Tab.lnk\r\nKES-Server.lnk in the desktop");
    // Of the four menu shortcuts one fails, and the desktop one cannot be made, which leaves
    // three.
    EXPECT_EQ(system.links.size(), 3u);
    EXPECT_EQ(view.systemProgress, (std::vector<int>{24, 48, 72, 96}));
    // The files are installed: the installation is registered and ends on the last page.
    EXPECT_EQ(system.numbers["SOFTWARE\\LRK_PNW\\KES\\VersionID"], 10070304u);
    EXPECT_EQ(view.finishedCalls, 1);
}

TEST_F(WorkerTest, ARegistryThatCannotBeOpenedIsReportedAndTheInstallationStillEnds) {
    // Set before the run; the registry is reported as a failure of its own and takes back neither
    // the files nor the shortcuts.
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
    // The share itself is the root here. "\\srv" alone is not in the set, so the path must be
    // built from the share and not from the server name.
    system.folders.insert("\\\\srv\\share");
    EXPECT_TRUE(createFolderPath(system, "C:\\a\\b\\c"));
    EXPECT_TRUE(system.folders.count("C:\\a") && system.folders.count("C:\\a\\b"));
    EXPECT_TRUE(createFolderPath(system, "\\\\srv\\share\\x\\y"));
    EXPECT_TRUE(system.folders.count("\\\\srv\\share\\x\\y"));
    // A path that is already there counts as success although nothing is created.
    EXPECT_TRUE(createFolderPath(system, "C:\\"));
    EXPECT_FALSE(createFolderPath(system, "Q:\\nowhere"));  // a drive that is not there
}

}  // namespace
