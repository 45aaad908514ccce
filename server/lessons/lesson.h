// A lesson as its file describes it: a name, the grace of its excursions and its steps, each a
// manoeuvre with its targets and the tolerances it is graded against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Manoeuvre : std::uint8_t {
    hold,
    steepTurn,
    slowFlight,
    climb,
    descend,
    approach,
    zones,
    landing,
};
constexpr int kManoeuvreCount = 8;
// The manoeuvres' names as the lesson file and the sheets write them, by Manoeuvre.
extern const char* const kManoeuvreNames[kManoeuvreCount];

// What a step grades.
enum class LessonParameter : std::uint8_t {
    altitude,
    heading,
    speed,
    bank,
    sink,
    g,
    rollOut,
    levelOff,
    stall,
    zones,
};
constexpr int kParameterCount = 10;
// The parameters' names (the lesson file's tolerance keys, the sheets, kes-pilot's --off), and
// the unit each is measured in, by LessonParameter.
extern const char* const kParameterNames[kParameterCount];
extern const char* const kParameterUnits[kParameterCount];

// How far a value may be from its reference: up to `above` over it and `below` under it, each
// kNoLimit when that side is not graded.
constexpr double kNoLimit = 1e300;
struct Tolerance {
    double above = kNoLimit;
    double below = kNoLimit;
};

// A steep turn's side.
enum class TurnSide : std::uint8_t { either, left, right };

// Which sample values a step reads, as bits: kes-log names the columns it needs from them.
enum SampleNeed : std::uint32_t {
    kNeedAltitude = 1u << 0,
    kNeedHeading = 1u << 1,
    kNeedSpeed = 1u << 2,
    kNeedBank = 1u << 3,
    kNeedVerticalSpeed = 1u << 4,
    kNeedHeight = 1u << 5,
    kNeedOnGround = 1u << 6,
    kNeedStall = 1u << 7,
    kNeedG = 1u << 8,
    kNeedCrossings = 1u << 9,
};

struct LessonStep {
    Manoeuvre manoeuvre = Manoeuvre::hold;
    int line = 0;  // its line in the file
    // Targets; a target the step leaves out is taken from the aircraft where the manoeuvre
    // starts (a steep turn's altitude and speed, a slow flight's altitude and heading).
    bool hasAltitude = false, hasHeading = false, hasSpeed = false;
    double altitudeFt = 0, headingDeg = 0, speedKt = 0;
    double bankDeg = 45;
    double timeS = 0;
    TurnSide side = TurnSide::either;
    std::vector<int> zones;  // a zones step's zones, in the order they are to be crossed
    Tolerance tolerance[kParameterCount];
    // The parameters the step grades, in the order of the sheet.
    LessonParameter graded[6] = {};
    int gradedCount = 0;
};

struct Lesson {
    std::string name;
    std::uint32_t graceMs = 2000;
    std::vector<LessonStep> steps;
};

// The sample values the step reads (SampleNeed bits).
std::uint32_t sampleNeeds(const LessonStep& step);
