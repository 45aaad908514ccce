// The Flight recorder window through the fake dialog port: its states, the list and condition
// buttons, Register's steps and refusals, the request on the wire, Stop register, the end of a
// recording and reopening.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "base/little_endian.h"
#include "fake_dialog.h"
#include "fake_gui.h"
#include "recorder/flight_recorder_dialog.h"
#include "recorder/variable_catalogue.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"
#include "two_users.h"

namespace {

// Handle expected for the first window a test opens. The fixture is built with the value just
// before it, so the fake owner's first opening yields 0x3000 and the tests can compare stored
// handles with this constant.
constexpr WindowHandle kWindow = 0x3000;
constexpr int kAltitudeRow = 72;  // PLANE_ALTITUDE, identifier 73

// Two connected users and the window opened for the selected one.
struct Recorder : TwoUsers {
    Recorder() : TwoUsers(kWindow - 1) {}

    // Returns a reference into the selected user's slot, not a copy. Tests use it both to plant
    // values before a step and to see what the dialog wrote, so a check after a button press reads
    // the live block.
    RecordingRequest& request() { return slot().recordingRequest; }

    // Opens the window as the User Manager does and runs it in a fake dialog.
    std::unique_ptr<FakeDialog> open() {
        // Call this while no Flight recorder is open. A second opening adds no entry to the owner,
        // so back() would hand the earlier window's logic to another fake dialog.
        openFlightRecorder(owner, state);
        return std::make_unique<FakeDialog>(*owner.back().logic, owner.back().handle);
    }
};

// Recorder is kept apart from the gtest base so that the table-driven tests can build a fresh one
// for each case inside a loop, while the other tests get the same helpers by inheritance.
class FlightRecorderTest : public ::testing::Test, public Recorder {};

// Selects a catalogue row and presses a type button.
void add(FakeDialog& w, int row, int button) {
    // The selection stays set after the press. A test that needs "nothing selected" has to erase
    // the entry itself.
    w.selection[IDC_FR_VAR_LIST] = row;
    w.command(button);
}

const int kLists[] = {IDC_FR_VAR_LIST, IDC_FR_REGISTER_LIST};
const int kAddButtons[] = {IDC_FR_ADD_N, IDC_FR_ADD_B, IDC_FR_ADD_E,
                           IDC_FR_ADD_F, IDC_FR_ADD_D, IDC_FR_ADD_C};
const int kCompareButtons[] = {IDC_FR_COND1_GREATER, IDC_FR_COND1_LESS, IDC_FR_COND1_EQUAL,
                               IDC_FR_COND2_GREATER, IDC_FR_COND2_LESS, IDC_FR_COND2_EQUAL};
const int kValueEdits[] = {IDC_FR_COND1_VALUE, IDC_FR_COND2_VALUE};

// Every control the states enable or disable.
std::set<int> allControls() {
    // This is the universe that expectState walks. A control that is missing here is not checked
    // for being enabled or disabled, even if a test names it in its expected set, so a new control
    // governed by the states must be added here too.
    std::set<int> all(std::begin(kLists), std::end(kLists));
    all.insert(std::begin(kAddButtons), std::end(kAddButtons));
    all.insert(std::begin(kCompareButtons), std::end(kCompareButtons));
    all.insert(std::begin(kValueEdits), std::end(kValueEdits));
    for (int id :
         {IDC_FR_REMOVE, IDC_FR_SET_PRECISION, IDC_FR_DELAY, IDC_FR_MEASURE, IDC_FR_FIX_NUMBER,
          IDC_FR_CONDITION, IDC_FR_NOT, IDC_FR_AND, IDC_FR_OR, IDC_FR_ACTIVATE1, IDC_FR_ACTIVATE2,
          IDC_FR_COND1_VAR, IDC_FR_COND2_VAR, IDC_FR_COND1_NAME, IDC_FR_COND2_NAME, IDC_FR_REGISTER,
          IDC_FR_STOP, IDC_FR_CLOSE})
        all.insert(id);
    return all;
}

// Ready state with a fixed number of samples. The condition controls are left out, so expectState
// requires them to be disabled. Stop register is enabled although nothing is being recorded.
std::set<int> readyFixNumberEnabled() {
    std::set<int> on(std::begin(kLists), std::end(kLists));
    on.insert(std::begin(kAddButtons), std::end(kAddButtons));
    for (int id : {IDC_FR_REMOVE, IDC_FR_SET_PRECISION, IDC_FR_DELAY, IDC_FR_MEASURE,
                   IDC_FR_FIX_NUMBER, IDC_FR_CONDITION, IDC_FR_REGISTER, IDC_FR_STOP, IDC_FR_CLOSE})
        on.insert(id);
    return on;
}

// Built from the fix-number set, so a change there carries over to both Condition states. The
// measure count leaves the set because this mode does not use it. AND and OR come in only when
// "Not" is clear.
std::set<int> readyConditionEnabled(bool notChecked) {
    std::set<int> on = readyFixNumberEnabled();
    on.erase(IDC_FR_MEASURE);
    on.insert(std::begin(kCompareButtons), std::end(kCompareButtons));
    on.insert(std::begin(kValueEdits), std::end(kValueEdits));
    for (int id : {IDC_FR_NOT, IDC_FR_ACTIVATE1, IDC_FR_ACTIVATE2, IDC_FR_COND1_VAR,
                   IDC_FR_COND2_VAR, IDC_FR_COND1_NAME, IDC_FR_COND2_NAME})
        on.insert(id);
    if (!notChecked) on.insert({IDC_FR_AND, IDC_FR_OR});
    return on;
}

// Checks a state in both directions: controls in `enabled` must be enabled, and the rest of
// allControls() must be disabled. Read-only is a separate property, tested on the four edits
// alone, and an edit can be disabled and read-only together. `what` names the state in a failure
// message.
void expectState(const FakeDialog& w, const std::set<int>& enabled, const std::set<int>& readOnly,
                 const char* status, const char* what) {
    // count() gives 0 or 1 for a set. With AND absent from `enabled`, for example, the comparison
    // is 0 == 1, so isEnabled must return false.
    for (int id : allControls())
        EXPECT_EQ(w.isEnabled(id), enabled.count(id) == 1) << what << ": control " << id;
    for (int id : {IDC_FR_DELAY, IDC_FR_MEASURE, IDC_FR_COND1_VALUE, IDC_FR_COND2_VALUE})
        EXPECT_EQ(w.isReadOnly(id), readOnly.count(id) == 1) << what << ": edit " << id;
    EXPECT_EQ(w.getText(IDC_FR_STATUS), status) << what;
}

TEST_F(FlightRecorderTest, OpensReadyWithTheCatalogueAndRegistersItself) {
    // Plants the Condition mode first, so that the later check for mode 0 proves that opening
    // resets it and does not merely find a default.
    request().setMode(1);
    auto w = open();
    EXPECT_EQ(slot().windows[kFlightRecorderEntry], kWindow);
    EXPECT_EQ(state.dialogs.flightRecorder, kWindow);
    // A fatal check, because the row texts read next mean nothing if the catalogue was not loaded
    // in full.
    ASSERT_EQ(w->listCount(IDC_FR_VAR_LIST), VariableCatalogue::kRows);
    EXPECT_EQ(w->listItemText(IDC_FR_VAR_LIST, 0), "TICK18");
    EXPECT_EQ(w->listItemText(IDC_FR_VAR_LIST, 910), "Oriented position");
    EXPECT_TRUE(w->isChecked(IDC_FR_FIX_NUMBER));
    EXPECT_EQ(request().mode(), 0);
    EXPECT_TRUE(w->isChecked(IDC_FR_NOT));  // logicOp 0
    EXPECT_EQ(w->getText(IDC_FR_DELAY), "0");
    EXPECT_EQ(w->getText(IDC_FR_COND1_VALUE), "0.000000");
    // A second opening while it is open does nothing.
    openFlightRecorder(owner, state);
    EXPECT_EQ(owner.opened.size(), 1u);
}

TEST_F(FlightRecorderTest, ThreeStatesEnableExactlyTheirControls) {
    const std::set<int> valuesReadOnly = {IDC_FR_COND1_VALUE, IDC_FR_COND2_VALUE};
    auto w = open();
    expectState(*w, readyFixNumberEnabled(), valuesReadOnly, "READY TO REGISTER", "fix number");
    w->command(IDC_FR_CONDITION);
    EXPECT_EQ(request().mode(), 1);
    // AND and OR are expected to be disabled here because "Not" is checked from the opening on.
    expectState(*w, readyConditionEnabled(true), {IDC_FR_MEASURE}, "READY TO REGISTER",
                "condition, Not checked");
    // The test changes the check mark by hand and then sends the command, since the result depends
    // on the state of the box when the command arrives.
    w->checks[IDC_FR_NOT] = false;  // the operator clears "Not"
    w->command(IDC_FR_NOT);
    expectState(*w, readyConditionEnabled(false), {IDC_FR_MEASURE}, "READY TO REGISTER",
                "condition");
    w->command(IDC_FR_FIX_NUMBER);
    EXPECT_EQ(request().mode(), 0);
    // "Not" is still clear at this point, yet AND and OR must be disabled again: the mode takes
    // precedence over the check mark.
    expectState(*w, readyFixNumberEnabled(), valuesReadOnly, "READY TO REGISTER", "back");
    add(*w, kAltitudeRow, IDC_FR_ADD_N);
    w->texts[IDC_FR_DELAY] = "100";
    w->texts[IDC_FR_MEASURE] = "5";
    w->command(IDC_FR_REGISTER);
    ASSERT_TRUE(w->boxes.empty());
    // Register stays enabled during a recording, so a second press is answered with a refusal
    // message and not by a dead button. All four edits turn read-only as well as disabled.
    expectState(*w, {IDC_FR_REGISTER, IDC_FR_STOP, IDC_FR_CLOSE},
                {IDC_FR_DELAY, IDC_FR_MEASURE, IDC_FR_COND1_VALUE, IDC_FR_COND2_VALUE},
                "REGISTERING THE FLIGHT", "recording");
}

TEST_F(FlightRecorderTest, TypeButtonsAddTheSelectedRow) {
    auto w = open();
    add(*w, kAltitudeRow, IDC_FR_ADD_N);
    add(*w, 22, IDC_FR_ADD_D);                                 // COM_FREQUENCY
    add(*w, VariableCatalogue::kSystemTimeRow, IDC_FR_ADD_F);  // special, whatever the button
    add(*w, kAltitudeRow, IDC_FR_ADD_C);                       // the same variable again
    add(*w, VariableCatalogue::kSeparatorRow, IDC_FR_ADD_B);   // nothing
    // Removes the selection left by the previous add(), so the next press finds no row at all.
    w->selection.erase(IDC_FR_VAR_LIST);
    w->command(IDC_FR_ADD_B);  // nothing selected: nothing
    ASSERT_EQ(slot().recordVarCount, 4);
    // An ordinary row gives its number plus one as identifier: row 72 gives 73 and row 22 gives
    // 23. System Time is stored as -1 with type 255, even though the F button was pressed. N, D
    // and C give types 1, 5 and 6. Of the six presses, the separator and the missing selection add
    // nothing, which leaves four entries.
    const int ids[] = {73, 23, -1, 73}, types[] = {1, 5, 255, 6};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(request().varId(k), ids[k]) << k;
        EXPECT_EQ(request().varType(k), types[k]) << k;
    }
    EXPECT_EQ(w->lists[IDC_FR_REGISTER_LIST],
              (std::vector<std::string>{"PLANE_ALTITUDE", "COM_FREQUENCY", "System Time",
                                        "PLANE_ALTITUDE"}));
    EXPECT_TRUE(w->boxes.empty());
}

TEST_F(FlightRecorderTest, OrientedPositionOpensSpecialVarOptionsWhichHoldsTheTypeButtons) {
    auto w = open();
    add(*w, VariableCatalogue::kOrientedPositionRow, IDC_FR_ADD_N);
    ASSERT_EQ(w->opened.size(), 1u);
    EXPECT_EQ(w->opened[0].resourceId, IDD_SPECIAL_VAR);
    // The entry is already in the request while its options window is still open; confirming the
    // options is not what adds it.
    EXPECT_EQ(request().varId(0), -2);
    EXPECT_EQ(request().varType(0), 255);
    // The entry added by the button carries the catalogue row's spelling. A list rebuilt on
    // reopening shows "Oriented Position" with a capital P, so the two expectations differ on
    // purpose.
    EXPECT_EQ(w->lists[IDC_FR_REGISTER_LIST], std::vector<std::string>{"Oriented position"});
    add(*w, kAltitudeRow, IDC_FR_ADD_N);  // held while the options are open
    // Another press for the oriented position must not open a second options window either, hence
    // the check that one opening is still recorded.
    add(*w, VariableCatalogue::kOrientedPositionRow, IDC_FR_ADD_N);
    EXPECT_EQ(slot().recordVarCount, 1);
    EXPECT_EQ(w->opened.size(), 1u);
    // The options window runs in a fake dialog of its own, using the logic that the recorder
    // window passed when it opened it.
    FakeDialog options(*w->opened[0].logic, w->opened[0].handle);
    options.texts[IDC_SV_LATITUDE] = "45.5";
    options.command(kOkCommandId);
    // After OK the shared handle is back to 0, and the type buttons work again: the next press
    // takes the count from 1 to 2.
    EXPECT_EQ(state.dialogs.specialVarOptions, 0u);
    add(*w, kAltitudeRow, IDC_FR_ADD_N);
    EXPECT_EQ(slot().recordVarCount, 2);
}

TEST_F(FlightRecorderTest, ListHoldsAtMost128Variables) {
    auto w = open();
    // Rows 0 to 127 fill the list exactly, giving identifiers 1 to 128. The 128th entry must still
    // be accepted without a message.
    for (int k = 0; k < 128; ++k) add(*w, k, IDC_FR_ADD_B);
    EXPECT_TRUE(w->boxes.empty());
    add(*w, 200, IDC_FR_ADD_B);
    EXPECT_EQ(slot().recordVarCount, 128);
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(w->boxes[0].text, "Max parameter registration is 128");
    EXPECT_EQ(w->boxes[0].caption, "Info");
    EXPECT_EQ(w->boxes[0].icon, MessageIcon::Information);
    // The last place still holds 128, from row 127. The refused row 200 would have left 201 there
    // if it had overwritten the entry.
    EXPECT_EQ(request().varId(127), 128);
}

TEST_F(FlightRecorderTest, RemoveTakesTheSelectedEntryOut) {
    auto w = open();
    for (int row : {0, 1, 2}) add(*w, row, IDC_FR_ADD_B);
    // add() selects in the catalogue, which is a different list. "Var to register" has no
    // selection yet, so Remove must leave all three entries.
    w->command(IDC_FR_REMOVE);  // nothing selected
    EXPECT_EQ(slot().recordVarCount, 3);
    w->selection[IDC_FR_REGISTER_LIST] = 1;
    w->command(IDC_FR_REMOVE);
    EXPECT_EQ(slot().recordVarCount, 2);
    EXPECT_EQ(w->lists[IDC_FR_REGISTER_LIST], (std::vector<std::string>{"TICK18", "CLOCK_HOUR"}));
    // Removing index 1 from identifiers 1, 2, 3 moves the last one down, giving 1, 3. The place
    // that falls free at index 2 is zeroed in both identifier and type, so no stale entry remains
    // in the block that is sent.
    EXPECT_EQ(request().varId(1), 3);
    EXPECT_EQ(request().varId(2), 0);
    EXPECT_EQ(request().varType(2), 0);
}

TEST_F(FlightRecorderTest, ConditionButtonsSetTheRequestAtOnce) {
    auto w = open();
    add(*w, kAltitudeRow, IDC_FR_ADD_N);
    add(*w, VariableCatalogue::kSystemTimeRow, IDC_FR_ADD_N);
    w->command(IDC_FR_CONDITION);
    w->command(IDC_FR_COND1_VAR);  // nothing selected in "Var to register": nothing
    EXPECT_EQ(request().condVarId(0), 0);
    w->selection[IDC_FR_REGISTER_LIST] = 0;
    w->command(IDC_FR_COND1_VAR);
    w->selection[IDC_FR_REGISTER_LIST] = 1;
    w->command(IDC_FR_COND2_VAR);
    EXPECT_EQ(request().condVarId(0), 73);
    // The condition takes both identifier and type from the chosen entry, so it refers to the
    // variable as it was registered: 73 with type 1 for the N button.
    EXPECT_EQ(request().condVarType(0), 1);
    EXPECT_EQ(request().condVarId(1), -1);
    EXPECT_EQ(request().condVarType(1), -1);  // the special code, sign-extended
    EXPECT_EQ(w->getText(IDC_FR_COND1_NAME), "PLANE_ALTITUDE");
    EXPECT_EQ(w->getText(IDC_FR_COND2_NAME), "System Time");
    // The rows build on one another and must stay in this order. Equal is 1, greater 2, less 3,
    // and 0 means not chosen. Condition 1 ends its three presses at 1 and must keep that value
    // while the buttons of condition 2 run through 2, 3 and 1.
    const struct {
        int button, cond1, cond2;
    } compares[] = {{IDC_FR_COND1_GREATER, 2, 0}, {IDC_FR_COND1_LESS, 3, 0},
                    {IDC_FR_COND1_EQUAL, 1, 0},   {IDC_FR_COND2_GREATER, 1, 2},
                    {IDC_FR_COND2_LESS, 1, 3},    {IDC_FR_COND2_EQUAL, 1, 1}};
    for (const auto& c : compares) {
        w->command(c.button);
        EXPECT_EQ(request().condCompare(0), c.cond1) << c.button;
        EXPECT_EQ(request().condCompare(1), c.cond2) << c.button;
    }
    w->checks[IDC_FR_ACTIVATE2] = true;
    w->command(IDC_FR_ACTIVATE2);
    EXPECT_EQ(request().condActive(1), 1);
    w->checks[IDC_FR_ACTIVATE2] = false;
    w->command(IDC_FR_ACTIVATE2);
    EXPECT_EQ(request().condActive(1), 0);
    // "Not" cleared: the logic follows "OR" / "AND"; checked: 0, and they are disabled.
    w->checks[IDC_FR_NOT] = false;
    w->command(IDC_FR_NOT);
    // Clearing "Not" does not choose an operator by itself: with neither OR nor AND taken yet, the
    // logic stays 0.
    EXPECT_EQ(request().logicOp(), 0);
    w->command(IDC_FR_OR);
    EXPECT_EQ(request().logicOp(), 1);
    w->command(IDC_FR_AND);
    EXPECT_EQ(request().logicOp(), 2);
    w->checks[IDC_FR_NOT] = true;
    w->command(IDC_FR_NOT);
    EXPECT_EQ(request().logicOp(), 0);
    EXPECT_FALSE(w->isEnabled(IDC_FR_OR));
    w->checks[IDC_FR_NOT] = false;
    // With OR already checked when "Not" is cleared, the logic becomes 1 straight away, without
    // another press of OR.
    w->checks[IDC_FR_OR] = true;
    w->command(IDC_FR_NOT);
    EXPECT_EQ(request().logicOp(), 1);
    EXPECT_TRUE(w->isEnabled(IDC_FR_AND));
}

TEST_F(FlightRecorderTest, RegisterSendsThe456BytesOfTheRequest) {
    auto w = open();
    add(*w, kAltitudeRow, IDC_FR_ADD_N);
    w->texts[IDC_FR_DELAY] = "100";
    w->texts[IDC_FR_MEASURE] = "50";
    w->command(IDC_FR_REGISTER);
    EXPECT_TRUE(w->boxes.empty());
    const std::string wire = received();
    // Four bytes of tag and then the block, 460 in all. The check is fatal because the fixed
    // offsets read below would run past the end of a shorter string.
    ASSERT_EQ(wire.size(), 4u + 456u);
    EXPECT_EQ(wire.substr(0, 4), "regs");
    const auto* b = reinterpret_cast<const unsigned char*>(wire.data()) + 4;
    // The offsets follow from the limit of 128 variables: 128 identifiers of 2 bytes fill 0 to
    // 255, and 128 type bytes fill 256 to 383. The variable count follows at 384, the delay at 388
    // and the measure count at 392, read as little-endian 32-bit integers.
    EXPECT_EQ(le::getI32(b + 384), 1);
    EXPECT_EQ(le::getI32(b + 388), 100);
    EXPECT_EQ(le::getI32(b + 392), 50);
    EXPECT_EQ(le::getI16(b), kAltitudeRow + 1);
    EXPECT_EQ(b[256], 1);
    EXPECT_EQ(std::memcmp(b, request().bytes(), 456), 0);  // the slot's block, as it is
    // One variable of type N makes a sample of 8 bytes.
    EXPECT_EQ(slot().recordSampleSize, 8);
    EXPECT_EQ(slot().recordingActive, kOn);
    // The log is open on Regflt in the user's folder.
    ASSERT_TRUE(slot().flightLogFile.beginLine());
    slot().flightLogFile.endLine();
    // An empty line is just its terminator, so the file holds exactly these two bytes and nothing
    // that Register wrote.
    EXPECT_EQ(dir.read("Regflt"), "\r\n");
}

// A column file's text without its second and third lines, which must be the "started" line with
// the UTC of a moment ago and the "user" line with the call-sign.
std::string withoutStarted(const std::string& text) {
    const std::size_t from = text.find("\r\n") + 2, to = text.find("\r\n", from) + 2;
    const std::size_t userEnd = text.find("\r\n", to) + 2;
    EXPECT_EQ(text.substr(to, userEnd - to), "user\tBRAVO\r\n");
    const std::string started = text.substr(from, to - from);
    EXPECT_TRUE(std::regex_match(
        started, std::regex("started\t\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\r\n")))
        << started;
    return text.substr(0, from) + text.substr(userEnd);
}

TEST_F(FlightRecorderTest, RegisterWritesTheColumnFileBesideTheLog) {
    std::strcpy(slot().callsign, "BRAVO");
    auto w = open();
    add(*w, kAltitudeRow, IDC_FR_ADD_N);
    add(*w, 0, IDC_FR_ADD_B);   // TICK18
    add(*w, 1, IDC_FR_ADD_E);   // GROUND_ALTITUDE
    add(*w, 2, IDC_FR_ADD_F);   // CLOCK_HOUR
    add(*w, 22, IDC_FR_ADD_D);  // COM_FREQUENCY, read as BCD
    add(*w, 3, IDC_FR_ADD_D);   // CLOCK_MINUTE, no BCD reading
    add(*w, 18, IDC_FR_ADD_C);  // ADF_IDENTITY
    add(*w, VariableCatalogue::kSystemTimeRow, IDC_FR_ADD_F);
    add(*w, VariableCatalogue::kOrientedPositionRow, IDC_FR_ADD_N);
    VarFormat* f = slot().recordFormats;
    f[0] = {1, 2, 1, 1};   // precision 2, fixed, simple read
    f[1] = {1, 3, 0, 0};   // scientific
    f[4] = {1, 20, 1, 1};  // a precision above 15 writes 15 digits
    f[5] = {0, 9, 1, 0};   // never set: the defaults, whatever the other fields hold
    slot().referencePosition = {45.5, 7.125, 0.1, 90};
    w->texts[IDC_FR_DELAY] = "250";
    w->texts[IDC_FR_MEASURE] = "10";
    w->command(IDC_FR_REGISTER);
    ASSERT_EQ(slot().recordingActive, kOn);
    EXPECT_EQ(withoutStarted(dir.read("Regflt.cols")),
              "KES columns\t1\tflight\r\n"
              "delay\t250\r\n"
              "column\t1\t73\tPLANE_ALTITUDE\tN\tfixed\t2\tsimple\r\n"
              "column\t2\t1\tTICK18\tB\tscientific\t3\traw\r\n"
              "column\t3\t2\tGROUND_ALTITUDE\tE\tfixed\t6\traw\r\n"
              "column\t4\t3\tCLOCK_HOUR\tF\tfixed\t6\traw\r\n"
              "column\t5\t23\tCOM_FREQUENCY\tD\tfixed\t15\tbcd\r\n"
              "column\t6\t4\tCLOCK_MINUTE\tD\tfixed\t6\traw\r\n"
              "column\t7\t19\tADF_IDENTITY\tC\tfixed\t6\traw\r\n"
              "column\t8\t-1\tSystem Time\tS\tfixed\t6\traw\r\n"
              "column\t9\t-2\tOriented Position\tS\tfixed\t6\traw\t45.5\t7.125\t0.1\t90\r\n");
    EXPECT_EQ(dir.read("Regflt"), "");  // the log itself is as before: no header
}

TEST_F(FlightRecorderTest, ColumnFileThatCannotBeWrittenLeavesTheRecordingRunning) {
    ::mkdir(dir.file("Regflt.cols").c_str(), 0700);  // a folder: no file can take its name
    auto w = open();
    add(*w, kAltitudeRow, IDC_FR_ADD_N);
    w->texts[IDC_FR_DELAY] = "100";
    w->texts[IDC_FR_MEASURE] = "5";
    w->command(IDC_FR_REGISTER);
    // The failure is not reported to the operator: no box appears, the request goes out and the
    // state changes as usual.
    EXPECT_TRUE(w->boxes.empty());
    EXPECT_EQ(slot().recordingActive, kOn);
    EXPECT_EQ(received().substr(0, 4), "regs");
    EXPECT_EQ(w->getText(IDC_FR_STATUS), "REGISTERING THE FLIGHT");
}

TEST_F(FlightRecorderTest, ConditionValuesAreSentAsWholeNumbers) {
    auto w = open();
    add(*w, kAltitudeRow, IDC_FR_ADD_N);
    w->command(IDC_FR_CONDITION);
    w->selection[IDC_FR_REGISTER_LIST] = 0;
    w->command(IDC_FR_COND1_VAR);
    w->command(IDC_FR_COND1_GREATER);
    w->checks[IDC_FR_ACTIVATE1] = true;
    w->command(IDC_FR_ACTIVATE1);
    w->texts[IDC_FR_DELAY] = "100";
    w->texts[IDC_FR_COND1_VALUE] = "-3.9";
    w->texts[IDC_FR_COND2_VALUE] = "12.5";
    // Planted directly in the request and different from the measure edit, which the test leaves
    // alone. If Register read that edit in Condition mode, the 7 would be lost.
    request().setMeasureCount(7);
    w->command(IDC_FR_REGISTER);
    ASSERT_TRUE(w->boxes.empty());
    // The fraction is cut towards zero, so -3.9 becomes -3 and not -4.
    EXPECT_EQ(request().condValue(0), -3.0);
    // The second value is stored too, although condition 2 was never activated.
    EXPECT_EQ(request().condValue(1), 12.0);
    EXPECT_EQ(request().measureCount(), 7);  // kept in Condition mode
    EXPECT_EQ(request().mode(), 1);
}

// The refusals of Register, each after the steps before it passed.
TEST(FlightRecorder, RegisterRefusesInOrder) {
    // One refusal: the box it must show, and the set-up that leads to it. The set-up takes the
    // fixture and the dialog as arguments because both are created afresh for each case.
    struct Case {
        const char* text;
        const char* caption;
        MessageIcon icon;
        std::function<void(Recorder&, FakeDialog&)> setUp;
    };
    // Leaves the window in a state that Register would accept, so a case that starts from it and
    // spoils one thing is refused for that reason alone.
    const auto valid = [](Recorder& t, FakeDialog& w) {
        add(w, kAltitudeRow, IDC_FR_ADD_N);
        w.texts[IDC_FR_DELAY] = "100";
        w.texts[IDC_FR_MEASURE] = "20";
        (void)t;
    };
    // Condition mode with condition `c` active, its variable and operator given unless told.
    const auto condition = [valid](int c, bool var, bool compare) {
        // Captures by value. The returned function runs later from the table, when `c`, `var` and
        // `compare` no longer exist, so references to them would dangle.
        return [=](Recorder& t, FakeDialog& w) {
            valid(t, w);
            w.command(IDC_FR_CONDITION);
            const int activate[] = {IDC_FR_ACTIVATE1, IDC_FR_ACTIVATE2};
            const int varButton[] = {IDC_FR_COND1_VAR, IDC_FR_COND2_VAR};
            const int greater[] = {IDC_FR_COND1_GREATER, IDC_FR_COND2_GREATER};
            w.checks[activate[c]] = true;
            w.command(activate[c]);
            // The variable buttons take the entry selected in "Var to register"; valid() has put
            // exactly one there.
            w.selection[IDC_FR_REGISTER_LIST] = 0;
            if (var) w.command(varButton[c]);
            if (compare) w.command(greater[c]);
        };
    };
    const Case cases[] = {
        {"User is actually disconnected", "ERROR", MessageIcon::Warning,
         [valid](Recorder& t, FakeDialog& w) {
             valid(t, w);
             t.slot().connState = kDisconnected;
         }},
        {"Delay time not set", "ERROR", MessageIcon::Error,
         [valid](Recorder& t, FakeDialog& w) {
             valid(t, w);
             // The text starts with a letter, so no number can be read from its beginning.
             w.texts[IDC_FR_DELAY] = "x100";
         }},
        {"No variables to register are set", "ERROR", MessageIcon::Error,
         [](Recorder&, FakeDialog& w) { w.texts[IDC_FR_DELAY] = "100"; }},
        {"Incorrect measure number", "ERROR", MessageIcon::Error,
         [valid](Recorder& t, FakeDialog& w) {
             valid(t, w);
             w.texts[IDC_FR_MEASURE] = "";
         }},
        {"No condition set,cannot initialize registration", "ERROR", MessageIcon::Error,
         [valid](Recorder& t, FakeDialog& w) {
             valid(t, w);
             // Condition mode with neither Activate box set.
             w.command(IDC_FR_CONDITION);
         }},
        {"Invalid condition for variable #1", "ERROR", MessageIcon::Error,
         condition(0, false, true)},
        {"Invalid compare operator set for variable #1", "ERROR", MessageIcon::Error,
         condition(0, true, false)},
        {"Invalid condition for variable #2", "ERROR", MessageIcon::Error,
         condition(1, false, true)},
        {"Invalid compare operator set for variable #2", "ERROR", MessageIcon::Error,
         condition(1, true, false)},
        {"Server cannot create the registration file", "Error", MessageIcon::Error,
         [valid](Recorder& t, FakeDialog& w) {
             valid(t, w);
             ::mkdir(t.dir.file("Regflt").c_str(), 0700);
             // Together with the plain name this blocks ten names, Regflt and Regflt1 to Regflt9,
             // so no fallback name is left to try.
             for (char d = '1'; d <= '9'; ++d)
                 ::mkdir(t.dir.file(std::string("Regflt") + d).c_str(), 0700);
         }},
    };
    for (const Case& c : cases) {
        Recorder t;
        auto w = t.open();
        // Planted handles of two other live windows. They must be closed in each case, even when
        // the very first check then refuses the registration.
        t.slot().windows[kEngineControlsEntry] = 0x44;
        t.slot().windows[kNavigationViewEntry] = 0x55;
        c.setUp(t, *w);
        w->command(IDC_FR_REGISTER);
        // Fatal, because boxes[0] does not exist if no message was shown.
        ASSERT_EQ(w->boxes.size(), 1u) << c.text;
        EXPECT_EQ(w->boxes[0].text, c.text);
        EXPECT_EQ(w->boxes[0].caption, c.caption) << c.text;
        EXPECT_EQ(w->boxes[0].icon, c.icon) << c.text;
        EXPECT_EQ(t.slot().recordingActive, kOff) << c.text;
        // Nothing may reach the client on a refusal, not even the tag.
        EXPECT_EQ(t.received(), "") << c.text;
        EXPECT_EQ(w->getText(IDC_FR_STATUS), "READY TO REGISTER") << c.text;
        // The user's other windows were closed first, from kLastLiveEntry down.
        EXPECT_EQ(t.gui.closed(), (std::vector<WindowHandle>{0x55, 0x44})) << c.text;
    }
}

TEST_F(FlightRecorderTest, ConditionModeWithOnlyActivate2LeavesCondition1Untested) {
    auto w = open();
    add(*w, kAltitudeRow, IDC_FR_ADD_N);
    w->texts[IDC_FR_DELAY] = "100";
    w->command(IDC_FR_CONDITION);
    w->checks[IDC_FR_ACTIVATE2] = true;
    w->command(IDC_FR_ACTIVATE2);
    w->selection[IDC_FR_REGISTER_LIST] = 0;
    w->command(IDC_FR_COND2_VAR);
    w->command(IDC_FR_COND2_LESS);
    // The measure edit was not filled in, which does not matter in Condition mode. Condition 1 has
    // neither variable nor operator, and that is accepted because it is not active.
    w->command(IDC_FR_REGISTER);
    EXPECT_TRUE(w->boxes.empty());
    EXPECT_EQ(slot().recordingActive, kOn);
    EXPECT_EQ(request().condVarId(0), 0);
}

TEST_F(FlightRecorderTest, FlightLogFallsBackToNumberedNames) {
    ::mkdir(dir.file("Regflt").c_str(), 0700);  // held: it cannot be opened as a file
    ::mkdir(dir.file("Regflt1").c_str(), 0700);
    auto w = open();
    add(*w, 0, IDC_FR_ADD_B);
    w->texts[IDC_FR_DELAY] = "100";
    w->texts[IDC_FR_MEASURE] = "3";
    w->command(IDC_FR_REGISTER);
    EXPECT_TRUE(w->boxes.empty());
    struct stat st {};
    // The first two names are held, so the log must land on the third, and as a regular file.
    ASSERT_EQ(::stat(dir.file("Regflt2").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The column file follows the log's own name.
    EXPECT_NE(dir.read("Regflt2.cols"), "");
    EXPECT_NE(::stat(dir.file("Regflt.cols").c_str(), &st), 0);
}

TEST_F(FlightRecorderTest, SecondRegisterWhileRecordingIsRefusedAndKeepsTheLog) {
    auto w = open();
    add(*w, 0, IDC_FR_ADD_B);
    w->texts[IDC_FR_DELAY] = "100";
    w->texts[IDC_FR_MEASURE] = "3";
    w->command(IDC_FR_REGISTER);
    ASSERT_TRUE(w->boxes.empty());
    // Takes the first request off the connection, so the later check for an empty string proves
    // that the second press sent nothing.
    received();
    ASSERT_TRUE(slot().flightLogFile.beginLine());
    slot().flightLogFile.write("kept");
    slot().flightLogFile.endLine();
    // Written straight into the fake, past the read-only state of the edit. The request must still
    // hold 100 afterwards, which shows that the refusal comes before the edits are stored.
    w->texts[IDC_FR_DELAY] = "5";
    w->command(IDC_FR_REGISTER);
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(w->boxes[0].text, "Registration is actually running, stop register before a new one");
    EXPECT_EQ(w->boxes[0].caption, "ERROR");
    EXPECT_EQ(w->boxes[0].icon, MessageIcon::Warning);
    EXPECT_EQ(received(), "");
    EXPECT_EQ(request().delayMs(), 100);
    ASSERT_TRUE(slot().flightLogFile.beginLine());  // the same log, still open
    slot().flightLogFile.write("still");
    slot().flightLogFile.endLine();
    // Both lines are present in order, so the refused Register neither truncated nor replaced the
    // file.
    EXPECT_EQ(dir.read("Regflt"), "kept\r\nstill\r\n");
    EXPECT_EQ(w->getText(IDC_FR_STATUS), "REGISTERING THE FLIGHT");
}

// A Register whose request did not reach the client leaves no recording running: the window
// stays ready, the log is closed, and the next Register goes out.
TEST_F(FlightRecorderTest, RegisterThatDidNotGoOutLeavesNoRecordingRunning) {
    struct Case {
        const char* what;
        // Breaks the sending side just before the press, after a request that is valid in all
        // other respects.
        std::function<void(Recorder&)> fault;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {"busy", [](Recorder& t) { t.slot().sendBusy = kOn; },
         "Sending cycle is actually busy wait a moment and retry", "Error"},
        {"short",
         [](Recorder& t) {
             ::close(t.pair[1]);  // the connection is gone: the send falls short
             // Descriptor numbers are reused by the system. Setting -1 keeps the old number from
             // being used or closed again once it may belong to something else.
             t.pair[1] = -1;
         },
         "Cannot send all data to User", "Errore"},
    };
    for (const Case& c : cases) {
        Recorder t;
        auto w = t.open();
        add(*w, 0, IDC_FR_ADD_B);
        w->texts[IDC_FR_DELAY] = "100";
        w->texts[IDC_FR_MEASURE] = "3";
        c.fault(t);
        w->command(IDC_FR_REGISTER);
        ASSERT_EQ(w->boxes.size(), 1u) << c.what;  // one request, one cycle, one box
        EXPECT_EQ(w->boxes[0].text, c.text) << c.what;
        EXPECT_EQ(w->boxes[0].caption, c.caption) << c.what;
        EXPECT_EQ(w->boxes[0].icon, MessageIcon::Warning) << c.what;
        EXPECT_EQ(t.slot().recordingActive, kOff) << c.what;
        EXPECT_FALSE(t.slot().flightLogFile.isOpen()) << c.what;
        EXPECT_EQ(w->getText(IDC_FR_STATUS), "READY TO REGISTER") << c.what;
        EXPECT_TRUE(w->isEnabled(IDC_FR_ADD_N)) << c.what;
        // A busy flag that Register found set belongs to another cycle and must stay on. After its
        // own short send the flag must be released, or later requests would be refused. Comparing
        // with a std::string compares the characters, not the pointers.
        EXPECT_EQ(t.slot().sendBusy, c.what == std::string("busy") ? kOn : kOff) << c.what;
    }
}

TEST_F(FlightRecorderTest, RegisterAfterABusyCycleGoesOut) {
    auto w = open();
    add(*w, 0, IDC_FR_ADD_B);
    w->texts[IDC_FR_DELAY] = "100";
    w->texts[IDC_FR_MEASURE] = "3";
    slot().sendBusy = kOn;
    w->command(IDC_FR_REGISTER);
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(received(), "");
    slot().sendBusy = kOff;
    w->command(IDC_FR_REGISTER);
    // The boxes accumulate, so a count still at 1 means that the second press added none.
    EXPECT_EQ(w->boxes.size(), 1u);  // no refusal this time
    const std::string wire = received(4 + 456);
    ASSERT_EQ(wire.size(), 4u + 456u);
    EXPECT_EQ(wire.substr(0, 4), "regs");
    EXPECT_EQ(slot().recordingActive, kOn);
    EXPECT_EQ(w->getText(IDC_FR_STATUS), "REGISTERING THE FLIGHT");
    EXPECT_TRUE(slot().flightLogFile.isOpen());
}

TEST_F(FlightRecorderTest, StopRegisterOnABusySlotKeepsTheRecording) {
    // Set before the opening, so the window comes up in the recording state without a real
    // Register.
    slot().recordingActive = kOn;
    auto w = open();
    slot().sendBusy = kOn;
    w->command(IDC_FR_STOP);
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(w->boxes[0].text, "Sending cycle is actually busy wait a moment and retry");
    // The status changes although the request was refused, so this text alone does not show that
    // "rego" went out.
    EXPECT_EQ(w->getText(IDC_FR_STATUS), "CLOSING REGISTER");
    EXPECT_FALSE(w->isEnabled(IDC_FR_VAR_LIST));  // still recording
    EXPECT_EQ(slot().recordingActive, kOn);
    EXPECT_EQ(received(), "");
}

TEST_F(FlightRecorderTest, StopRegisterSendsRego) {
    slot().recordingActive = kOn;
    auto w = open();
    w->command(IDC_FR_STOP);
    // The tag travels alone, with no block after it.
    EXPECT_EQ(received(), "rego");
    EXPECT_EQ(w->getText(IDC_FR_STATUS), "CLOSING REGISTER");
    EXPECT_TRUE(w->boxes.empty());
}

// A disconnected client can answer no "rego": Stop register ends the recording here, and sends
// nothing on the closed socket, whose handle may by now be another user's.
TEST_F(FlightRecorderTest, StopRegisterOnADisconnectedUserEndsTheRecordingWithoutSending) {
    auto w = open();
    add(*w, 0, IDC_FR_ADD_B);
    w->texts[IDC_FR_DELAY] = "100";
    w->texts[IDC_FR_MEASURE] = "3";
    w->command(IDC_FR_REGISTER);
    ASSERT_TRUE(w->boxes.empty());
    received(4 + 456);
    // Only the state changes; the test's socket pair stays open. A "rego" sent by mistake would
    // therefore arrive and fail the check for an empty string below.
    slot().connState = kDisconnected;
    w->command(IDC_FR_STOP);
    EXPECT_TRUE(w->boxes.empty());
    EXPECT_EQ(received(), "");
    EXPECT_EQ(slot().sendBusy, kOff);
    EXPECT_EQ(slot().recordingActive, kOff);
    EXPECT_FALSE(slot().flightLogFile.isOpen());
    // Delay and measure count are writable again, while the condition values stay read-only as in
    // the fix-number state.
    expectState(*w, readyFixNumberEnabled(), {IDC_FR_COND1_VALUE, IDC_FR_COND2_VALUE},
                "READY TO REGISTER", "stopped");
    EXPECT_TRUE(w->isChecked(IDC_FR_FIX_NUMBER));
    // Back with the user, the operator records again.
    slot().connState = kConnected;
    // Nothing is entered again: the list and the edits outlast the stop, and the second request is
    // built from them.
    w->command(IDC_FR_REGISTER);
    EXPECT_TRUE(w->boxes.empty());
    EXPECT_EQ(received(4 + 456).substr(0, 4), "regs");
}

TEST_F(FlightRecorderTest, RecordingEndedResetsOnlyTheWindowOfThatUser) {
    slot().recordingActive = kOn;
    request().setMode(1);
    auto w = open();
    // During a recording neither mode button is checked, and the planted mode 1 is kept, unlike an
    // opening in the ready state, which resets it to 0.
    EXPECT_FALSE(w->isChecked(IDC_FR_FIX_NUMBER));
    EXPECT_FALSE(w->isChecked(IDC_FR_CONDITION));
    w->recordingEnded(0);  // another user's recording
    EXPECT_EQ(w->getText(IDC_FR_STATUS), "REGISTERING THE FLIGHT");
    EXPECT_EQ(request().mode(), 1);
    // Checked by hand, so that the later check proves that the end of the recording clears it.
    w->checks[IDC_FR_CONDITION] = true;
    w->recordingEnded(kSlot);
    EXPECT_EQ(w->getText(IDC_FR_STATUS), "READY TO REGISTER");
    EXPECT_TRUE(w->isChecked(IDC_FR_FIX_NUMBER));
    EXPECT_FALSE(w->isChecked(IDC_FR_CONDITION));
    EXPECT_EQ(request().mode(), 0);
    EXPECT_TRUE(w->isEnabled(IDC_FR_ADD_N));
}

TEST_F(FlightRecorderTest, CloseStoresTheEditsAndOnlyCloseEndsTheWindow) {
    auto w = open();
    w->texts[IDC_FR_DELAY] = "250";
    // The number is read from the start of the text: the blank is skipped, 12 is taken and reading
    // stops at the "a".
    w->texts[IDC_FR_MEASURE] = " 12abc";
    w->command(kCancelCommandId);  // the close box and Escape
    EXPECT_FALSE(w->closed);
    w->command(IDC_FR_CLOSE);
    EXPECT_TRUE(w->closed);
    EXPECT_EQ(request().delayMs(), 250);
    EXPECT_EQ(request().measureCount(), 12);
    // Both places that hold the handle, the slot's table and the shared dialog state, must be
    // cleared together; a handle left behind would point to a window that is gone.
    EXPECT_EQ(slot().windows[kFlightRecorderEntry], 0u);
    EXPECT_EQ(state.dialogs.flightRecorder, 0u);
}

TEST_F(FlightRecorderTest, ReopeningDuringARecordingShowsItsStateAndList) {
    auto w = open();
    add(*w, kAltitudeRow, IDC_FR_ADD_N);
    add(*w, VariableCatalogue::kSystemTimeRow, IDC_FR_ADD_N);
    add(*w, VariableCatalogue::kOrientedPositionRow, IDC_FR_ADD_N);
    w->command(IDC_FR_CONDITION);
    w->selection[IDC_FR_REGISTER_LIST] = 0;
    w->command(IDC_FR_COND1_VAR);
    // Index 2 is the oriented position, so the reopened window has to find a name for a special
    // identifier as well as for a catalogue one.
    w->selection[IDC_FR_REGISTER_LIST] = 2;
    w->command(IDC_FR_COND2_VAR);
    w->command(IDC_FR_COND1_LESS);
    w->command(IDC_FR_COND2_EQUAL);
    w->checks[IDC_FR_ACTIVATE1] = true;
    w->command(IDC_FR_ACTIVATE1);
    w->checks[IDC_FR_NOT] = false;
    w->command(IDC_FR_NOT);
    w->command(IDC_FR_AND);
    w->texts[IDC_FR_DELAY] = "100";
    w->texts[IDC_FR_COND1_VALUE] = "1500";
    w->command(IDC_FR_REGISTER);
    ASSERT_TRUE(w->boxes.empty());
    // The window has to be closed first, because opening it while it is still open does nothing.
    // The recording goes on without it.
    w->command(IDC_FR_CLOSE);
    owner.opened.clear();

    auto again = open();
    // The same expectations as right after Register: the state comes from the slot and not from
    // the window that was closed.
    expectState(*again, {IDC_FR_REGISTER, IDC_FR_STOP, IDC_FR_CLOSE},
                {IDC_FR_DELAY, IDC_FR_MEASURE, IDC_FR_COND1_VALUE, IDC_FR_COND2_VALUE},
                "REGISTERING THE FLIGHT", "reopened");
    EXPECT_EQ(again->lists[IDC_FR_REGISTER_LIST],
              (std::vector<std::string>{"PLANE_ALTITUDE", "System Time", "Oriented Position"}));
    EXPECT_EQ(again->getText(IDC_FR_COND1_NAME), "PLANE_ALTITUDE");
    EXPECT_EQ(again->getText(IDC_FR_COND2_NAME), "Oriented Position");
    // The text was typed as "1500" but comes back from the stored number, printed with six
    // decimals. The delay is an integer and comes back as typed.
    EXPECT_EQ(again->getText(IDC_FR_COND1_VALUE), "1500.000000");
    EXPECT_EQ(again->getText(IDC_FR_DELAY), "100");
    EXPECT_TRUE(again->isChecked(IDC_FR_ACTIVATE1));
    EXPECT_FALSE(again->isChecked(IDC_FR_ACTIVATE2));
    EXPECT_TRUE(again->isChecked(IDC_FR_COND1_LESS));
    EXPECT_TRUE(again->isChecked(IDC_FR_COND2_EQUAL));
    EXPECT_TRUE(again->isChecked(IDC_FR_AND));
    EXPECT_FALSE(again->isChecked(IDC_FR_NOT));
    EXPECT_FALSE(again->isChecked(IDC_FR_FIX_NUMBER));
    EXPECT_FALSE(again->isChecked(IDC_FR_CONDITION));
}

TEST_F(FlightRecorderTest, ClosesAtOnceWhenTheUserIsGone) {
    // Selects a slot that has no connected user before the window is opened.
    state.slots.selectedSlot = 3;
    openFlightRecorder(owner, state);
    FakeDialog w(*owner.back().logic, owner.back().handle);
    // No command has been sent yet, so the window closed itself while the fake dialog was starting
    // it.
    EXPECT_TRUE(w.closed);
    EXPECT_EQ(state.dialogs.flightRecorder, 0u);
}

}  // namespace
