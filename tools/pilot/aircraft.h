// The simulated aircraft: a deterministic flight whose state at any time drives every answer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exceedance.h"
#include "lesson_flight.h"

namespace pilot {

enum class FlightKind { Circuit, Track };

// What the options choose about the flight. Positions are degrees, heights feet, speeds knots.
struct FlightOptions {
    FlightKind kind = FlightKind::Circuit;
    double homeLat = 45.6300;  // the field; the NAV1 station stands on it
    double homeLon = 8.7230;
    double fieldElevationFt = 768.0;
    double altitudeFt = 1768.0;     // circuit or track height above sea level
    double speedKt = 100.0;         // indicated airspeed
    double radiusM = 3000.0;        // circuit radius around the field
    double trackHeadingDeg = 90.0;  // true heading of a track
    double magVarDeg = 2.0;         // east variation: magnetic = true - variation
    // Flown beyond the alerts' limits at these times (see Aircraft::setExceedanceOrigin).
    std::vector<Exceedance> exceedances;
    // A lesson flown instead of the circuit or the track, its time counted from the same origin
    // as the exceedances'.
    LessonFlightOptions lesson;
};

// A position in the flat local frame around the field: metres north and east of it.
struct LocalPoint {
    double north = 0;
    double east = 0;
};

// One waypoint of the GPS flight plan.
struct Waypoint {
    std::string name;
    double lat = 0;
    double lon = 0;
};

// The aircraft at one instant.
struct AircraftState {
    double t = 0;  // seconds since the flight began
    double lat = 0, lon = 0, altFt = 0;
    double groundElevFt = 0;
    double headingTrueDeg = 0, headingMagDeg = 0, magVarDeg = 0;
    double iasKt = 0, tasKt = 0, gsKt = 0;
    double northFps = 0, eastFps = 0, vsFpm = 0;
    double pitchDeg = 0, bankDeg = 0, turnRateDps = 0;
    double gForce = 1, mach = 0, aoaDeg = 0;
    bool onGround = false;
    bool stallWarning = false;  // on below 48 kt in any case
    // Zulu clock (local time is Zulu: the time zone is 0).
    int year = 0, month = 0, monthDay = 0, dayOfYear = 0, weekDay = 0;  // weekDay 0 = Monday
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int secondsOfDay = 0;
    // GPS flight plan: the active waypoint (index into the plan) and the one before it.
    int activeWp = 0;
    int wpCount = 0;
    Waypoint wp, prevWp;
    double wpDistanceM = 0, wpBearingTrueDeg = 0, crossTrackM = 0, legTrueDeg = 0;
};

// Conversions between the local frame and latitude and longitude, with the Earth of the logs
// (40007000 m around the poles, 40075000 m around the equator).
double metresPerDegreeLat();
double metresPerDegreeLon(double latDeg);
LocalPoint toLocal(const FlightOptions& o, double lat, double lon);
void toLatLon(const FlightOptions& o, LocalPoint p, double& lat, double& lon);
double bearingDeg(LocalPoint from, LocalPoint to);  // true, 0 to 360
double distanceM(LocalPoint a, LocalPoint b);
double wrap360(double deg);
double wrap180(double deg);

class Aircraft {
  public:
    explicit Aircraft(FlightOptions options = {});
    const FlightOptions& options() const { return options_; }
    // The state at t seconds after the start; the same t always gives the same state.
    AircraftState at(double t) const;
    // The flight time the exceedances' times count from (the pilot's first admission).
    void setExceedanceOrigin(double t) { exceedOriginS_ = t; }

  private:
    AircraftState normalAt(double t) const;  // without the exceedances
    AircraftState lessonAt(double t) const;

    FlightOptions options_;
    std::shared_ptr<const LessonFlight> lessonFlight_;
    double exceedOriginS_ = 0;
};

}  // namespace pilot
