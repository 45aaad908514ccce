// The flight of a lesson: each step flown within its tolerances, after a lead-in that holds the
// first step's targets, with chosen steps flown out of one tolerance for longer than the grace
// (--off). Computed once, as points every 50 ms, and read back at any time of the flight.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lessons/lesson.h"

namespace pilot {

struct AircraftState;

// One --off STEP@PILOT:PARAMETER.
struct LessonOff {
    int step = 1;   // 1-based
    int pilot = 0;  // 1-based within --pilots; 0: every pilot
    LessonParameter parameter = LessonParameter::altitude;
};

// Parses "STEP@PILOT:PARAMETER" or "STEP:PARAMETER"; false with `why` for the error message.
bool parseLessonOff(const std::string& text, LessonOff& out, std::string& why);
// Whether the step grades the parameter and the simulator can fly it off; false with `why`.
bool canFlyOff(const Lesson& lesson, const LessonOff& off, std::string& why);

// What the lesson's flight needs from the options.
struct LessonFlightOptions {
    std::shared_ptr<const Lesson> lesson;  // null: no lesson flown
    std::vector<LessonOff> offs;
    double leadS = 20;  // the first step's targets held this long before it is flown
};

// The aircraft's state along the lesson's flight.
class LessonFlight {
  public:
    // `startNorth`, `startEast`: where the flight starts, in metres from the field;
    // `fieldFt`: the field's elevation; `cruiseFt`, `cruiseKt`: the flight's height and speed
    // where the first step does not give them.
    LessonFlight(const LessonFlightOptions& options, double startNorth, double startEast,
                 double fieldFt, double cruiseFt, double cruiseKt);

    struct Point {
        double north = 0, east = 0;
        double altFt = 0, headingMagDeg = 0, iasKt = 0, bankDeg = 0, vsFpm = 0, g = 1;
        bool onGround = false, stall = false;
    };
    // The state t seconds after the flight began (the last point's after its end).
    const Point& at(double t) const;
    double durationS() const { return static_cast<double>(points_.size()) * kStepS; }

    static constexpr double kStepS = 0.05;

  private:
    std::vector<Point> points_;
};

}  // namespace pilot
