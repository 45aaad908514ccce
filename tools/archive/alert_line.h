// One line of a server's alerts log: its time, call-sign, alert, start or end, and the value
// with its unit when the alert has one.
#pragma once

#include <string>
#include <string_view>

struct AlertLine {
    std::string time;  // as written: "2026-03-07 09:05:04" (local) or "2027-01-05T04:10:12.345Z"
    std::string callSign;
    std::string kind;
    bool start = false;
    bool hasValue = false;
    double value = 0;
    std::string unit;
    // A scenario's action ("ALPHA   scenario   zone 2: fail engine 1"): no alert, passed over.
    bool scenario = false;
};

// Reads one line (without its line end); false with what is wrong in `error`.
bool parseAlertLine(std::string_view line, AlertLine& out, std::string& error);
