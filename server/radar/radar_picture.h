// One frame of the Radar as a list of shapes in window pixels; the Win32 adapter draws them as
// they stand.
#pragma once

#include <cstdint>
#include <vector>

// What each shape is drawn with. The colours are 0xRRGGBB.
enum class RadarInk : int {
    Background,
    Ring,          // range rings and the centre cross
    RingLabel,     // their distances
    Trail,         // a connected user's last ten minutes
    Symbol,        // a user with a recent position
    Stale,         // a user whose position is older than kStaleAfterMs
    Selected,      // the user of the users list's selected row
    Label,         // call-sign and altitude, heading line, of a recent or selected position
    StaleLabel,    // the same for a stale one
    Alert,         // symbol and label of a user with an alert on, recent, stale or selected
    Info,          // the line about the selected user
    Zone,          // a user's uploaded transition zone: outline, number, floor and ceiling
    ZoneSelected,  // the same for the selected user's zones, drawn over the others
};

constexpr std::uint32_t kRadarColours[] = {
    0x0C1620,  // Background
    0x24503F,  // Ring
    0x4E9A7E,  // RingLabel
    0x2D6E2D,  // Trail
    0x30FF30,  // Symbol
    0x9A9A9A,  // Stale
    0xFFE020,  // Selected
    0xC8F0C8,  // Label
    0x6E6E6E,  // StaleLabel
    0xFF3030,  // Alert
    0xE8E8E8,  // Info
    0x3C78B4,  // Zone
    0x50B4FF,  // ZoneSelected
};

constexpr std::uint32_t radarColour(RadarInk ink) {
    return kRadarColours[static_cast<int>(ink)];
}

constexpr int kSymbolHalfPx = 3;    // a symbol is a square of 7 x 7 pixels
constexpr int kSelectedRingPx = 8;  // the selected symbol's surrounding circle
constexpr int kHeadingLinePx = 18;  // from the symbol's centre along the heading
constexpr int kTrailStepPx = 3;  // a trail point nearer than this to the last one drawn is left out
constexpr int kRadarTextSize = 48;

struct RadarPoint {
    int x;
    int y;
};

struct RadarRing {
    RadarPoint centre;
    int radius;
    RadarPoint labelAt;  // top-left of the label
    char label[kRadarTextSize];
};

// One trail: points [first, first + count) of RadarPicture::trailPoints, oldest first.
struct RadarTrail {
    int first;
    int count;
};

// One transition zone's outline: points [first, first + count) of RadarPicture::zonePoints, the
// first repeated at the end; its label ("2  1000-2500 ft") at its vertices' mean.
struct RadarZone {
    int slot;
    int first;
    int count;
    RadarInk ink;  // Zone or ZoneSelected
    RadarPoint labelAt;
    char label[kRadarTextSize];
};

// One user's symbol, heading line and label.
struct RadarMark {
    int slot;
    RadarPoint at;
    RadarPoint headingEnd;
    RadarInk symbolInk;  // Symbol, Stale, Selected or Alert
    RadarInk labelInk;   // Label, StaleLabel or Alert
    bool selected;       // also circled
    RadarPoint labelAt;
    char label[kRadarTextSize];
};

struct RadarPicture {
    int width = 0;
    int height = 0;
    RadarPoint centre{0, 0};  // the centre cross
    std::vector<RadarRing> rings;
    std::vector<RadarPoint> trailPoints;
    std::vector<RadarPoint> zonePoints;
    std::vector<RadarZone> zones;  // under the trails and marks; the selected user's last
    std::vector<RadarTrail> trails;
    std::vector<RadarMark> marks;
    RadarPoint infoAt{0, 0};
    char info[kRadarTextSize * 2] = {};  // empty when no user is selected

    void clear() {
        rings.clear();
        zonePoints.clear();
        zones.clear();
        trailPoints.clear();
        trails.clear();
        marks.clear();
        info[0] = '\0';
    }
};
