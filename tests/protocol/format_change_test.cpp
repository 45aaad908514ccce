// "Set var prec" and "Special Var Options" used while a recording's samples flow on loopback: each
// change reaches the flight log whole, at a line boundary, so that no line mixes two formats or
// two reference points (and, under ThreadSanitizer, the edits and the lines race on nothing).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "fake_dialog.h"
#include "flight_recording.h"
#include "recorder/reference_position_dialog.h"
#include "recorder/variable_catalogue.h"
#include "resource.h"
#include "test_server.h"

namespace {

constexpr int kSamples = 20000;

void putDouble(std::string& out, double v) {
    unsigned char b[8];
    std::memcpy(b, &v, 8);  // the test machine is little-endian, as the wire is
    out.append(reinterpret_cast<const char*>(b), 8);
}

// One sample of the list below: an N value and the position of Oriented Position.
std::string sample() {
    std::string s = "regd";
    putDouble(s, 1.5);
    putDouble(s, 45.0);
    putDouble(s, 8.0);
    putDouble(s, 300.0);
    return s;
}

// The operator's "Set" of position 0 in an open "Set var prec" window.
void setFormat(FakeDialog& w, const char* precision, bool scientific) {
    w.selection[IDC_VP_POSITIONS] = 0;
    w.texts[IDC_VP_PRECISION] = precision;
    w.checks[IDC_VP_SCIENTIFIC] = scientific;
    w.checks[IDC_VP_NORMAL] = !scientific;
    w.command(IDC_VP_SET);
}

// "Special Var Options" opened afresh and its OK with the four numbers.
void setReference(ServerState& state, const char* lat, const char* lon, const char* alt,
                  const char* heading) {
    ReferencePositionDialog logic(state);
    FakeDialog w(logic);
    w.texts[IDC_SV_LATITUDE] = lat;
    w.texts[IDC_SV_LONGITUDE] = lon;
    w.texts[IDC_SV_ALTITUDE] = alt;
    w.texts[IDC_SV_HEADING] = heading;
    w.command(kOkCommandId);
}

TEST(FormatChange, EachEditIsTakenWholeAtALineBoundary) {
    TestServer server(1);
    auto client = admitted(server, "ALPHA");
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == 1; }));
    ServerState& state = server.state;
    state.slots.selectedSlot = 0;
    UserSlot& s = state.slots.slot(0);

    FakeOwner panel(0x2000);
    openFlightRecorder(panel, state);
    FakeDialog recorder(*panel.back().logic, panel.back().handle);
    recorder.selection[IDC_FR_VAR_LIST] = 1;
    recorder.command(IDC_FR_ADD_N);
    recorder.selection[IDC_FR_VAR_LIST] = VariableCatalogue::kOrientedPositionRow;
    recorder.command(IDC_FR_ADD_N);
    ASSERT_EQ(recorder.opened.size(), 1u);  // "Special Var Options", opened by the add
    recorder.texts[IDC_FR_DELAY] = "10";
    recorder.texts[IDC_FR_MEASURE] = std::to_string(kSamples);
    recorder.command(IDC_FR_REGISTER);
    ASSERT_TRUE(recorder.boxes.empty()) << recorder.boxes.front().text;
    // "Set var prec" from the recorder window, on the selected user's formats.
    recorder.command(IDC_FR_SET_PRECISION);
    ASSERT_EQ(recorder.opened.size(), 2u);
    FakeDialog precision(*recorder.opened.back().logic, recorder.opened.back().handle);
    setFormat(precision, "2", false);
    setReference(state, "45", "8", "300", "0");

    std::atomic<bool> flowing{true};
    std::thread pilot([&] {
        const std::string one = sample();
        std::string block;
        ASSERT_TRUE(client->send("regs"));
        for (int k = 0; k < kSamples; ++k) {
            block += one;
            if (block.size() > 3000 || k == kSamples - 1) {
                ASSERT_TRUE(client->send(block));
                block.clear();
            }
        }
        ASSERT_TRUE(client->send("rege"));
        flowing = false;
    });
    // The operator's edits, as fast as the window takes them, while the samples come in.
    int edits = 0;
    while (flowing.load() || s.recordingActive.load() == kOn) {
        const bool odd = edits % 2 != 0;
        setFormat(precision, odd ? "9" : "2", odd);
        if (odd)
            setReference(state, "45", "8", "300", "0");
        else
            setReference(state, "45.001", "8.002", "250", "90");
        ++edits;
    }
    pilot.join();

    const auto lines = logLines(s.userDir + "/Regflt");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kSamples));
    std::set<std::string> values, positions;
    for (const std::string& line : lines) {
        const std::size_t at = line.find("PosX: ");
        ASSERT_NE(at, std::string::npos) << line;
        const std::string value = line.substr(0, at);
        // Precision and notation of one "Set", never the precision of one and the other's notation.
        ASSERT_TRUE(value == "1.50   " || value == "1.500000000e+00   ") << line;
        values.insert(value);
        positions.insert(line.substr(at));
    }
    // The point written as the sample's own gives zeros (one of them negative), in scientific
    // notation; the other point gives one other text. A line that mixed the two points' fields
    // would give a third.
    EXPECT_EQ(positions.count("PosX: 0.000000e+00  PosY: -0.000000e+00  PosZ: 0.000000e+00   "),
              1u);
    EXPECT_LE(positions.size(), 2u);
    EXPECT_EQ(values.size(), 2u) << "the edits came after the last line";
}

}  // namespace
