// Scripted exceedances: a time in the flight during which the aircraft flies beyond one of the
// limits the server's alerts watch, and flies normally again afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pilot {

struct AircraftState;

enum class ExceedKind { Stall, Overspeed, Bank, G, Sink };

// One --exceed ALERT@PILOT:FROM-TO. The times count from the pilot's first admission.
struct Exceedance {
    ExceedKind kind = ExceedKind::Stall;
    int pilot = 0;  // 1-based index within --pilots; 0: every pilot
    double fromS = 0;
    double toS = 0;
};

// The alert's name as --exceed takes it ("stall", "overspeed", "bank", "g", "sink").
const char* exceedName(ExceedKind kind);

// Parses "ALERT@PILOT:FROM-TO" or "ALERT:FROM-TO". True with `out` set; false with `why` saying
// what is wrong, for the error message.
bool parseExceedance(const std::string& text, Exceedance& out, std::string& why);

// What each exceedance flies, sized against the server's default limits with a margin.
constexpr double kStallKt = 40;         // the stall warning comes on below 48 kt
constexpr double kOverspeedKt = 180;    // the overspeed warning comes on above 163 kt
constexpr double kExceedBankDeg = 70;   // limit 60; 2.9 g in the turn, within the G limit
constexpr double kExceedG = 4.5;        // limit 3.8
constexpr double kSinkFpm = 2500;       // limit 1500 ft/min below 1000 ft above the ground
constexpr double kSinkStartFt = 900;    // the descent starts at most this high above the ground
constexpr double kSinkFloorFt = 100;    // and levels off this high
constexpr double kClimbBackFpm = 1000;  // after the sink, back up to the flight's height

// Turns the normal flight's state `s` (at flight time s.t) into the one the exceedances fly; their
// times count from the flight time `originS`. `normal` gives the normal flight's state at any
// time: a sink descends from it and climbs back to it. The track over the ground stays the
// normal one; the instruments fly the exceedance.
void applyExceedances(AircraftState& s, const std::vector<Exceedance>& list, double originS,
                      const std::function<AircraftState(double)>& normal);

}  // namespace pilot
