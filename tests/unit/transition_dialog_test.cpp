// The Transition window through the fake dialog port: its states, Open and the refused files,
// paging, the action lists, Set var prec on the zone shown, Add load and the upload on the wire,
// Activate, Reset and Deactivate with their messages, the notices' texts, Close and reopening.
#include "transition/transition_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>

#include "fake_dialog.h"
#include "fake_gui.h"
#include "recorder/var_precision_dialog.h"
#include "recorder/variable_catalogue.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"
#include "transition/transition_notices.h"
#include "transition/zone_file.h"
#include "two_users.h"
#include "wire_bytes.h"

namespace {

using wire::i32;
using wire::zoneFile;

constexpr WindowHandle kWindow = 0x5000;
// List rows count from 0 and catalogue identifiers from 1, so the identifier stored for an
// ordinary variable is its row plus one: row 72 gives 73, row 22 gives 23.
constexpr int kAltitudeRow = 72;  // PLANE_ALTITUDE, identifier 73

// The order matters: a button's index plus one is the type code it stores for an ordinary
// variable. Index 0 stores 1, index 4 stores 5 and index 5 stores 6.
const int kTypeButtons[] = {IDC_TR_ADD_N, IDC_TR_ADD_B, IDC_TR_ADD_E,
                            IDC_TR_ADD_F, IDC_TR_ADD_D, IDC_TR_ADD_C};
// Controls that need an opened file. They are disabled until an Open succeeds, so this set and the
// next must share no identifier, or the comparisons of the two states would lose their meaning.
const std::set<int> kFileControls = {IDC_TR_ADD_N,
                                     IDC_TR_ADD_B,
                                     IDC_TR_ADD_E,
                                     IDC_TR_ADD_F,
                                     IDC_TR_ADD_D,
                                     IDC_TR_ADD_C,
                                     IDC_TR_REMOVE,
                                     IDC_TR_VAR_LIST,
                                     IDC_TR_ACTION_LIST,
                                     IDC_TR_COLLISION,
                                     IDC_TR_COLLISION_PRECHECK,
                                     IDC_TR_SEMISPACE,
                                     IDC_TR_SEMISPACE_PRECHECK,
                                     IDC_TR_ADD_LOAD,
                                     IDC_TR_RESET,
                                     IDC_TR_ACTIVATE,
                                     IDC_TR_DEACTIVATE};
const std::set<int> kAlwaysEnabled = {IDC_TR_OPEN, IDC_TR_SET_PRECISION, IDC_TR_PREV, IDC_TR_NEXT,
                                      IDC_TR_CLOSE};

// Two connected users and the window opened for the selected one.
struct Transition : TwoUsers {
    Transition() : TwoUsers(kWindow - 1) {}
    // This body runs before the members of TwoUsers are destroyed, so the slot still exists while
    // an upload thread finishes with it.
    ~Transition() {
        // An upload thread still sending holds the slot's cycle.
        TestServer::waitFor([this] { return slot().sendBusy.load() == kOff; });
    }

    // The fake is built on the logic and handle of the dialog last opened by the owner, so it
    // drives the real window code. The owner keeps the logic, and the fake must not outlive it.
    std::unique_ptr<FakeDialog> open() {
        openTransition(owner, state);
        return std::make_unique<FakeDialog>(*owner.back().logic, owner.back().handle);
    }

    // Writes a zone file into the test's folder and opens it in the window.
    std::string openFile(FakeDialog& w, const std::string& bytes, const char* name = "a.zones") {
        const std::string path = dir.file(name);
        // Mode "wb" empties an earlier file of the same name and writes the bytes unchanged. Tests
        // use this to replace the file behind a path that the window already knows.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // The choice has to be in place before the click, because the command runs the file dialog
        // and reads the file before it returns.
        w.fileChoice = path;
        w.command(IDC_TR_OPEN);
        return path;
    }
};

// Transition is kept apart from the gtest base so that table tests can also build a fresh one for
// each case, with its own slot, sockets and folder.
class TransitionDialogTest : public ::testing::Test, public Transition {};

// Does what a user does: selects a catalogue row, then clicks a type button. The default button
// stores type 1 for an ordinary variable.
void add(FakeDialog& w, int row, int button = IDC_TR_ADD_N) {
    w.selection[IDC_TR_VAR_LIST] = row;
    w.command(button);
}

std::set<int> enabledOf(const FakeDialog& w) {
    std::set<int> on;
    // Asks about the identifiers in the two sets and no others, so a new control has to join one
    // of them before these tests notice its state.
    for (const std::set<int>* group : {&kFileControls, &kAlwaysEnabled})
        for (int id : *group)
            if (w.isEnabled(id)) on.insert(id);
    return on;
}

TEST_F(TransitionDialogTest, OpensInTheNoFileStateWithTheSlotsMirror) {
    // Set before the window opens, since its first texts are taken from the slot.
    slot().transitionsHeld = 5;
    slot().transitionActive = kOn;
    auto w = open();
    EXPECT_EQ(slot().windows[kTransitionEntry], w->handle());
    // The number is right-aligned: 5 follows three spaces, 12 would follow two.
    EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans:   5");
    EXPECT_EQ(w->texts[IDC_TR_STATE], "Transition: Active");
    EXPECT_EQ(enabledOf(*w), kAlwaysEnabled);
    EXPECT_EQ(w->listCount(IDC_TR_VAR_LIST), VariableCatalogue::kRows);
    EXPECT_EQ(w->listCount(IDC_TR_ACTION_LIST), 0);
    // At most one window.
    openTransition(owner, state);
    // The second call created no dialog; the first is still the one on record.
    EXPECT_EQ(owner.opened.size(), 1u);
}

TEST_F(TransitionDialogTest, OpenReadsTheCountAndKeepsThePathForTheNextOpen) {
    auto w = open();
    const std::string path = openFile(*w, zoneFile(3));
    EXPECT_EQ(w->fileDialogPaths, std::vector<std::string>{""});
    EXPECT_EQ(w->texts[IDC_TR_PATH], path);
    EXPECT_EQ(w->texts[IDC_TR_ZONE], "  1");
    EXPECT_EQ(state.transitionWindow.fileZoneCount, 3);
    std::set<int> all = kFileControls;
    all.insert(kAlwaysEnabled.begin(), kAlwaysEnabled.end());
    EXPECT_EQ(enabledOf(*w), all);
    // Cancel: the dialog opened on the previous choice, which is read again.
    w->fileChoiceCancelled = true;
    // Leaves page 1, so that the "  1" expected after the cancelled Open proves that the file was
    // read again and the page was reset.
    w->command(IDC_TR_NEXT);
    w->command(IDC_TR_OPEN);
    EXPECT_EQ(w->fileDialogPaths.back(), path);
    EXPECT_EQ(w->texts[IDC_TR_ZONE], "  1");
    EXPECT_TRUE(w->boxes.empty());
    // Opening a file is local to the server: the client hears of it at Add load.
    EXPECT_EQ(received(), "");
}

TEST_F(TransitionDialogTest, RefusedFilesKeepThePreviousStateAndSendNothing) {
    // The expected messages also fix the order of the checks. The zone count is tested before the
    // zones are walked, so a bare count of 2147483647 is refused as too many, while a bare 128
    // passes that test and fails as cut short at zone 1.
    const struct {
        std::string bytes;
        // Zones the client already holds, which count towards the limit of 128: 2 held and 127 in
        // the file make 129. With 1 held and 2147483647 announced, a plain 32-bit signed sum would
        // overflow, so that refusal must not depend on one.
        int held;
        const char* message;
    } cases[] = {
        {"", 0, "The transition zone file is too short: it holds no zone count"},
        {std::string("\x02\x00\x00", 3), 0,
         "The transition zone file is too short: it holds no zone count"},
        {i32(-1), 0, "The transition zone file announces a negative number of zones"},
        {zoneFile(129), 0, "Too many transition zones: a user can hold at most 128"},
        {zoneFile(127), 2, "Too many transition zones: a user can hold at most 128"},
        {i32(0x7FFFFFFF), 1, "Too many transition zones: a user can hold at most 128"},
        // The zones themselves, walked by their vertex counts.
        {i32(1) + wire::zone().substr(0, 30), 0,
         "The transition zone file is cut short: zone 1 of its 1 is not whole"},
        {i32(1) + wire::zone().substr(0, 10), 0,
         "The transition zone file is cut short: zone 1 of its 1 is not whole"},
        {i32(2) + wire::zone(), 0,
         "The transition zone file is cut short: zone 2 of its 2 is not whole"},
        {i32(128), 0, "The transition zone file is cut short: zone 1 of its 128 is not whole"},
        {i32(1) + i32(0x7FFFFFFF) + std::string(16 + 64, '\0'), 0,
         "Zone 1 of the transition zone file has 2147483647 vertices: a zone has 3 to 64"},
        {i32(2) + wire::zone(64) + wire::zone(65), 0,
         "Zone 2 of the transition zone file has 65 vertices: a zone has 3 to 64"},
        {i32(1) + wire::zone(2), 0,
         "Zone 1 of the transition zone file has 2 vertices: a zone has 3 to 64"},
        {i32(1) + wire::zone(-5), 0,
         "Zone 1 of the transition zone file has -5 vertices: a zone has 3 to 64"},
        // Bytes after the last zone would reach the client as the first action list.
        {zoneFile(1) + "x", 0, "The transition zone file holds more bytes than its 1 zones"},
        {zoneFile(0) + wire::zone(), 0,
         "The transition zone file holds more bytes than its 0 zones"},
        // One byte more than 128 zones of 64 vertices: refused unread.
        {zoneFile(128, 64) + "x", 0,
         "The transition zone file is too large: 128 zones take at most 133636 bytes"},
    };
    for (const auto& c : cases) {
        Transition t;
        // At most 2 here, so the good file of one zone still fits and the refusal comes from the
        // second file.
        t.slot().transitionsHeld = c.held;
        auto w = t.open();
        const std::string good = t.openFile(*w, zoneFile(1));
        // Gives the refused Open something to lose: this entry goes into the list at index held,
        // which must survive along with the path and the zone count.
        add(*w, kAltitudeRow);
        t.openFile(*w, c.bytes, "refused.zones");
        // ASSERT rather than EXPECT, because the next lines index the first box.
        ASSERT_EQ(w->boxes.size(), 1u) << c.message;
        EXPECT_EQ(w->boxes[0].text, c.message);
        EXPECT_EQ(w->boxes[0].caption, "Error");
        EXPECT_EQ(w->texts[IDC_TR_PATH], good);
        EXPECT_EQ(t.state.transitionWindow.path, good);
        EXPECT_EQ(t.state.transitionWindow.fileZoneCount, 1);
        EXPECT_EQ(w->listCount(IDC_TR_ACTION_LIST), 1);
        EXPECT_EQ(t.slot().zoneActions[c.held].actionCount, 1);
        // Add load still uploads the file that was kept.
        w->command(IDC_TR_ADD_LOAD);
        // The length is the 4-byte tag, the file, and one action list of 1028 bytes. The first
        // eight bytes are enough to tell the files apart: the tag, then a zone count of 1 from the
        // file that was kept.
        EXPECT_EQ(t.received(4 + zoneFile(1).size() + 1028).substr(0, 8), "loat" + i32(1));
    }
    Transition t;
    auto w = t.open();
    // The path is named but no file is written there, and no earlier Open succeeded, so the window
    // has to stay in its no-file state.
    w->fileChoice = t.dir.file("missing.zones");
    w->command(IDC_TR_OPEN);
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(w->boxes[0].text, "Cannot open the transition zone file");
    EXPECT_EQ(enabledOf(*w), kAlwaysEnabled);
    EXPECT_EQ(t.state.transitionWindow.path, std::string());
}

TEST_F(TransitionDialogTest, PagingStopsAtTheFilesZonesAndEachZoneKeepsItsList) {
    // With 2 zones held, page p edits the list at index 2 + p - 1: page 1 is index 2 and page 2 is
    // index 3.
    slot().transitionsHeld = 2;
    auto w = open();
    openFile(*w, zoneFile(3));
    w->command(IDC_TR_PREV);  // at zone 1
    EXPECT_EQ(w->texts[IDC_TR_ZONE], "  1");
    add(*w, 0);
    EXPECT_EQ(slot().zoneActions[2].actionCount, 1);  // the first page is the first new zone
    w->command(IDC_TR_NEXT);
    EXPECT_EQ(w->texts[IDC_TR_ZONE], "  2");
    EXPECT_EQ(w->listCount(IDC_TR_ACTION_LIST), 0);
    add(*w, kAltitudeRow);
    // System Time is a special row: it is stored as identifier -1 with type -1, and the button
    // pressed has no influence.
    add(*w, VariableCatalogue::kSystemTimeRow, IDC_TR_ADD_F);
    add(*w, 22, IDC_TR_ADD_D);
    w->command(IDC_TR_NEXT);
    // Page 3 was reached by the click before, so this one must change nothing; otherwise the
    // single step back below would not land on page 2.
    w->command(IDC_TR_NEXT);
    EXPECT_EQ(w->texts[IDC_TR_ZONE], "  3");
    w->command(IDC_TR_PREV);
    EXPECT_EQ(w->lists[IDC_TR_ACTION_LIST],
              (std::vector<std::string>{"PLANE_ALTITUDE", "System Time", "COM_FREQUENCY"}));
    // A reference into the slot, so the checks after the removal see the changed list without
    // fetching it again.
    const ZoneActionList& z = slot().zoneActions[3];
    EXPECT_EQ(z.actionCount, 3);
    EXPECT_EQ(z.actionIds[1], -1);
    EXPECT_EQ(z.actionTypes[1], -1);  // the special code, whatever the button
    EXPECT_EQ(z.actionIds[2], 23);
    EXPECT_EQ(z.actionTypes[2], 5);
    // "<-----" moves the later entries down and empties the last used one.
    w->selection[IDC_TR_ACTION_LIST] = 0;
    w->command(IDC_TR_REMOVE);
    EXPECT_EQ(w->lists[IDC_TR_ACTION_LIST],
              (std::vector<std::string>{"System Time", "COM_FREQUENCY"}));
    EXPECT_EQ(z.actionCount, 2);
    EXPECT_EQ(z.actionIds[0], -1);
    EXPECT_EQ(z.actionIds[1], 23);
    // The freed entry has to be zeroed as well as left out of the count, because an upload sends
    // the whole fixed-size list, unused entries included.
    EXPECT_EQ(z.actionIds[2], 0);
    EXPECT_EQ(z.actionTypes[2], 0);
    // With no entry selected, Remove leaves the list alone.
    w->selection[IDC_TR_ACTION_LIST] = -1;
    w->command(IDC_TR_REMOVE);
    EXPECT_EQ(z.actionCount, 2);
}

TEST_F(TransitionDialogTest, TypeButtonsFollowTheCatalogueRules) {
    auto w = open();
    openFile(*w, zoneFile(2));
    // Neither the separator row nor a missing selection adds an entry, so the count is still 0
    // when the filling starts.
    add(*w, VariableCatalogue::kSeparatorRow);
    w->selection[IDC_TR_VAR_LIST] = -1;
    w->command(IDC_TR_ADD_C);
    EXPECT_EQ(slot().zoneActions[0].actionCount, 0);
    // Fills the list to exactly 128 entries while cycling through the six buttons. Entry 5 comes
    // from index 5 of the table and is checked below for type 6.
    for (int k = 0; k < 128; ++k) add(*w, k, kTypeButtons[k % 6]);
    EXPECT_TRUE(w->boxes.empty());
    // The 129th entry is refused with a message, and the 128 before it stay.
    add(*w, 200);
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(w->boxes[0].text, "Max parameter registration is 128");
    EXPECT_EQ(w->boxes[0].caption, "Info");
    EXPECT_EQ(w->boxes[0].icon, MessageIcon::Information);
    EXPECT_EQ(slot().zoneActions[0].actionTypes[5], 6);
    // Another zone takes more, whatever the recorder's list holds.
    slot().recordVarCount = 128;
    w->command(IDC_TR_NEXT);
    // This row opens a second dialog for its options. The entry is stored at once as identifier -2
    // and type -1, without waiting for that dialog to be answered.
    add(*w, VariableCatalogue::kOrientedPositionRow);
    ASSERT_EQ(w->opened.size(), 1u);
    EXPECT_EQ(w->opened[0].resourceId, IDD_SPECIAL_VAR);
    add(*w, kAltitudeRow);  // held while the options are open
    EXPECT_EQ(slot().zoneActions[1].actionCount, 1);
    EXPECT_EQ(slot().zoneActions[1].actionIds[0], -2);
    EXPECT_EQ(slot().zoneActions[1].actionTypes[0], -1);
}

TEST_F(TransitionDialogTest, SetVarPrecWorksOnTheZoneShown) {
    // With 1 zone held, page 2 stands for index 1 + 2 - 1 = 2, so the format has to land in
    // zoneFormats[2] and leave index 1 untouched.
    slot().transitionsHeld = 1;
    auto w = open();
    openFile(*w, zoneFile(2));
    w->command(IDC_TR_NEXT);
    add(*w, kAltitudeRow);
    w->command(IDC_TR_SET_PRECISION);
    ASSERT_EQ(w->opened.size(), 1u);
    ASSERT_EQ(w->opened[0].resourceId, IDD_VAR_PRECISION);
    // A second fake drives the dialog that the Transition window opened. Both stay open together,
    // so paging in one can be checked through the other.
    FakeDialog p(*w->opened[0].logic, w->opened[0].handle);
    EXPECT_EQ(p.lists[IDC_VP_POSITIONS], std::vector<std::string>{"PLANE_ALTITUDE"});
    p.selection[IDC_VP_POSITIONS] = 0;
    p.texts[IDC_VP_PRECISION] = "3";
    p.checks[IDC_VP_SCIENTIFIC] = true;
    p.command(IDC_VP_SET);
    const VarFormat& f = slot().zoneFormats[2].formats[0];
    EXPECT_EQ(f.isSet, 1);
    EXPECT_EQ(f.precision, 3);
    // The scientific box is stored inverted: checked gives normalNotation 0.
    EXPECT_EQ(f.normalNotation, 0);
    EXPECT_EQ(slot().zoneFormats[1].formats[0].isSet, 0);
    // Selecting shows the stored format of that position of the zone now shown.
    w->command(IDC_TR_PREV);
    p.command(IDC_VP_POSITIONS, kSelectionChanged);
    // Page 1 has no format set at this position, so the default of 6 appears. A stored precision
    // is padded to three characters, hence "  3" below.
    EXPECT_EQ(p.texts[IDC_VP_PRECISION], "6");
    w->command(IDC_TR_NEXT);
    p.command(IDC_VP_POSITIONS, kSelectionChanged);
    EXPECT_EQ(p.texts[IDC_VP_PRECISION], "  3");
    // One "Set var prec" at a time, for either list.
    w->command(IDC_TR_SET_PRECISION);
    EXPECT_EQ(w->opened.size(), 1u);
}

TEST_F(TransitionDialogTest, AddLoadSendsTheFileAndTheActionListsOfItsZones) {
    for (int held : {0, 3}) {
        Transition t;
        t.slot().transitionsHeld = held;
        auto w = t.open();
        const std::string file = zoneFile(2);
        t.openFile(*w, file);
        add(*w, kAltitudeRow);
        w->command(IDC_TR_ADD_LOAD);
        EXPECT_TRUE(w->boxes.empty());
        EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans: Uploading");
        std::string zone0 =
            i32(1) + i32(73) + std::string(127 * 4, '\0') + i32(1) + std::string(127 * 4, '\0');
        EXPECT_EQ(t.received(4 + file.size() + 2056),
                  "loat" + file + zone0 + std::string(1028, '\0'))
            << held;
        EXPECT_EQ(t.slot().zoneFormats[held].zoneSampleSize, 8);
        EXPECT_EQ(t.slot().zoneFormats[held + 1].zoneSampleSize, 0);
        // The zones' geometry, kept by zone number for the Radar.
        ASSERT_EQ(t.slot().zoneShapes.size(), static_cast<std::size_t>(held + 2));
        EXPECT_EQ(t.slot().zoneShapes[held + 1].vertices.size(), 3u);
        EXPECT_EQ(zoneShapes(file)[0].floorFt, t.slot().zoneShapes[held].floorFt);
        EXPECT_TRUE(TestServer::waitFor([&] { return t.slot().sendBusy == kOff; }));
    }
}

// The scenario beside the zone file is read at Open and again at Add load: one that does not read
// refuses the file; one that reads goes with the upload, its zones numbered from those held.
TEST_F(TransitionDialogTest, TheScenarioBesideTheFileIsReadAtOpenAndGoesWithTheUpload) {
    auto w = open();
    const std::string scenario = dir.file("a.scenario");
    auto writeScenario = [&](const char* text) {
        std::FILE* f = std::fopen(scenario.c_str(), "wb");
        std::fputs(text, f);
        std::fclose(f);
    };
    writeScenario("zone 1: fail engine 1\nzone 2 face 9: fail engine 1\n");
    openFile(*w, zoneFile(2));
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(w->boxes[0].text, "a.scenario line 2: zone 2 has faces 0 to 4");
    EXPECT_EQ(w->texts[IDC_TR_PATH], "");

    writeScenario("zone 2 face 1: fail engine 1\n");
    slot().transitionsHeld = 1;
    openFile(*w, zoneFile(2));
    EXPECT_EQ(w->boxes.size(), 1u);
    w->command(IDC_TR_ADD_LOAD);
    EXPECT_EQ(w->boxes.size(), 1u);
    ASSERT_EQ(slot().scenario.actions.size(), 1u);
    EXPECT_EQ(slot().scenario.actions[0].zone, 2);  // the file's second, after the one held

    // Changed since Open so that it no longer reads: Add load sends nothing.
    TestServer::waitFor([&] { return slot().sendBusy == kOff; });
    slot().zonesUploaded = 0;
    received();
    writeScenario("zone 3: fail engine 1\n");
    w->command(IDC_TR_ADD_LOAD);
    ASSERT_EQ(w->boxes.size(), 2u);
    EXPECT_EQ(w->boxes[1].text, "a.scenario line 1: zone 3 is not one of the zone file's 2 zones");
    EXPECT_EQ(received(), "");
}

TEST_F(TransitionDialogTest, AddLoadRefusesAFileThatNoLongerFits) {
    auto w = open();
    const std::string path = openFile(*w, zoneFile(2));
    // The client took more zones since Open.
    slot().transitionsHeld = 127;
    w->command(IDC_TR_ADD_LOAD);
    // Back to 0, so that the second refusal can come from the changed file alone.
    slot().transitionsHeld = 0;
    // The file was changed under the window.
    openFile(*w, zoneFile(3), "a.zones");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // Written without an Open: the window still expects 3 zones, and the file now announces 4.
    std::fwrite(zoneFile(4).data(), 1, zoneFile(4).size(), f);
    std::fclose(f);
    w->command(IDC_TR_ADD_LOAD);
    ASSERT_EQ(w->boxes.size(), 2u);
    EXPECT_EQ(w->boxes[0].text, "Too many transition zones: a user can hold at most 128");
    EXPECT_EQ(w->boxes[1].text,
              "The transition zone file has changed since it was opened: open it again");
    // A refused upload must not leave the text at "Uploading", since no answer from the client
    // would ever replace it.
    EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans:   0");
    EXPECT_EQ(received(), "");
}

TEST_F(TransitionDialogTest, ActivateSendsTheCheckModeOfTheButtonChecked) {
    // Button 0 stands for no button checked, which sends the same mode 0 as the plain semispace
    // choice.
    const struct {
        int button;
        std::int32_t mode;
    } cases[] = {{0, 0},
                 {IDC_TR_SEMISPACE, 0},
                 {IDC_TR_SEMISPACE_PRECHECK, 1},
                 {IDC_TR_COLLISION, 2},
                 {IDC_TR_COLLISION_PRECHECK, 3}};
    auto w = open();
    openFile(*w, zoneFile(1));
    for (const auto& c : cases) {
        // Each Activate opens the log and fails if it is already open, so the log has to be closed
        // between rounds.
        slot().transitionLogFile.close();  // the client's off-notice
        if (c.button != 0) w->checks[c.button] = true;
        w->command(IDC_TR_ACTIVATE);
        EXPECT_EQ(received(8), "actt" + i32(c.mode)) << c.button;
        EXPECT_EQ(w->texts[IDC_TR_STATE], "Transition: Activating");
        // The fake leaves earlier checks in place, so this one is cleared by hand; otherwise two
        // modes would be checked in the next round.
        if (c.button != 0) w->checks[c.button] = false;
    }
    EXPECT_TRUE(w->boxes.empty());
    EXPECT_TRUE(slot().transitionLogFile.isOpen());
    EXPECT_EQ(dir.read("transition.dat"), "");
}

TEST_F(TransitionDialogTest, SecondActivateWithoutTheOffNoticeCannotCreateTheLog) {
    auto w = open();
    openFile(*w, zoneFile(1));
    w->checks[IDC_TR_COLLISION_PRECHECK] = true;
    w->command(IDC_TR_ACTIVATE);
    // The mode travels as four bytes, lowest first: 3 is 03 00 00 00.
    EXPECT_EQ(received(8), "actt" + std::string("\x03\x00\x00\x00", 4));
    // Set by hand while the slot itself is not marked active. If the failed Activate changed or
    // rebuilt the text, "Active" would not survive.
    w->texts[IDC_TR_STATE] = "Transition: Active";
    w->command(IDC_TR_ACTIVATE);
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(w->boxes[0].text, "Error during creation of transition zone file");
    EXPECT_EQ(w->boxes[0].caption, "Error");
    EXPECT_EQ(w->boxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(w->texts[IDC_TR_STATE], "Transition: Active");
    // The log is opened before the command is sent, so a failure there leaves the client unaware
    // of it.
    EXPECT_EQ(received(), "");
}

TEST_F(TransitionDialogTest, CommandsOnABusySlotSendNothing) {
    auto w = open();
    openFile(*w, zoneFile(1));
    // Stands for another sending cycle in progress. Each of the four commands must notice it, show
    // one warning, and leave the texts and the wire alone.
    slot().sendBusy = kOn;
    for (int id : {IDC_TR_ADD_LOAD, IDC_TR_ACTIVATE, IDC_TR_RESET, IDC_TR_DEACTIVATE})
        w->command(id);
    ASSERT_EQ(w->boxes.size(), 4u);
    for (const auto& box : w->boxes) {
        EXPECT_EQ(box.text, "Sending cycle is actually busy wait a moment and retry");
        EXPECT_EQ(box.icon, MessageIcon::Warning);
    }
    EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans:   0");
    EXPECT_EQ(w->texts[IDC_TR_STATE], "Transition: Deactive");
    // The log that Activate opened waits for no records: a retry can open it again.
    EXPECT_FALSE(slot().transitionLogFile.isOpen());
    slot().sendBusy = kOff;
    w->command(IDC_TR_ACTIVATE);
    EXPECT_EQ(received(8), "actt" + i32(0));
    // Checked without waiting: Activate sends from within the command and has released the slot by
    // the time it returns.
    EXPECT_EQ(slot().sendBusy, kOff);
}

TEST_F(TransitionDialogTest, ShortSendsReleaseTheSlot) {
    auto w = open();
    openFile(*w, zoneFile(1));
    ::close(pair[1]);
    // The number of a closed descriptor can be given to another file, so the pair must not keep
    // it.
    pair[1] = -1;
    for (int id :
         {IDC_TR_ACTIVATE, IDC_TR_RESET, IDC_TR_DEACTIVATE, IDC_TR_ADD_LOAD, IDC_TR_ACTIVATE})
        w->command(id);
    ASSERT_EQ(w->boxes.size(), 5u);
    // Activate is in the list twice for a reason: had the first failure left the log open, the
    // last box would report a failed log creation instead of a failed transfer.
    for (const auto& box : w->boxes) EXPECT_EQ(box.text, "Error during data transfer");
    EXPECT_EQ(slot().sendBusy, kOff);
    EXPECT_EQ(w->texts[IDC_TR_STATE], "Transition: Deactive");
}

TEST_F(TransitionDialogTest, ADisconnectedUserIsSentNothing) {
    auto w = open();
    openFile(*w, zoneFile(1));
    // The socket pair stays open, so bytes sent in spite of the state would show up in received().
    slot().connState = kDisconnected;
    w->command(IDC_TR_RESET);
    w->command(IDC_TR_ADD_LOAD);
    ASSERT_EQ(w->boxes.size(), 2u);
    EXPECT_EQ(w->boxes[1].text, "Error during data transfer");
    EXPECT_EQ(received(), "");
}

TEST_F(TransitionDialogTest, ResetDeactivateAndTheNoticesTexts) {
    auto w = open();
    openFile(*w, zoneFile(1));
    w->command(IDC_TR_RESET);
    EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans: Resetting");
    w->command(IDC_TR_DEACTIVATE);
    EXPECT_EQ(w->texts[IDC_TR_STATE], "Transition: Deactivating");
    // Both commands are a bare four-byte tag, without the number that follows "actt".
    EXPECT_EQ(received(8), "restdeat");
    // The intake has applied each notice to the slot before the window hears of it.
    slot().transitionsHeld = 12;
    EXPECT_TRUE(w->slotNotify(4, 12));
    EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans:  12");
    slot().transitionActive = kOn;
    EXPECT_TRUE(w->slotNotify(2, 0));
    EXPECT_EQ(w->texts[IDC_TR_STATE], "Transition: Active");
    slot().transitionActive = kOff;
    EXPECT_TRUE(w->slotNotify(1, 0));
    EXPECT_EQ(w->texts[IDC_TR_STATE], "Transition: Deactive");
    slot().transitionsHeld = 0;
    EXPECT_TRUE(w->slotNotify(3, 0));
    EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans:   0");
    // A code the window does not know is reported as unhandled and changes no text.
    EXPECT_FALSE(w->slotNotify(5, 0));
    EXPECT_TRUE(w->boxes.empty());
}

TEST_F(TransitionDialogTest, CloseEmptiesTheZonesNotHeldAndReopensWithoutAFile) {
    slot().transitionsHeld = 1;
    // Index 0 is a zone the client already holds, filled directly as if by an earlier upload; the
    // file's first zone is therefore index 1.
    slot().zoneActions[0].add(73, 1);
    auto w = open();
    openFile(*w, zoneFile(2));
    add(*w, kAltitudeRow);
    w->command(kCancelCommandId);  // the close box and Escape
    EXPECT_FALSE(w->closed);
    w->command(IDC_TR_CLOSE);
    EXPECT_TRUE(w->closed);
    // Close clears the handle in the slot's window table and in the dialogs' record alike. A stale
    // one would name a window that is gone.
    EXPECT_EQ(slot().windows[kTransitionEntry], 0u);
    EXPECT_EQ(state.dialogs.transition, 0u);
    EXPECT_EQ(slot().zoneActions[0].actionCount, 1);  // held: its reports are still decoded
    EXPECT_EQ(slot().zoneActions[1].actionCount, 0);
    auto again = open();
    EXPECT_EQ(again->listCount(IDC_TR_ACTION_LIST), 0);
    EXPECT_EQ(enabledOf(*again), kAlwaysEnabled);
    EXPECT_EQ(again->texts[IDC_TR_TOT_TRANS], "Tot trans:   1");
}

TEST_F(TransitionDialogTest, AHalfGigabyteFileIsRefusedUnreadAtOpenAndAtAddLoad) {
    // A sparse file: count 1, then zeros up to 512 MiB.
    const auto makeHuge = [](const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(i32(1).data(), 1, 4, f);
        std::fclose(f);
        // truncate extends the file with zeros to 536870912 bytes. An ASSERT needs a function that
        // returns void, which this lambda is, and a failure leaves the lambda but not the test.
        ASSERT_EQ(::truncate(path.c_str(), 512L << 20), 0);
    };
    // The limit is the 4-byte count plus 128 zones of 64 vertices at 1044 bytes each: 4 + 133632 =
    // 133636.
    const std::string tooLarge =
        "The transition zone file is too large: 128 zones take at most 133636 bytes";
    auto w = open();
    makeHuge(dir.file("huge.zones"));
    w->fileChoice = dir.file("huge.zones");
    w->command(IDC_TR_OPEN);
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(w->boxes[0].text, tooLarge);
    EXPECT_EQ(enabledOf(*w), kAlwaysEnabled);
    // Grown so after Open: Add load refuses it the same way and sends nothing.
    const std::string path = openFile(*w, zoneFile(1));
    // Replaces the file under the path the window has kept, without a new Open, so Add load is the
    // first to see the new size.
    makeHuge(path);
    w->command(IDC_TR_ADD_LOAD);
    ASSERT_EQ(w->boxes.size(), 2u);
    EXPECT_EQ(w->boxes[1].text, tooLarge);
    EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans:   0");
    EXPECT_EQ(received(), "");
    // The largest file there can be is taken.
    openFile(*w, zoneFile(128, 64));
    EXPECT_EQ(w->boxes.size(), 2u);
    // The limits are inclusive: 133636 bytes and, with none held, exactly 128 zones are accepted.
    EXPECT_EQ(state.transitionWindow.fileZoneCount, 128);
}

TEST_F(TransitionDialogTest, AFailedUploadShowsTheCountAgainAndEndsTheWait) {
    // A small send buffer that the file and its lists overflow: the upload thread's send waits
    // until the client goes.
    const int small = 4096;
    // The upload is 4 bytes of tag, 10444 of file and 10 lists of 1028, in all 20728 bytes. That
    // is far beyond the buffer, so the thread is still sending when the other end closes.
    ASSERT_EQ(::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    slot().transitionsHeld = 1;
    auto w = open();
    openFile(*w, zoneFile(10, 64));
    add(*w, kAltitudeRow);
    w->command(IDC_TR_ADD_LOAD);
    EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans: Uploading");
    // Counts the zones whose upload the client has not yet answered. While it is set, Close must
    // keep their lists, so a failed upload has to bring it back to 0.
    EXPECT_EQ(slot().zonesUploaded, 10);
    EXPECT_EQ(received(4).substr(0, 4), "loat");
    ::close(pair[1]);
    pair[1] = -1;
    // This failure happens on the upload thread after the command has returned, so its box appears
    // in the shared GUI fake and not in the window's own list.
    ASSERT_TRUE(TestServer::waitFor([&] { return gui.boxes().size() == 1; }));
    EXPECT_EQ(gui.boxes()[0].text, "Error during data trasmission");
    EXPECT_EQ(slot().zonesUploaded, 0);
    // The window hears of it before the message shows.
    const auto privates = gui.privates();
    ASSERT_EQ(privates.size(), 1u);
    EXPECT_EQ(privates[0], std::make_tuple(w->handle(), WM_SLOT_NOTIFY,
                                           std::uintptr_t{kUploadFailed}, std::intptr_t{kSlot}));
    // The second argument names the slot whose upload failed. A notice for a different slot counts
    // as handled but must leave this window's text alone.
    EXPECT_TRUE(w->slotNotify(kUploadFailed, 0));  // another slot's upload
    EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans: Uploading");
    EXPECT_TRUE(w->slotNotify(kUploadFailed, kSlot));
    EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans:   1");
    // Nothing waits for the client now: Close empties the zones it does not hold.
    w->command(IDC_TR_CLOSE);
    EXPECT_EQ(slot().zoneActions[1].actionCount, 0);
}

// The client's answer to an upload, as the intake applies it and routes it to the window.
void answer(Transition& t, FakeDialog& w, std::uint32_t notice, std::uint32_t count = 0) {
    // The low 16 bits hold 1024 plus the notice and the high 16 bits the count, so a count of 2
    // adds 2 << 16 = 131072. The slot is updated before the window is told, because the window
    // shows what the slot holds.
    applyTransitionAcknowledgement(t.slot(), (1024 + notice) | count << 16);
    w.slotNotify(notice, count);
}

TEST_F(TransitionDialogTest, ThePageShowsTheListOfTheZoneItStandsForWhenTheCountArrives) {
    auto w = open();
    openFile(*w, zoneFile(2));
    add(*w, kAltitudeRow);
    w->command(IDC_TR_ADD_LOAD);
    received(4 + zoneFile(2).size() + 2056);
    // The held count goes from 0 to 2, which moves page 1 from index 0 to index 0 + 2 = 2 without
    // any paging.
    answer(*this, *w, kZonesHeld, 2);
    // The first page is now zone 2, whose list is empty; zone 0 keeps its own.
    EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans:   2");
    EXPECT_EQ(w->texts[IDC_TR_ZONE], "  1");
    EXPECT_EQ(w->listCount(IDC_TR_ACTION_LIST), 0);
    EXPECT_EQ(slot().zoneActions[0].actionCount, 1);
    add(*w, 22, IDC_TR_ADD_D);
    EXPECT_EQ(slot().zoneActions[2].actionCount, 1);
    // The client forgets them all: the page is zone 0 again, with its list.
    answer(*this, *w, kZonesForgotten);
    EXPECT_EQ(w->lists[IDC_TR_ACTION_LIST], std::vector<std::string>{"PLANE_ALTITUDE"});
    // An impossible count changes neither the count nor the page.
    answer(*this, *w, kZonesHeld, 65535);
    EXPECT_EQ(w->texts[IDC_TR_TOT_TRANS], "Tot trans:   0");
    EXPECT_EQ(w->lists[IDC_TR_ACTION_LIST], std::vector<std::string>{"PLANE_ALTITUDE"});
    openFile(*w, zoneFile(1), "b.zones");
    // Had the impossible count been kept, this one-zone file would have been refused as too many.
    EXPECT_EQ(w->boxes.size(), 0u);
}

TEST_F(TransitionDialogTest, AnUploadsListsOutliveCloseAndReopenUntilTheCountArrives) {
    auto w = open();
    openFile(*w, zoneFile(2));
    add(*w, kAltitudeRow);
    w->command(IDC_TR_NEXT);
    add(*w, VariableCatalogue::kSystemTimeRow, IDC_TR_ADD_F);
    w->command(IDC_TR_ADD_LOAD);
    received(4 + zoneFile(2).size() + 2056);
    // The client has not answered yet, so both zones are still outside the held count, but their
    // lists must survive this Close because the client may already be using them.
    w->command(IDC_TR_CLOSE);
    auto again = open();
    EXPECT_EQ(slot().zoneActions[0].actionCount, 1);
    EXPECT_EQ(slot().zoneActions[1].actionCount, 1);
    // An Open meanwhile leaves them too, and shows the list of the zone its page stands for.
    openFile(*again, zoneFile(1), "b.zones");
    EXPECT_EQ(again->lists[IDC_TR_ACTION_LIST], std::vector<std::string>{"PLANE_ALTITUDE"});
    again->command(IDC_TR_CLOSE);
    EXPECT_EQ(slot().zoneActions[1].actionCount, 1);
    // The count arrives while no window is open: their reports are decoded with their lists.
    applyTransitionAcknowledgement(slot(), (1024 + kZonesHeld) | 2u << 16);
    EXPECT_EQ(slot().transitionsHeld, 2);
    EXPECT_EQ(slot().zoneActions[0].actionIds[0], 73);
    EXPECT_EQ(slot().zoneActions[1].actionIds[0], -1);
    // Zone 1 holds System Time alone, which takes 16 bytes in a sample, against 8 for a single
    // type 1 entry.
    EXPECT_EQ(slot().zoneFormats[1].zoneSampleSize, 16);
    auto third = open();
    third->command(IDC_TR_CLOSE);
    // Index 1 now lies below the held count of 2, so this Close keeps the list because the zone is
    // held and no longer because an upload is pending.
    EXPECT_EQ(slot().zoneActions[1].actionCount, 1);
}

TEST_F(TransitionDialogTest, WindowOfAUserWhoHasGoneClosesAtOnce) {
    // No user is selected, so there is no slot to show. The dialog is still created, then closes
    // itself while it is being set up.
    state.slots.selectedSlot = -1;
    openTransition(owner, state);
    FakeDialog gone(*owner.back().logic, owner.back().handle);
    EXPECT_TRUE(gone.closed);
    // The record has to be cleared on this path too, or a window that never showed would count as
    // the one allowed.
    EXPECT_EQ(state.dialogs.transition, 0u);
}

}  // namespace
