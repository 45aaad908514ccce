// The Alert limits dialog: the limits it shows, what OK takes and refuses, Cancel, and the
// Alerts.txt it writes.
#include "alerts/alert_limits_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "alerts/alert_limits.h"
#include "fake_dialog.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"

namespace {

constexpr const char* kOldFile = "bank 45\r\n";

// A server folder with an Alerts.txt, limits in force as start-up left them, and the dialog
// opened over a window.
struct AlertLimitsDialog : ::testing::Test {
    TempDir dir;
    ServerState state;
    FakeOwner board{0x700};

    void SetUp() override {
        state.serverDir = dir.path;
        std::ofstream(dir.file("Alerts.txt"), std::ios::binary) << kOldFile;
        state.alerts.setLimits = {45, -1, 3, 1200.5, 800};
        state.alerts.limits = state.alerts.setLimits;
    }
    // Opens the dialog and runs it as the host would.
    FakeDialog& open() {
        openAlertLimitsDialog(board, state);
        EXPECT_EQ(board.opened.size(), 1u);
        EXPECT_EQ(board.back().resourceId, IDD_ALERT_LIMITS);
        EXPECT_TRUE(board.back().modal);
        dialog_ = std::make_unique<FakeDialog>(*board.back().logic, board.back().handle);
        return *dialog_;
    }
    // Nothing taken: the limits in force, the handover and the file as they were.
    void expectUnchanged() {
        EXPECT_EQ(state.alerts.limitsSet.load(), 0);
        EXPECT_EQ(state.alerts.setLimits.bankDeg, 45);
        EXPECT_EQ(dir.read("Alerts.txt"), kOldFile);
    }

  private:
    std::unique_ptr<FakeDialog> dialog_;
};

// The five limits, and the persistence: onset and clear 1 s and no margins unless given.
struct Persistence {
    const char *onset = "1", *clear = "1", *bankMargin = "0", *gMargin = "0", *sinkMargin = "0";
};
void fill(FakeDialog& d, const char* bank, const char* gLow, const char* gHigh, const char* sink,
          const char* height, const Persistence& p = {}) {
    d.texts[IDC_AL_BANK] = bank;
    d.texts[IDC_AL_G_LOW] = gLow;
    d.texts[IDC_AL_G_HIGH] = gHigh;
    d.texts[IDC_AL_SINK] = sink;
    d.texts[IDC_AL_SINK_HEIGHT] = height;
    d.texts[IDC_AL_ONSET] = p.onset;
    d.texts[IDC_AL_CLEAR] = p.clear;
    d.texts[IDC_AL_BANK_MARGIN] = p.bankMargin;
    d.texts[IDC_AL_G_MARGIN] = p.gMargin;
    d.texts[IDC_AL_SINK_MARGIN] = p.sinkMargin;
}

TEST_F(AlertLimitsDialog, ShowsTheLimitsInForce) {
    FakeDialog& d = open();
    EXPECT_EQ(d.texts[IDC_AL_BANK], "45");
    EXPECT_EQ(d.texts[IDC_AL_G_LOW], "-1");
    EXPECT_EQ(d.texts[IDC_AL_G_HIGH], "3");
    EXPECT_EQ(d.texts[IDC_AL_SINK], "1200.5");
    EXPECT_EQ(d.texts[IDC_AL_SINK_HEIGHT], "800");
    EXPECT_EQ(d.texts[IDC_AL_ONSET], "1");
    EXPECT_EQ(d.texts[IDC_AL_CLEAR], "1");
    EXPECT_EQ(d.texts[IDC_AL_BANK_MARGIN], "2");
    EXPECT_EQ(d.texts[IDC_AL_G_MARGIN], "0.1");
    EXPECT_EQ(d.texts[IDC_AL_SINK_MARGIN], "100");
}

TEST_F(AlertLimitsDialog, OkHandsTheLimitsOverAndWritesAlertsTxt) {
    FakeDialog& d = open();
    fill(d, " 50 ", "-2", "4.25", "1800", "0", {"0.5", "2", "3", "0.25", "150"});
    EXPECT_TRUE(d.command(kOkCommandId));
    EXPECT_TRUE(d.boxes.empty());
    EXPECT_TRUE(d.closed);
    // Handed over for the connection thread's next snapshot; its own copy is not touched here.
    EXPECT_EQ(state.alerts.limitsSet.load(), 1);
    EXPECT_EQ(state.alerts.setLimits.bankDeg, 50);
    EXPECT_EQ(state.alerts.setLimits.gMax, 4.25);
    EXPECT_EQ(state.alerts.limits.bankDeg, 45);
    EXPECT_EQ(dir.read("Alerts.txt"),
              "# KES-Server alert limits: one name and its value a line (see the operator's "
              "guide)\r\nbank 50\r\ng-min -2\r\ng-max 4.25\r\nsink 1800\r\nsink-height 0\r\n"
              "onset 0.5\r\nclear 2\r\nbank-margin 3\r\ng-margin 0.25\r\nsink-margin 150\r\n"
              "watch-every-user on\r\n");
    EXPECT_EQ(state.alerts.setLimits.onsetS, 0.5);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Alerts.new")));
}

TEST_F(AlertLimitsDialog, ABadFieldIsNamedWithItsRangeAndNothingIsTaken) {
    const struct {
        const char *bank, *gLow, *gHigh, *sink, *height;
        const char* message;
        Persistence p = {};
    } cases[] = {
        {"0", "-1", "3", "1200", "800", "Bank must be a number above 0 and at most 180 (degrees)"},
        {"180.5", "-1", "3", "1200", "800", "Bank must be"},
        {"-30", "-1", "3", "1200", "800", "Bank must be"},
        {"sixty", "-1", "3", "1200", "800", "Bank must be"},
        {"60 deg", "-1", "3", "1200", "800", "Bank must be"},
        {"", "-1", "3", "1200", "800", "Bank must be"},
        {"60", "3", "3", "1200", "800", "G low must be a number below G high"},
        {"60", "4", "3", "1200", "800", "G low must be"},
        {"60", "low", "3", "1200", "800", "G low must be"},
        {"60", "-1", "", "1200", "800", "G high must be a number above G low"},
        {"60", "-1", "3", "0", "800", "Sink rate must be a number above 0 (ft/min)"},
        {"60", "-1", "3", "-1500", "800", "Sink rate must be"},
        {"60", "-1", "3", "1e999", "800", "Sink rate must be"},
        {"60", "-1", "3", "1200", "-1", "Sink height must be a number of 0 or more (ft)"},
        {"60", "-1", "3", "1200", "nan", "Sink height must be"},
        {"60", "-1", "3", "1200", "800", "Onset must be a number of 0 to 60 (s)", {"61"}},
        {"60", "-1", "3", "1200", "800", "Clear must be a number of 0 to 60 (s)", {"1", "-1"}},
        {"60",
         "-1",
         "3",
         "1200",
         "800",
         "Bank margin must be a number of 0 or more, below Bank (degrees)",
         {"1", "1", "60"}},
        {"60",
         "-1",
         "3",
         "1200",
         "800",
         "G margin must be a number of 0 or more",
         {"1", "1", "0", "2"}},
        {"60",
         "-1",
         "3",
         "1200",
         "800",
         "Sink margin must be a number of 0 or more, below Sink rate (ft/min)",
         {"1", "1", "0", "0", "1200"}},
        // The first bad field in the dialog's order is the one named.
        {"0", "-1", "3", "0", "-1", "Bank must be"},
    };
    FakeDialog& d = open();
    for (const auto& c : cases) {
        fill(d, c.bank, c.gLow, c.gHigh, c.sink, c.height, c.p);
        d.boxes.clear();
        EXPECT_TRUE(d.command(kOkCommandId));
        ASSERT_EQ(d.boxes.size(), 1u) << c.message;
        EXPECT_EQ(d.boxes[0].text.rfind(c.message, 0), 0u) << d.boxes[0].text;
        EXPECT_EQ(d.boxes[0].caption, "Error");
        EXPECT_EQ(d.boxes[0].icon, MessageIcon::Error);
        EXPECT_FALSE(d.closed) << c.message;  // the operator mends the field
        expectUnchanged();
    }
    // The edges themselves are within.
    fill(d, "180", "-1", "-0.5", "0.5", "0");
    d.boxes.clear();
    EXPECT_TRUE(d.command(kOkCommandId));
    EXPECT_TRUE(d.boxes.empty());
    EXPECT_TRUE(d.closed);
}

TEST_F(AlertLimitsDialog, CancelChangesNothing) {
    FakeDialog& d = open();
    fill(d, "70", "-1", "3", "1200", "800");
    EXPECT_TRUE(d.command(kCancelCommandId));
    EXPECT_TRUE(d.closed);
    EXPECT_TRUE(d.boxes.empty());
    expectUnchanged();
}

TEST_F(AlertLimitsDialog, AFailedWriteSaysSoAndKeepsTheOldFileWhole) {
    // A folder where the new file would be written: it cannot be created.
    std::filesystem::create_directory(dir.file("Alerts.new"));
    FakeDialog& d = open();
    fill(d, "70", "-1", "3", "1200", "800");
    EXPECT_TRUE(d.command(kOkCommandId));
    ASSERT_EQ(d.boxes.size(), 1u);
    EXPECT_EQ(d.boxes[0].text,
              "Alerts.txt could not be written: the new limits are in force until the server "
              "stops, and the file keeps the ones before");
    EXPECT_EQ(d.boxes[0].caption, "Error");
    EXPECT_TRUE(d.closed);
    EXPECT_EQ(state.alerts.limitsSet.load(), 1);  // in force all the same
    EXPECT_EQ(state.alerts.setLimits.bankDeg, 70);
    EXPECT_EQ(dir.read("Alerts.txt"), kOldFile);
}

TEST(AlertLimitsFileWriting, TheWrittenFileReadsBackAsTheSameLimits) {
    EXPECT_EQ(formatAlertLimits(AlertLimits{}), kDefaultAlertLimitsText);
    const AlertLimits odd{0.1,  -1e-7, 123456.789, 1.0 / 3, 1e15, 0.25,
                          59.5, 0.05,  1e-3,       0.125,   false};
    TempDir dir;
    ASSERT_TRUE(saveAlertLimits(dir.file("Alerts.txt"), odd));
    AlertLimits back;
    ASSERT_TRUE(parseAlertLimits(dir.read("Alerts.txt"), back));
    EXPECT_EQ(back.bankDeg, odd.bankDeg);
    EXPECT_EQ(back.gMin, odd.gMin);
    EXPECT_EQ(back.gMax, odd.gMax);
    EXPECT_EQ(back.sinkFtMin, odd.sinkFtMin);
    EXPECT_EQ(back.sinkBelowFt, odd.sinkBelowFt);
    EXPECT_EQ(back.onsetS, odd.onsetS);
    EXPECT_EQ(back.clearS, odd.clearS);
    EXPECT_EQ(back.bankMarginDeg, odd.bankMarginDeg);
    EXPECT_EQ(back.gMargin, odd.gMargin);
    EXPECT_EQ(back.sinkMarginFtMin, odd.sinkMarginFtMin);
    EXPECT_FALSE(back.watchEveryUser);
    // Written again over the file it replaces.
    ASSERT_TRUE(saveAlertLimits(dir.file("Alerts.txt"), AlertLimits{}));
    EXPECT_EQ(dir.read("Alerts.txt"), kDefaultAlertLimitsText);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Alerts.new")));
}

}  // namespace
