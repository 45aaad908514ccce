// The Navigation view's texts: every field of a "navi" snapshot body converted and formatted.
#pragma once

#include "views/view_texts.h"

constexpr int kNavTextCount = 60;  // display controls of the view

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

// The text of each display control for a 424-byte "navi" body (read little-endian), in the order
// of the body's fields; the Zulu and local clocks come after "Zulu year:". A week-day word outside
// 0..6 gives "Week Day:" no entry, so that it keeps the day it shows.
ViewTexts formatNavigation(const unsigned char* body);
