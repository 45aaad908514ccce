// Recording presets: the debrief list and its formats in one click, a preset's text both ways,
// damaged presets, Save preset... and Load preset..., the first start's preset, and a preset
// started for a slot with Register's refusals.
#include "recorder/presets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fake_dialog.h"
#include "recorder/flight_recorder_dialog.h"
#include "recorder/recording_start.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"
#include "two_users.h"
#include "wire/value_types.h"

namespace {

constexpr WindowHandle kWindow = 0x5000;

// Each test gets its own server state and an empty server folder. The constructor body runs once
// serverDir exists, so the state points at a real folder before any window opens or any preset is
// read.
struct Presets : ::testing::Test, TwoUsers {
    Presets() : TwoUsers(kWindow - 1) { state.serverDir = serverDir.path; }

    // Opening appends to the owner's list of windows, so back() is the recorder just opened; the
    // fake then drives that window's own logic and handle.
    std::unique_ptr<FakeDialog> open() {
        openFlightRecorder(owner, state);
        return std::make_unique<FakeDialog>(*owner.back().logic, owner.back().handle);
    }
    // Binary mode keeps the \r\n of the texts byte for byte on every platform. The temporary
    // stream closes at the end of the statement, so the file is complete before the next line
    // reads it. The folder must exist already: a stream creates none, and a failed open passes
    // unnoticed here.
    void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    TempDir serverDir;
};

bool sameFormat(const VarFormat& a, const VarFormat& b) {
    return a.isSet == b.isSet && a.precision == b.precision && a.simpleRead == b.simpleRead &&
           a.normalNotation == b.normalNotation;
}

TEST_F(Presets, DebriefPresetFillsTheListWithReadableFormatsInOneClick) {
    auto w = open();
    w->command(IDC_FR_DEBRIEF_PRESET);
    const std::vector<std::string> names = {"System Time",
                                            "PLANE_LATITUDE",
                                            "PLANE_LONGITUDE",
                                            "PLANE_ALTITUDE",
                                            "AIRSPEED",
                                            "VERTICAL_SPEED",
                                            "PLANE_BANK_DEGREES",
                                            "PLANE_PITCH_DEGREES",
                                            "PLANE_HEADING_DEGREES_TRUE",
                                            "G_FORCE"};
    // The order counts as well as the names, because row k of the list is variable k of the slot's
    // request below.
    EXPECT_EQ(w->lists[IDC_FR_REGISTER_LIST], names);
    struct Expected {
        int id, type, precision, simple;
    };
    // Rows run parallel to names. PLANE_LATITUDE at k = 1, for example, must have id 71, type 1,
    // precision 7 and the simple reading, while System Time has the id -1 and type 255.
    const Expected expected[] = {{-1, 255, 6, 0}, {71, 1, 7, 1}, {72, 1, 7, 1}, {73, 1, 1, 1},
                                 {61, 1, 1, 0},   {65, 1, 2, 1}, {79, 1, 1, 0}, {77, 1, 1, 0},
                                 {86, 1, 1, 0},   {351, 1, 2, 1}};
    // An assertion, as the loop reads ten entries of the slot and a shorter list would make its
    // failures meaningless.
    ASSERT_EQ(slot().recordVarCount, 10);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_EQ(slot().recordingRequest.varId(k), expected[k].id);
        EXPECT_EQ(slot().recordingRequest.varType(k), expected[k].type);
        const VarFormat& f = slot().recordFormats[k];
        EXPECT_EQ(f.isSet, 1);
        EXPECT_EQ(f.precision, expected[k].precision);
        EXPECT_EQ(f.simpleRead, expected[k].simple);
        EXPECT_EQ(f.normalNotation, 1);
    }
    // The preset sets the window's edits and boxes too, not just the variables.
    EXPECT_EQ(w->getText(IDC_FR_DELAY), "1000");
    EXPECT_TRUE(w->isChecked(IDC_FR_FIX_NUMBER));
    // The list stays the operator's to edit.
    w->selection[IDC_FR_REGISTER_LIST] = 4;
    // Row 4 counts from 0, so this removes AIRSPEED.
    w->command(IDC_FR_REMOVE);
    EXPECT_EQ(slot().recordVarCount, 9);
    EXPECT_TRUE(w->boxes.empty());
}

TEST_F(Presets, TextReadsBackEqual) {
    Preset p = debriefPreset();
    // Covers the other notation, which the text writes as "scientific"; the debrief preset alone
    // has only normal notation.
    p.vars[2].format.normalNotation = 0;
    p.vars.push_back({static_cast<std::int16_t>(kOrientedPositionId), 255, {1, 3, 0, 1}});
    p.vars.push_back({static_cast<std::int16_t>(23), 5, {1, 2, 1, 1}});  // COM_FREQUENCY as D
    p.delayMs = 250;
    p.measureCount = 12;
    Preset back;
    std::string error;
    // back starts as a default preset, so whatever matches below can only have come through the
    // text.
    ASSERT_TRUE(parsePreset(presetText(p), back, error)) << error;
    EXPECT_EQ(back.delayMs, 250);
    EXPECT_EQ(back.measureCount, 12);
    ASSERT_EQ(back.vars.size(), p.vars.size());
    for (std::size_t k = 0; k < p.vars.size(); ++k) {
        EXPECT_EQ(back.vars[k].id, p.vars[k].id) << k;
        EXPECT_EQ(back.vars[k].type, p.vars[k].type) << k;
        EXPECT_TRUE(sameFormat(back.vars[k].format, p.vars[k].format)) << k;
    }
}

TEST_F(Presets, DamagedTextIsRefusedWithItsLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"delay 100\r\nvar NO_SUCH_NAME N fixed 2 raw\r\n", "line 2 does not read"},
        {"var AIRSPEED Q fixed 2 raw\r\n", "line 1 does not read"},
        {"var AIRSPEED N fixed 16 raw\r\n", "line 1 does not read"},
        {"var AIRSPEED N normal 2 raw\r\n", "line 1 does not read"},
        {"var AIRSPEED N fixed 2\r\n", "line 1 does not read"},
        {"var System Time N fixed 2 raw\r\n", "line 1 does not read"},
        {"delay -5\r\nvar AIRSPEED N fixed 2 raw\r\n", "line 1 does not read"},
        {"delay 5\r\ndelay 6\r\nvar AIRSPEED N fixed 2 raw\r\n", "line 2 does not read"},
        {"# nothing but a comment\r\ndelay 5\r\n", "it names no variable"},
    };
    for (const auto& c : cases) {
        Preset p;
        p.delayMs = 77;
        std::string error;
        EXPECT_FALSE(parsePreset(c.text, p, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(p.delayMs, 77);  // left as it was
    }
    Preset p;
    std::string error;
    // Accepted here: a blank line, an indented comment, doubled spaces, bare \n ends, a last line
    // without an end, and no delay line at all.
    EXPECT_TRUE(
        parsePreset("\n  # a comment\nvar  System Time  S fixed 0 raw\nvar AIRSPEED N "
                    "scientific 3 simple",
                    p, error))
        << error;
    ASSERT_EQ(p.vars.size(), 2u);
    EXPECT_EQ(p.vars[0].id, kSystemTimeId);
    EXPECT_EQ(p.vars[1].format.normalNotation, 0);
}

TEST_F(Presets, FirstStartWritesTheDebriefPresetOnce) {
    // The Presets folder does not exist yet, so the call has to create it along with the file.
    writeDebriefPresetIfMissing(serverDir.path);
    const std::string path = presetPath(serverDir.path, "Debrief");
    Preset p;
    std::string error;
    ASSERT_TRUE(readPresetFile(path, p, error)) << error;
    // Comparing the texts covers the delay, the count and every variable with its format at once.
    EXPECT_EQ(presetText(p), presetText(debriefPreset()));
    // The operator's own edit of it stays.
    write(path, "var AIRSPEED N fixed 2 raw\r\n");
    writeDebriefPresetIfMissing(serverDir.path);
    EXPECT_EQ(serverDir.read("Presets/Debrief.txt"), "var AIRSPEED N fixed 2 raw\r\n");
}

TEST_F(Presets, SavedPresetLoadsBackEqual) {
    auto w = open();
    w->command(IDC_FR_DEBRIEF_PRESET);
    // Changes PLANE_ALTITUDE's format in the slot, so a load that merely gave back the built-in
    // debrief preset would fail.
    slot().recordFormats[3] = {1, 4, 0, 0};
    w->setText(IDC_FR_DELAY, "200");
    w->setText(IDC_FR_MEASURE, "50");
    Preset saved = presetOfSlot(slot());
    saved.delayMs = 200;  // the edits' numbers, as Register would take them
    saved.measureCount = 50;

    w->command(IDC_FR_SAVE_PRESET);
    ASSERT_EQ(w->opened.size(), 1u);
    EXPECT_EQ(w->opened[0].resourceId, IDD_SAVE_PRESET);
    FakeDialog save(*w->opened[0].logic);
    // Empty, with path parts, with a dot, or with a blank at either end: each name is refused with
    // one box and the dialog stays open, hence six boxes.
    for (const char* bad : {"", "../up", "a\\b", "x.txt", " lead", "trail "}) {
        save.setText(IDC_SP_NAME, bad);
        save.command(kOkCommandId);
        EXPECT_FALSE(save.closed) << bad;
    }
    EXPECT_EQ(save.boxes.size(), 6u);
    save.setText(IDC_SP_NAME, "Debrief");  // written at the first start: taken
    // The file appears after the name was typed but before OK, so the name must be checked against
    // the folder at OK.
    writeDebriefPresetIfMissing(serverDir.path);
    save.command(kOkCommandId);
    ASSERT_EQ(save.boxes.size(), 7u);
    EXPECT_EQ(save.boxes.back().text, "A preset named Debrief exists already: choose another name");
    save.setText(IDC_SP_NAME, "Circuit 2");
    save.command(kOkCommandId);
    EXPECT_TRUE(save.closed);

    // Another list, then the saved one loaded back.
    w->selection[IDC_FR_REGISTER_LIST] = 0;
    // Without this the slot would still hold the saved list, and a load that did nothing would
    // pass.
    w->command(IDC_FR_REMOVE);
    w->fileChoice = presetPath(serverDir.path, "Circuit 2");
    w->command(IDC_FR_LOAD_PRESET);
    EXPECT_EQ(w->fileDialogPaths.back(), serverDir.path + "/Presets/*.txt");
    const Preset loaded = presetOfSlot(slot());
    // The text includes the delay of 200 and the count of 50, so loading must set these in the
    // slot as well as in the edits.
    EXPECT_EQ(presetText(loaded), presetText(saved));
    EXPECT_EQ(w->getText(IDC_FR_DELAY), "200");
    EXPECT_EQ(w->lists[IDC_FR_REGISTER_LIST].size(), 10u);
}

TEST_F(Presets, LoadingADamagedPresetSaysSoAndKeepsTheList) {
    auto w = open();
    w->command(IDC_FR_DEBRIEF_PRESET);
    // write() cannot create the folder, and nothing has saved a preset here yet.
    std::filesystem::create_directories(presetsFolder(serverDir.path));
    const std::string path = presetPath(serverDir.path, "Bad");
    write(path, "var AIRSPEED\r\n");
    w->fileChoice = path;
    w->command(IDC_FR_LOAD_PRESET);
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(w->boxes[0].text, "The preset " + path + " is damaged: line 1 does not read");
    EXPECT_EQ(slot().recordVarCount, 10);
    // Cancel changes nothing and says nothing.
    w->fileChoiceCancelled = true;
    // fileChoice still names the damaged file, so a load that ignored the cancel would add a
    // second box.
    w->command(IDC_FR_LOAD_PRESET);
    EXPECT_EQ(w->boxes.size(), 1u);
}

TEST_F(Presets, SavingAnEmptyListIsRefused) {
    auto w = open();
    w->command(IDC_FR_SAVE_PRESET);
    // The refusal comes before the name is asked for: no Save preset dialog opens.
    EXPECT_TRUE(w->opened.empty());
    ASSERT_EQ(w->boxes.size(), 1u);
    EXPECT_EQ(w->boxes[0].text, "No variables to register are set");
}

TEST_F(Presets, StartedForASlotWithRegistersRules) {
    const Preset p = debriefPreset();
    EXPECT_EQ(startPreset(state, kSlot, p), RecordingStart::Started);
    EXPECT_EQ(slot().recordingActive.load(), kOn);
    EXPECT_EQ(slot().recordVarCount, 10);
    // Four bytes of tag, then the whole request.
    const std::string sent = received(4 + RecordingRequest::kSize);
    EXPECT_EQ(sent.substr(0, 4), "regs");
    EXPECT_TRUE(std::filesystem::exists(dir.file("Regflt")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("Regflt.cols")));

    // A recording user keeps its list.
    Preset other = p;
    // One variable against ten, so the count shows whether the refused start touched the list.
    other.vars.resize(1);
    EXPECT_EQ(startPreset(state, kSlot, other), RecordingStart::Running);
    EXPECT_EQ(slot().recordVarCount, 10);

    // No folder for the log: refused, nothing sent, nothing left running.
    UserSlot& first = state.slots.slot(0);
    // This folder is never created, so the log cannot be opened. Slot 0 is used because kSlot is
    // recording and would answer Running.
    first.userDir = serverDir.file("gone");
    EXPECT_EQ(startPreset(state, 0, p), RecordingStart::NoLogFile);
    EXPECT_EQ(first.recordingActive.load(), kOff);
    EXPECT_STREQ(recordingStartMessage(RecordingStart::NoLogFile).text,
                 "Server cannot create the registration file");

    first.connState = kDisconnected;
    // The log folder is still missing, so this answer shows the connection is checked before the
    // file is tried.
    EXPECT_EQ(startPreset(state, 0, p), RecordingStart::Disconnected);
    Preset noDelay = p;
    noDelay.delayMs = 0;
    first.connState = kConnected;
    // Connected again but still without a folder: the zero delay is also refused before the log
    // file is tried.
    EXPECT_EQ(startPreset(state, 0, noDelay), RecordingStart::NoDelay);
}

}  // namespace
