// "Set var prec" and "Special Var Options" through the fake dialog port, and how the recorder's
// windows read typed numbers.
#include <gtest/gtest.h>

#include <climits>

#include "fake_dialog.h"
#include "fake_gui.h"
#include "recorder/number_reading.h"
#include "recorder/reference_position_dialog.h"
#include "recorder/var_precision_dialog.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "shell/slots/var_format.h"

namespace {

// Checks how typed numbers are read, and how two windows store them through the fake dialog port.
// "Set var prec" edits the format table its caller supplies, one position at a time, while
// "Special Var Options" writes the selected user's reference position. Each window is recorded in
// state.dialogs while open, which stops a second one, and OK clears that record. Whole numbers
// skip leading spaces, accept a sign and stop at the first character that is not a digit, so
// "12.5" gives 12. Text without a leading number gives 0, and values too large are held at the
// 32-bit limits.
TEST(NumberReading, WholeNumbers) {
    const struct {
        std::string text;
        std::int32_t value;
    } cases[] = {
        {"100", 100},
        {"  -42xyz", -42},
        {"+7", 7},
        {"12.5", 12},
        {"-3.9", -3},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {std::string(31, ' ') + "5", 0},  // only the first 31 characters are read
        {std::string(30, ' ') + "57", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(readWholeNumber(c.text), c.value) << c.text;
}

// An exponent without digits is dropped, so "1e+" is 1. Words such as "inf" and "nan" give 0, and
// "0x10" stops after its first zero, which the C library's strtod would read differently. A digit
// after 63 spaces is not reached, so the reading ends at 63 characters.
TEST(NumberReading, DecimalNumbers) {
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"45.5", 45.5},  {"  -8.25xyz", -8.25},
        {"+7.", 7},      {".5", 0.5},
        {"-1e3", -1000}, {"2E-2", 0.02},
        {"1e", 1},       {"1e+", 1},
        {"", 0},         {"abc", 0},
        {".", 0},        {"-", 0},
        {"inf", 0},      {"nan", 0},
        {"0x10", 0},     {std::string(63, ' ') + "5", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(readDecimalNumber(c.text), c.value) << c.text;
}

// Two format tables, as the recorder's list and a transition zone's list would have.
struct Precision {
    Precision() { state.gui = &gui; }

    // Opens a "Set var prec" window under the owner on `table`, and runs it.
    std::unique_ptr<FakeDialog> open(VarFormat* table, std::vector<std::string> positions) {
        openVarPrecision(owner, state, std::move(positions), [this, table] {
            return FormatTableRef{table, &lock};
        });
        return std::make_unique<FakeDialog>(*owner.back().logic, owner.back().handle);
    }

    static void select(FakeDialog& w, int k) {
        // Setting the selection alone tells the window nothing; the command after it is what makes
        // the window load that position's format into its fields.
        w.selection[IDC_VP_POSITIONS] = k;
        w.command(IDC_VP_POSITIONS, kSelectionChanged);
    }

    ServerState state;
    FakeGui gui{state};
    FakeOwner owner{0x5000};
    VarFormat recorder[kMaxListVars] = {};
    VarFormat zone[kMaxListVars] = {};
    SpinLock lock;
};

TEST(VarPrecision, ShowsTheDefaultsThenWhatSetStored) {
    Precision p;
    auto w = p.open(p.recorder, {"TICK18", "PLANE_ALTITUDE"});
    EXPECT_EQ(w->lists[IDC_VP_POSITIONS], (std::vector<std::string>{"TICK18", "PLANE_ALTITUDE"}));
    Precision::select(*w, 1);
    // The default is the plain text "6", whereas a stored precision is padded to three characters,
    // as in "  3" below.
    EXPECT_EQ(w->getText(IDC_VP_PRECISION), "6");
    EXPECT_TRUE(w->isChecked(IDC_VP_NORMAL));
    EXPECT_FALSE(w->isChecked(IDC_VP_SCIENTIFIC));
    EXPECT_FALSE(w->isChecked(IDC_VP_SIMPLE_READ));
    w->texts[IDC_VP_PRECISION] = "3";
    w->checks[IDC_VP_SCIENTIFIC] = true;
    // The two notation buttons are set one by one in the fake, so Normal is cleared by hand to
    // leave only Scientific checked.
    w->checks[IDC_VP_NORMAL] = false;
    w->checks[IDC_VP_SIMPLE_READ] = true;
    w->command(IDC_VP_SET);
    EXPECT_EQ(p.recorder[1].isSet, 1);
    EXPECT_EQ(p.recorder[1].precision, 3);
    EXPECT_EQ(p.recorder[1].normalNotation, 0);
    EXPECT_EQ(p.recorder[1].simpleRead, 1);
    EXPECT_EQ(p.recorder[0].isSet, 0);
    // Going to the untouched position and back shows that the fields are reloaded from the table
    // each time, not left over from the typing.
    Precision::select(*w, 0);
    EXPECT_EQ(w->getText(IDC_VP_PRECISION), "6");
    Precision::select(*w, 1);
    EXPECT_EQ(w->getText(IDC_VP_PRECISION), "  3");
    EXPECT_TRUE(w->isChecked(IDC_VP_SCIENTIFIC));
    EXPECT_FALSE(w->isChecked(IDC_VP_NORMAL));
    EXPECT_TRUE(w->isChecked(IDC_VP_SIMPLE_READ));
}

TEST(VarPrecision, SetReadsThePrecisionAsAWholeNumber) {
    const struct {
        const char* text;
        // The value is read as 32 bits and then cut to 16: 70000 - 65536 = 4464. Negative values
        // are stored as typed, and text without a number stores 0 and still marks the format as
        // set.
        std::int16_t precision;
    } cases[] = {{"abc", 0}, {" 12x", 12}, {"-2", -2}, {"70000", 4464}};  // kept to 16 bits
    for (const auto& c : cases) {
        Precision p;
        auto w = p.open(p.recorder, {"TICK18"});
        Precision::select(*w, 0);
        w->texts[IDC_VP_PRECISION] = c.text;
        w->command(IDC_VP_SET);
        EXPECT_EQ(p.recorder[0].isSet, 1) << c.text;
        EXPECT_EQ(p.recorder[0].precision, c.precision) << c.text;
    }
}

TEST(VarPrecision, NotationKeptWithNeitherButtonAndNothingSetWithoutSelection) {
    Precision p;
    // Position 0 starts as already set, with precision 4 and scientific notation, since
    // normalNotation is 0.
    p.recorder[0] = {1, 4, 0, 0};
    auto w = p.open(p.recorder, {"A", "B"});
    w->texts[IDC_VP_PRECISION] = "9";
    w->command(IDC_VP_SET);  // no position selected
    EXPECT_EQ(p.recorder[0].precision, 4);
    EXPECT_EQ(p.recorder[1].isSet, 0);
    // No selection-changed command follows, so the typed "9" stays in the field and Set stores it.
    // Loading the position here would have put the stored 4 back.
    w->selection[IDC_VP_POSITIONS] = 0;
    w->command(IDC_VP_SET);
    EXPECT_EQ(p.recorder[0].precision, 9);
    // Neither button is checked, so Set leaves the notation as it was and changes only the
    // precision.
    EXPECT_EQ(p.recorder[0].normalNotation, 0);
    w->checks[IDC_VP_NORMAL] = true;
    w->command(IDC_VP_SET);
    EXPECT_EQ(p.recorder[0].normalNotation, 1);
}

TEST(VarPrecision, OneWindowForEitherListAndOnlyOkClosesIt) {
    Precision p;
    auto w = p.open(p.recorder, {"A"});
    // The other list's variant while this one is open: nothing opens.
    openVarPrecision(p.owner, p.state, {"B"}, [&p] { return FormatTableRef{p.zone, &p.lock}; });
    EXPECT_EQ(p.owner.opened.size(), 1u);
    w->command(kCancelCommandId);  // the close box and Escape
    EXPECT_FALSE(w->closed);
    w->command(kOkCommandId);
    EXPECT_TRUE(w->closed);
    EXPECT_EQ(p.state.dialogs.varPrecision, 0u);
    // Now the other variant opens, and works on its own table.
    auto z = p.open(p.zone, {"B"});
    Precision::select(*z, 0);
    z->texts[IDC_VP_PRECISION] = "2";
    z->command(IDC_VP_SET);
    EXPECT_EQ(p.zone[0].precision, 2);
    EXPECT_EQ(p.recorder[0].isSet, 0);
}

TEST(SpecialVarOptions, OkStoresTheReferenceOfTheSelectedUser) {
    ServerState state;
    FakeGui gui{state};
    state.gui = &gui;
    ASSERT_TRUE(state.slots.create(2));
    ASSERT_TRUE(allocateSlot(state.slots, 1, kNoSocket));
    state.slots.slot(1).referencePosition = {1, 2, 3, 4};
    // The window works on the slot selected in the list, so this has to be set for OK to find its
    // user.
    state.slots.selectedSlot = 1;
    FakeOwner owner(0x6000);
    openSpecialVarOptions(owner, state);
    openSpecialVarOptions(owner, state);  // open already: nothing
    ASSERT_EQ(owner.opened.size(), 1u);
    FakeDialog w(*owner.back().logic, owner.back().handle);
    EXPECT_EQ(w.getText(IDC_SV_LATITUDE), "");  // the stored reference is not shown
    w.texts[IDC_SV_LATITUDE] = "45.63";
    w.command(kCancelCommandId);
    EXPECT_FALSE(w.closed);
    w.command(kOkCommandId);
    EXPECT_TRUE(w.closed);
    EXPECT_EQ(state.dialogs.specialVarOptions, 0u);
    const ReferencePosition& ref = state.slots.slot(1).referencePosition;
    EXPECT_EQ(ref.latitude, 45.63);
    // Only the latitude was typed. The empty fields are read as 0 and overwrite the 2, 3 and 4
    // stored before, so OK replaces all four values.
    EXPECT_EQ(ref.longitude, 0.0);
    EXPECT_EQ(ref.altitude, 0.0);
    EXPECT_EQ(ref.heading, 0.0);
}

}  // namespace
