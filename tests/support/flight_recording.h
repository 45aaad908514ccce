// A flight recording set up as the operator does it, and its log read back: the Flight recorder
// window's Register for one user of a TestServer, and the lines of a flight log.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fake_dialog.h"
#include "recorder/flight_recorder_dialog.h"
#include "resource.h"
#include "test_server.h"

// One variable of the list: its catalogue row and the type button that adds it (IDC_FR_ADD_B...).
using RecordedVar = std::pair<int, int>;

// The operator's Register for slot i: the variables, the delay and a Fix number of samples. The
// window is closed afterwards; the recording goes on without it.
inline void registerRecording(TestServer& server, int i, const std::vector<RecordedVar>& vars,
                              int delayMs, int samples) {
    server.state.slots.selectedSlot = i;
    FakeOwner panel(0x2000 + 0x100 * static_cast<WindowHandle>(i));
    openFlightRecorder(panel, server.state);
    ASSERT_EQ(panel.opened.size(), 1u);
    FakeDialog w(*panel.back().logic, panel.back().handle);
    for (const RecordedVar& v : vars) {
        w.selection[IDC_FR_VAR_LIST] = v.first;
        w.command(v.second);
    }
    w.texts[IDC_FR_DELAY] = std::to_string(delayMs);
    w.texts[IDC_FR_MEASURE] = std::to_string(samples);
    w.command(IDC_FR_REGISTER);
    EXPECT_TRUE(w.boxes.empty()) << "slot " << i << ": " << w.boxes.front().text;
    EXPECT_EQ(w.getText(IDC_FR_STATUS), "REGISTERING THE FLIGHT");
    w.command(IDC_FR_CLOSE);
}

// The lines of a log file without their CR LF; a last line without one is marked "<no CR LF>".
inline std::vector<std::string> logLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}
