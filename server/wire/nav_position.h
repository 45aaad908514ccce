// The position and motion fields of a "navi" body in the units the operator reads.
#pragma once

// The position and motion fields of a "navi" body, converted as the view shows them; the Radar
// takes its tracks from the same conversions.
struct NavPosition {
    double latitudeDeg;    // degrees, from metres along a meridian (40007000 m round)
    double longitudeDeg;   // degrees, from 2^48 parts of a turn
    double altitudeFt;     // feet, from metres
    double northSpeedFtS;  // as sent
    double eastSpeedFtS;
    double headingTrueDeg;
};
NavPosition navPosition(const unsigned char* body);
