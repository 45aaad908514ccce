// The wizard: the version classes, the summary, where each page's buttons lead, and the folder
// chooser's listing, moves, errors and OK.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "fake_dialog.h"
#include "folder_chooser.h"
#include "res/setup_resource.h"
#include "summary_text.h"
#include "windows_version_class.h"
#include "wizard_pages.h"

namespace {

TEST(WindowsVersionClass, EveryVersionHasItsClass) {
    // The expected 800 is the answer for what cannot be placed: a version that is not known, a
    // family that is neither of the two, or a Windows9x minor number outside the listed ones, such
    // as 4.3. NT versions from 5.1 upwards share 2010.
    const struct {
        OsVersion version;
        int expected;
    } cases[] = {
        {{true, OsFamily::Windows9x, 4, 0}, 950},
        {{true, OsFamily::Windows9x, 4, 10}, 980},
        {{true, OsFamily::Windows9x, 4, 90}, 999},
        {{true, OsFamily::Windows9x, 4, 3}, 800},
        {{true, OsFamily::WindowsNT, 3, 51}, 1351},
        {{true, OsFamily::WindowsNT, 4, 0}, 1400},
        {{true, OsFamily::WindowsNT, 5, 0}, 2000},
        {{true, OsFamily::WindowsNT, 5, 1}, 2010},
        {{true, OsFamily::WindowsNT, 5, 2}, 2010},
        // Vista, 7, 8, 8.1 and 10 (which report 6.2 without a compatibility manifest), 11.
        {{true, OsFamily::WindowsNT, 6, 0}, 2010},
        {{true, OsFamily::WindowsNT, 6, 1}, 2010},
        {{true, OsFamily::WindowsNT, 6, 2}, 2010},
        {{true, OsFamily::WindowsNT, 6, 3}, 2010},
        {{true, OsFamily::WindowsNT, 10, 0}, 2010},
        {{true, OsFamily::WindowsNT, 11, 0}, 2010},
        {{true, OsFamily::Other, 5, 1}, 800},
        {{false, OsFamily::WindowsNT, 5, 1}, 800},
        {{false, OsFamily::WindowsNT, 10, 0}, 800},
        {{true, OsFamily::Other, 10, 0}, 800},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyWindowsVersion(c.version), c.expected)
            << static_cast<int>(c.version.family) << " " << c.version.major << "."
            << c.version.minor << " known " << c.version.known;
    }
}

// Splits at CR LF and drops the separators. "a\r\n\r\nb\r\n" gives "a", "" and "b", and `start`
// ends at 8, the text's length.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        out.push_back(text.substr(start, at - start));
    // A last line without CR LF is not in the result, so this check is what reports it.
    EXPECT_EQ(start, text.size()) << "the text ends with CR LF";
    return out;
}

TEST(SummaryText, ShowsTheFolderUserAndCompanyOnTheirLines) {
    // installFolder is left at its default, which is the C:\Programmi expected below.
    InstallState state;
    state.userName = "anna";
    state.organisation = "club";
    const auto summary = lines(summaryText(state));
    // Fatal, because the lines are read by index from here on.
    ASSERT_EQ(summary.size(), 12u);
    EXPECT_EQ(summary[0], "Type setup:");
    EXPECT_EQ(summary[2], "  Typical");
    EXPECT_EQ(summary[4], "Destination folders:");
    EXPECT_EQ(summary[6], "  C:\\Programmi");
    EXPECT_EQ(summary[8], "User information:");
    EXPECT_EQ(summary[10], "  User: anna");
    EXPECT_EQ(summary[11], "  Company info: club");
    for (int empty : {1, 3, 5, 7, 9}) EXPECT_EQ(summary[empty], "");
}

// Stands in for the program around the pages. It notes what a page asks for and does none of it:
// the program does not end and no worker runs, so the test itself plays what follows.
class FakeShell : public WizardShell {
  public:
    std::string loggedOnUser() override { return user; }
    // Counts instead of setting a flag, so a second call for one press would show.
    void endProgram() override { ended++; }
    bool startInstall(WindowHandle page) override {
        installPage = page;
        return startWorks;
    }
    bool listFolders(const std::string& path, std::vector<std::string>& names) override {
        auto it = tree.find(path);
        // A path without an entry cannot be listed, while an entry with an empty list, such as
        // C:\games, is a folder without subfolders.
        if (it == tree.end()) return false;
        names = it->second;
        return true;
    }
    std::string driveLetters() override { return drives; }

    std::string user = "anna";
    int ended = 0;
    WindowHandle installPage = 0;
    bool startWorks = true;
    // C:\Windows names a subfolder "System" that has no entry of its own, which gives the chooser
    // a folder that is shown but cannot be opened.
    std::map<std::string, std::vector<std::string>> tree = {
        {"C:\\", {"Windows", "games"}},
        {"C:\\games", {}},
        {"C:\\Windows", {"System"}},
        {"D:\\", {"Setup"}},
    };
    // One letter for each drive; the list shows "cd" as [-c-] and [-d-].
    std::string drives = "cd";
};

// One page opened as the message loop opens it.
struct OpenPage {
    OpenPage(int page, InstallState& state, WizardShell& shell)
        : logic(makePage(page, state, shell)), dialog(*logic) {}
    // Declared before `dialog`, so it exists when the dialog is built on it and is destroyed after
    // it.
    std::unique_ptr<DialogLogic> logic;
    FakeDialog dialog;
};

class PagesTest : public ::testing::Test {
  protected:
    // Presses a button on page `page` and returns the page number afterwards.
    int press(int page, int button) {
        // A page moves on from the shared state, so the number must agree with the page opened
        // here. Each press gets a freshly opened page.
        state.pageNumber = page;
        OpenPage open(page, state, shell);
        open.dialog.command(button);
        return state.pageNumber.load();
    }
    InstallState state;
    FakeShell shell;
};

TEST_F(PagesTest, NextAndBackLeadToTheNeighbouringPages) {
    // Next on page 2 is not in the table because it depends on the licence being accepted, which
    // has its own test.
    const struct {
        int page, button, expected;
    } cases[] = {
        {0, IDC_NEXT, 1}, {1, IDC_NEXT, 2}, {1, IDC_BACK, 0}, {2, IDC_BACK, 1}, {3, IDC_NEXT, 4},
        {3, IDC_BACK, 2}, {4, IDC_NEXT, 5}, {4, IDC_BACK, 3}, {5, IDC_NEXT, 6}, {5, IDC_BACK, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(press(c.page, c.button), c.expected)
            << "page " << c.page << " button " << c.button;
    EXPECT_EQ(shell.ended, 0);
}

TEST_F(PagesTest, CancelAndTheCloseBoxEndTheProgramOnPagesZeroToFiveOnly) {
    for (int page = 0; page < kPageCount; ++page) {
        // Reset for each page, so the count belongs to one press. The fake worker starts without
        // trouble, so opening the installing page adds nothing to it.
        shell.ended = 0;
        OpenPage open(page, state, shell);
        open.dialog.command(IDC_CANCEL);
        EXPECT_EQ(shell.ended, page <= 5 ? 1 : 0) << "page " << page;
    }
}

TEST_F(PagesTest, TheLicenceMustBeAccepted) {
    state.pageNumber = 2;
    OpenPage open(2, state, shell);
    EXPECT_FALSE(open.dialog.isChecked(IDC_ACCEPT));
    EXPECT_FALSE(open.dialog.isChecked(IDC_REFUSE));
    EXPECT_TRUE(open.dialog.isReadOnly(IDC_LICENCE_TEXT));
    EXPECT_FALSE(open.dialog.getText(IDC_LICENCE_TEXT).empty());
    // The first round presses Next with neither button chosen, the second with the refusal chosen.
    // Both use the same dialog, so the message boxes add up to 1 and then 2.
    for (int refusal : {0, IDC_REFUSE}) {
        if (refusal != 0) open.dialog.setChecked(refusal, true);
        open.dialog.command(IDC_NEXT);
        ASSERT_EQ(open.dialog.boxes.size(), refusal == 0 ? 1u : 2u);
        EXPECT_EQ(open.dialog.boxes.back().text,
                  "To continue you must accept the terms in the license");
        EXPECT_EQ(open.dialog.boxes.back().caption, "Warning");
        EXPECT_EQ(open.dialog.boxes.back().icon, MessageIcon::Error);
        EXPECT_FALSE(open.dialog.closed);
    }
    // The refusal is cleared by hand so that acceptance is the one choice set when Next is
    // pressed.
    open.dialog.setChecked(IDC_REFUSE, false);
    open.dialog.setChecked(IDC_ACCEPT, true);
    open.dialog.command(IDC_NEXT);
    EXPECT_EQ(state.pageNumber.load(), 3);
    EXPECT_TRUE(open.dialog.closed);
}

TEST_F(PagesTest, TheCustomerPageTakesTheLoggedOnUserAndKeepsWhatIsTyped) {
    // Six characters more than the 64 the page is expected to keep.
    shell.user = std::string(70, 'u');
    OpenPage open(3, state, shell);
    EXPECT_EQ(open.dialog.getText(IDC_USER_NAME), std::string(64, 'u'));
    EXPECT_EQ(open.dialog.getText(IDC_ORGANISATION), "");
    open.dialog.setText(IDC_USER_NAME, "anna");
    open.dialog.setText(IDC_ORGANISATION, "club");
    open.dialog.command(IDC_NEXT);
    EXPECT_EQ(state.userName, "anna");
    EXPECT_EQ(state.organisation, "club");
}

TEST_F(PagesTest, TheReadyPageShowsTheSummary) {
    state.userName = "anna";
    state.organisation = "club";
    OpenPage open(5, state, shell);
    // The page shows at most 256 characters. With this user and company the summary has 127, line
    // ends included, so here it appears whole.
    EXPECT_EQ(open.dialog.getText(IDC_SUMMARY), summaryText(state).substr(0, 256));
    EXPECT_TRUE(open.dialog.isReadOnly(IDC_SUMMARY));
}

TEST_F(PagesTest, TheInstallingPageStartsTheWorkerAndClosesAtItsEnd) {
    state.pageNumber = kInstallingPage;
    OpenPage open(kInstallingPage, state, shell);
    EXPECT_EQ(open.dialog.getText(IDC_STATUS), "Initializing");
    // The page hands over its own handle, which is how the worker can reach it later.
    EXPECT_EQ(shell.installPage, open.dialog.handle());
    EXPECT_FALSE(open.dialog.closed);
    // The test sends the closing command itself, since no worker runs; until then the page must
    // stay open.
    open.dialog.command(kInstallEndCommand);
    EXPECT_TRUE(open.dialog.closed);
}

TEST_F(PagesTest, AWorkerThatCannotStartEndsTheProgramWithAMessage) {
    // Has to be set before the page is opened, because opening it is what starts the worker.
    shell.startWorks = false;
    OpenPage open(kInstallingPage, state, shell);
    ASSERT_EQ(open.dialog.boxes.size(), 1u);
    EXPECT_EQ(shell.ended, 1);
}

TEST_F(PagesTest, FinishEndsTheProgram) {
    OpenPage open(kFinishPage, state, shell);
    open.dialog.command(IDC_FINISH);
    EXPECT_EQ(shell.ended, 1);
}

TEST_F(PagesTest, TheMessageLoopCreatesAChangedPageInRangeOnly) {
    // A page is created when the wanted number differs from the current one and is in range: 3 is
    // the page already shown, and -1 and 8 lie outside 0 to 7.
    state.currentPage = 3;
    for (int page : {3, -1, 8}) {
        state.pageNumber = page;
        EXPECT_EQ(pageToCreate(state), -1) << page;
    }
    state.pageNumber = 4;
    EXPECT_EQ(pageToCreate(state), 4);
}

// The destination page with a chooser opened from its "Change".
class ChooserTest : public PagesTest {
  protected:
    // Pressing "Change" only records the chooser in `opened`, so the fixture builds a dialog on
    // the recorded logic itself. The checks are EXPECT because GoogleTest's fatal ASSERT cannot be
    // used in a constructor.
    ChooserTest() : destination(4, state, shell) {
        destination.dialog.command(IDC_CHANGE);
        EXPECT_EQ(destination.dialog.opened.size(), 1u);
        EXPECT_EQ(destination.dialog.opened.back().resourceId, IDD_FOLDER_CHOOSER);
        chooser = std::make_unique<FakeDialog>(*destination.dialog.opened.back().logic);
    }
    // Returns a copy, so `choose` can go on using its own while the command refills the list.
    std::vector<std::string> entries() { return chooser->lists[IDC_CHOOSER_LIST]; }
    void choose(const std::string& entry) {
        const auto listed = entries();
        const auto at = std::find(listed.begin(), listed.end(), entry);
        // Ends `choose` but not the test that called it; the index below would be meaningless for
        // an entry that is not listed.
        ASSERT_NE(at, listed.end()) << entry;
        // The selection is set first, because the command carries no index and the chooser has to
        // look it up in the list.
        chooser->selection[IDC_CHOOSER_LIST] = static_cast<int>(at - listed.begin());
        chooser->command(IDC_CHOOSER_LIST, kSelectionChanged);
    }
    // Declared before `chooser`, whose logic is held by this page's dialog, so the chooser is
    // destroyed first.
    OpenPage destination;
    std::unique_ptr<FakeDialog> chooser;
};

TEST_F(ChooserTest, ListsFoldersAndDrivesAsTheDirectoryListingWritesThem) {
    EXPECT_EQ(chooser->getText(IDC_CHOOSER_PATH), "C:\\");
    // Folders come first, sorted without regard to case, so "games" stands before "Windows"
    // although the shell names it second. The drives follow, and a root has no [..] entry.
    EXPECT_EQ(entries(), (std::vector<std::string>{"[games]", "[Windows]", "[-c-]", "[-d-]"}));
    choose("[Windows]");
    EXPECT_EQ(chooser->getText(IDC_CHOOSER_PATH), "C:\\Windows");
    EXPECT_EQ(entries(), (std::vector<std::string>{"[..]", "[System]", "[-c-]", "[-d-]"}));
    choose("[..]");
    EXPECT_EQ(chooser->getText(IDC_CHOOSER_PATH), "C:\\");
    choose("[-d-]");
    EXPECT_EQ(chooser->getText(IDC_CHOOSER_PATH), "D:\\");
    EXPECT_TRUE(chooser->boxes.empty());
}

TEST_F(ChooserTest, AFolderOrDriveThatCannotBeListedBringsThePreviousListingBack) {
    choose("[Windows]");
    choose("[System]");  // C:\Windows\System is not in the tree: it cannot be listed
    ASSERT_EQ(chooser->boxes.size(), 1u);
    EXPECT_EQ(chooser->boxes[0].text, "Error opening the folder");
    EXPECT_EQ(chooser->boxes[0].caption, "Error");
    EXPECT_EQ(chooser->getText(IDC_CHOOSER_PATH), "C:\\Windows");
    // The drive letters stay as they were, so [-d-] is still offered although its root can no
    // longer be listed.
    shell.tree.erase("D:\\");
    choose("[-d-]");
    ASSERT_EQ(chooser->boxes.size(), 2u);
    EXPECT_EQ(chooser->boxes[1].text, "Error opening the drive");
    EXPECT_EQ(chooser->getText(IDC_CHOOSER_PATH), "C:\\Windows");
    // Both the path and the entries must be those from before the failed move, or the next choice
    // would be joined to the wrong folder.
    EXPECT_EQ(entries(), (std::vector<std::string>{"[..]", "[System]", "[-c-]", "[-d-]"}));
}

TEST_F(ChooserTest, OkMakesTheShownPathTheInstallFolderAndTheNextChooserStartsThere) {
    choose("[games]");
    chooser->command(kOkCommandId);
    EXPECT_TRUE(chooser->closed);
    EXPECT_EQ(state.installFolder, "C:\\games");
    EXPECT_EQ(destination.dialog.getText(IDC_DESTINATION), "C:\\games");
    destination.dialog.command(IDC_CHANGE);  // a further chooser at each press
    // `opened` grows with each press, so back() is the new chooser and the first one is left
    // alone.
    FakeDialog second(*destination.dialog.opened.back().logic);
    EXPECT_EQ(second.getText(IDC_CHOOSER_PATH), "C:\\games");
    // Cancel must leave the folder that the first chooser's OK stored.
    second.command(IDC_CANCEL);
    EXPECT_TRUE(second.closed);
    EXPECT_EQ(state.installFolder, "C:\\games");
}

TEST_F(ChooserTest, ReopeningTheDestinationPageResetsTheFolder) {
    choose("[games]");
    chooser->command(kOkCommandId);
    // Leaves the page with C:\games still chosen, so the default seen next can come only from
    // opening the page again.
    destination.dialog.command(IDC_NEXT);
    OpenPage again(4, state, shell);
    EXPECT_EQ(state.installFolder, "C:\\Programmi");
}

}  // namespace
