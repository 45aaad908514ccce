// The Radar's plan: positions projected north-up around a centre, the scale with its zoom and pan,
// the range-ring step, the scale that fits everyone, and finding the symbol under a click.
#pragma once

#include <cmath>

struct GeoPoint {
    double latitudeDeg = 0;
    double longitudeDeg = 0;
};

// Nautical miles east and north of a centre.
struct PlanOffset {
    double eastNm = 0;
    double northNm = 0;
};

struct ScreenPoint {
    double x = 0;
    double y = 0;
};

constexpr double kNmPerDeg = 60;        // a minute of latitude is a nautical mile
constexpr double kDefaultPxPerNm = 60;  // before anyone is fitted, and for a single user
constexpr double kMinPxPerNm = 0.01;    // about 50 000 nm across the window: the whole Earth
constexpr double kMaxPxPerNm = 50000;   // about 1 m to the pixel
constexpr double kZoomStep = 1.25;      // one button press or wheel notch
constexpr double kMinRingPx = 60;       // rings are at least this far apart
// Room the fit leaves at the sides, for the labels right of the symbols, and at the top and
// bottom, for the buttons and the selected user's line.
constexpr int kFitMarginXPx = 90;
constexpr int kFitMarginYPx = 50;
constexpr double kHitRadiusPx = 8;  // a click this close to a symbol picks it

// A longitude difference taken the short way round; the remainder only when it is needed, as it
// is slow where the C library computes it in software.
inline double shortWayDeg(double dLon) {
    return dLon > 180 || dLon < -180 ? std::remainder(dLon, 360.0) : dLon;
}

// Where p lies from centre on a flat plan around the centre: a minute of latitude is one
// nautical mile, a minute of longitude the cosine of the centre's latitude of one. The longitude
// difference is taken the short way round.
PlanOffset planOffset(GeoPoint centre, GeoPoint p);

// The point at offset d from centre, the inverse of planOffset.
GeoPoint offsetPoint(GeoPoint centre, PlanOffset d);

// The ring step in nautical miles: the smallest 1, 2 or 5 times a power of ten whose rings are at
// least kMinRingPx apart at the scale.
double ringStepNm(double pxPerNm);

// What the window shows: a centre at the middle of a viewport and a scale in pixels per nautical
// mile, north up.
class RadarScope {
  public:
    void setViewport(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    GeoPoint centre() const { return centre_; }
    double pxPerNm() const { return pxPerNm_; }

    // planOffset, with the centre's scale of longitude kept. Inline even where the build is for
    // size, as it runs per point: in the 32-bit build a call per point was four fifths of the
    // Track pane's time.
    [[gnu::always_inline]] ScreenPoint toScreen(GeoPoint p) const {
        const double east = shortWayDeg(p.longitudeDeg - centre_.longitudeDeg) * nmPerDegLon_;
        const double north = (p.latitudeDeg - centre_.latitudeDeg) * kNmPerDeg;
        return {width_ / 2.0 + east * pxPerNm_, height_ / 2.0 - north * pxPerNm_};
    }
    GeoPoint toGeo(ScreenPoint s) const;

    // Centres on the middle of the points' extent at the largest scale that shows them all with
    // the fit's margins to spare (kDefaultPxPerNm when they all stand on one spot). No points:
    // nothing changes.
    void fit(const GeoPoint* points, int count) {
        fit(points, count, kFitMarginXPx, kFitMarginYPx);
    }
    // The same with margins of the caller's own at each side and at the top and bottom.
    void fit(const GeoPoint* points, int count, int marginXPx, int marginYPx);
    // Scales by factor about the screen point s, which keeps showing the same place.
    void zoom(double factor, ScreenPoint s);
    // Moves the plan with the mouse: what was at (x, y) is then at (x + dx, y + dy).
    void pan(double dx, double dy);
    void centreOn(GeoPoint p);

  private:
    GeoPoint centre_;
    double nmPerDegLon_ = 60;  // at the centre's latitude, kept with it: toScreen runs per point
    double pxPerNm_ = kDefaultPxPerNm;
    int width_ = 0;
    int height_ = 0;
};

// The index of the symbol nearest to s within kHitRadiusPx, or -1.
int hitSymbol(const ScreenPoint* symbols, int count, ScreenPoint s);
