// The Track pane's picture: the samples projected through the Radar's scope, thinned to what the
// pane can show, coloured by altitude, and framed with the legend, the scale bar and the marks.
#include "graph/track_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "radar/radar_scope.h"

namespace {

constexpr double kMaxAltitudeFt = 1e6;
constexpr double kMaxTimeS = std::numeric_limits<double>::max();  // finite
constexpr double kCoordinateLimit = 16000;  // Windows 9x draws with 16-bit coordinates
constexpr std::size_t kMinPointLimit = 1024;
constexpr int kFrameInsetPx = 2;    // the frame from the pane's left and right edges
constexpr int kTextTopPx = 3;       // a strip's text from the strip's top
constexpr int kLegendTextPx = 64;   // room left of the swatches for the lowest altitude
constexpr int kSwatchWidthPx = 14;  // one band of the legend
constexpr int kMinSwatchWidthPx = 3;
constexpr int kNorthRoomPx = 24;     // the north arrow's room at the right of the legend's strip
constexpr int kScaleBarMaxPx = 150;  // the scale bar is a round length up to this long
constexpr int kCursorLabelPx = 64;   // room right of the cursor for its altitude

[[gnu::always_inline]] inline bool usable(const TrackSample& s) {
    // Written so that a NaN fails every comparison.
    return s.latitudeDeg >= -90 && s.latitudeDeg <= 90 && s.longitudeDeg >= -360 &&
           s.longitudeDeg <= 360 && s.altitudeFt >= -kMaxAltitudeFt &&
           s.altitudeFt <= kMaxAltitudeFt && std::abs(s.timeS) <= kMaxTimeS;
}

[[gnu::always_inline]] inline GeoPoint geo(const TrackSample& s) {
    return {s.latitudeDeg, s.longitudeDeg};
}

// Rounded half away from zero, inline, as there is one per point kept.
[[gnu::always_inline]] inline int toPixel(double v) {
    v = std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
    return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}

TrackPixel pixel(ScreenPoint s) {
    return {toPixel(s.x), toPixel(s.y)};
}

bool near(TrackPixel a, TrackPixel b, int stepPx) {
    return std::abs(a.x - b.x) < stepPx && std::abs(a.y - b.y) < stepPx;
}

// The largest of 1, 2 or 5 times a power of ten that is not above nm.
double roundLengthBelow(double nm) {
    const double power = std::pow(10.0, std::floor(std::log10(nm)));
    for (const double m : {5.0, 2.0}) {
        if (power * m <= nm * (1 + 1e-9)) return power * m;
    }
    return power;
}

void addText(TrackPicture& p, TrackPixel at, TrackAlign align, TrackInk ink, const char* format,
             double value) {
    TrackText t;
    t.at = at;
    t.align = align;
    t.ink = ink;
    std::snprintf(t.text, sizeof t.text, format, value);
    p.texts.push_back(t);
}

void addLine(TrackPicture& p, TrackPixel from, TrackPixel to, TrackInk ink) {
    p.lines.push_back({from, to, ink});
}

// The frame around the track and the north arrow, top right in the legend's strip.
void addFrame(TrackPicture& p) {
    p.boxes.push_back({kFrameInsetPx, kTrackStripPx, p.width - kFrameInsetPx,
                       p.height - kTrackStripPx, TrackInk::Frame, false});
    const int x = p.width - 12;
    addLine(p, {x, kTrackStripPx - 4}, {x, 3}, TrackInk::Frame);
    addLine(p, {x, 3}, {x - 4, 7}, TrackInk::Frame);
    addLine(p, {x, 3}, {x + 4, 7}, TrackInk::Frame);
    addText(p, {x - 7, kTextTopPx}, TrackAlign::Right, TrackInk::Text, "N", 0);
}

// The altitude range as the ramp's swatches, between its lowest and highest altitude.
void addLegend(TrackPicture& p) {
    const int left = 8 + kLegendTextPx;
    addText(p, {left - 4, kTextTopPx}, TrackAlign::Right, TrackInk::Text, "%.0f ft", p.lowFt);
    const int bands = p.highFt > p.lowFt ? kTrackRampSteps : 1;
    // Narrower swatches in a narrow pane, to leave the highest altitude and "N" their room.
    const int room = p.width - left - kLegendTextPx - kNorthRoomPx;
    const int swatch = std::clamp(room / bands, kMinSwatchWidthPx, kSwatchWidthPx);
    for (int k = 0; k < bands; ++k)
        p.boxes.push_back({left + k * swatch, 6, left + (k + 1) * swatch, 14, rampInk(k), true});
    if (bands > 1)
        addText(p, {left + bands * swatch + 4, kTextTopPx}, TrackAlign::Left, TrackInk::Text,
                "%.0f ft", p.highFt);
}

// A round length at the scale, bottom left in its strip, with its length in nautical miles.
void addScaleBar(TrackPicture& p) {
    const int longest = std::max(std::min(kScaleBarMaxPx, p.width / 3), 4);
    p.scaleNm = roundLengthBelow(longest / p.pxPerNm);
    const int x0 = 8;
    const int x1 = x0 + toPixel(p.scaleNm * p.pxPerNm);
    const int y = p.height - kTrackStripPx / 2;
    addLine(p, {x0, y}, {x1, y}, TrackInk::Scale);
    addLine(p, {x0, y - 3}, {x0, y + 4}, TrackInk::Scale);
    addLine(p, {x1, y - 3}, {x1, y + 4}, TrackInk::Scale);
    addText(p, {x1 + 6, p.height - kTrackStripPx + kTextTopPx}, TrackAlign::Left, TrackInk::Text,
            "%g nm", p.scaleNm);
}

void addMarks(TrackPicture& p) {
    p.circles.push_back({p.start, kTrackMarkPx, TrackInk::Start});
    p.boxes.push_back({p.end.x - kTrackMarkPx, p.end.y - kTrackMarkPx, p.end.x + kTrackMarkPx + 1,
                       p.end.y + kTrackMarkPx + 1, TrackInk::End, true});
    if (!p.hasCursor) return;
    const TrackPixel c = p.cursor;
    const int arm = kTrackCursorPx + 4;
    p.circles.push_back({c, kTrackCursorPx, TrackInk::Cursor});
    addLine(p, {c.x - arm, c.y}, {c.x + arm + 1, c.y}, TrackInk::Cursor);
    addLine(p, {c.x, c.y - arm}, {c.x, c.y + arm + 1}, TrackInk::Cursor);
    // Its altitude above and to the right of it, or to the left near the right edge.
    const bool right = c.x + arm + kCursorLabelPx <= p.width;
    addText(p, {right ? c.x + arm : c.x - arm, c.y - arm - 12},
            right ? TrackAlign::Left : TrackAlign::Right, TrackInk::Cursor, "%.0f ft",
            p.cursorAltitudeFt);
}

// Thins the kept points again with a larger step, as the first thinning would have.
void thinAgain(TrackPicture& p, int stepPx) {
    std::size_t kept = 1;
    for (std::size_t k = 1; k < p.points.size(); ++k) {
        if (near(p.points[k], p.points[kept - 1], stepPx)) continue;
        p.points[kept] = p.points[k];
        p.bands[kept] = p.bands[k];
        ++kept;
    }
    p.points.resize(kept);
    p.bands.resize(kept);
}

// The runs of segments of one band.
void addRuns(TrackPicture& p) {
    for (std::size_t k = 1; k < p.points.size(); ++k) {
        const TrackInk ink = rampInk(p.bands[k]);
        if (!p.runs.empty() && p.runs.back().ink == ink) {
            ++p.runs.back().count;
        } else {
            p.runs.push_back({static_cast<int>(k - 1), 2, ink});
        }
    }
}

}  // namespace

std::size_t trackPointLimit(int widthPx, int heightPx) {
    const std::size_t w = static_cast<std::size_t>(std::clamp(widthPx, 1, kTrackMaxPanePx));
    const std::size_t h = static_cast<std::size_t>(std::clamp(heightPx, 1, kTrackMaxPanePx));
    return std::max(kMinPointLimit, w * h / 8);
}

void TrackPicture::clear() {
    points.clear();
    bands.clear();
    runs.clear();
    boxes.clear();
    circles.clear();
    lines.clear();
    texts.clear();
    samplesUsed = 0;
    stepPx = kTrackStepPx;
    pxPerNm = scaleNm = lowFt = highFt = 0;
    start = end = cursor = {0, 0};
    hasCursor = false;
    cursorAltitudeFt = 0;
}

namespace {

void addLabel(TrackPicture& p, TrackPixel at, TrackInk ink, const char* text) {
    TrackText t;
    t.at = at;
    t.align = TrackAlign::Left;
    t.ink = ink;
    std::snprintf(t.text, sizeof t.text, "%s", text);
    p.texts.push_back(t);
}

// The part of the segment a to b inside the frame (Liang-Barsky); false when none is: a zone's
// sides stay off the legend's and the scale bar's strips.
bool clipToFrame(const TrackPicture& p, ScreenPoint& a, ScreenPoint& b) {
    const double left = kFrameInsetPx, right = p.width - kFrameInsetPx;
    const double top = kTrackStripPx, bottom = p.height - kTrackStripPx;
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    const double edges[4][2] = {
        {-dx, a.x - left}, {dx, right - a.x}, {-dy, a.y - top}, {dy, bottom - a.y}};
    for (const auto& e : edges) {
        if (e[0] == 0) {
            if (e[1] < 0) return false;  // parallel to this edge, and outside it
            continue;
        }
        const double t = e[1] / e[0];
        if (e[0] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    b = {a.x + t1 * dx, a.y + t1 * dy};
    a = {a.x + t0 * dx, a.y + t0 * dy};
    return true;
}

bool insideFrame(const TrackPicture& p, TrackPixel q) {
    return q.x >= kFrameInsetPx && q.x < p.width - kFrameInsetPx && q.y >= kTrackStripPx &&
           q.y < p.height - kTrackStripPx;
}

void addOverlay(TrackPicture& out, const RadarScope& scope, const TrackOverlay& overlay) {
    for (std::size_t z = 0; z < overlay.zoneCount; ++z) {
        const ZoneShape& zone = overlay.zones[z];
        if (!zone.drawable()) continue;
        const std::size_t n = zone.vertices.size();
        double sumX = 0, sumY = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const ZoneVertex& a = zone.vertices[k];
            const ZoneVertex& b = zone.vertices[(k + 1) % n];
            ScreenPoint qa = scope.toScreen({a.lat, a.lon});
            ScreenPoint qb = scope.toScreen({b.lat, b.lon});
            sumX += qa.x;
            sumY += qa.y;
            if (clipToFrame(out, qa, qb))
                out.lines.push_back({pixel(qa), pixel(qb), TrackInk::Zone});
        }
        const TrackPixel labelAt =
            pixel({sumX / static_cast<double>(n), sumY / static_cast<double>(n)});
        if (!insideFrame(out, labelAt)) continue;
        char label[kTrackTextSize];
        std::snprintf(label, sizeof label, "%d  %.0f-%.0f ft", static_cast<int>(z) + 1,
                      zone.floorFt, zone.ceilingFt);
        addLabel(out, labelAt, TrackInk::Zone, label);
    }
    for (std::size_t k = 0; k < overlay.crossingCount; ++k) {
        const TrackCrossing& c = overlay.crossings[k];
        if (!(std::abs(c.latitudeDeg) <= 90 && std::abs(c.longitudeDeg) <= 360)) continue;
        const TrackPixel at = pixel(scope.toScreen({c.latitudeDeg, c.longitudeDeg}));
        if (!insideFrame(out, at)) continue;
        const int d = kTrackCrossingPx;
        out.lines.push_back(
            {{at.x - d, at.y - d}, {at.x + d + 1, at.y + d + 1}, TrackInk::Crossing});
        out.lines.push_back(
            {{at.x - d, at.y + d}, {at.x + d + 1, at.y - d - 1}, TrackInk::Crossing});
        char label[kTrackTextSize];
        std::snprintf(label, sizeof label, "%d", c.zone + 1);
        addLabel(out, {at.x + d + 2, at.y - 2 * d - 6}, TrackInk::Crossing, label);
    }
}

}  // namespace

void buildTrackPicture(const TrackSample* samples, std::size_t count, int widthPx, int heightPx,
                       double cursorTimeS, TrackPicture& out, const TrackOverlay& overlay,
                       const std::vector<TrackMark>* marks) {
    out.clear();
    out.width = std::clamp(widthPx, 1, kTrackMaxPanePx);
    out.height = std::clamp(heightPx, 1, kTrackMaxPanePx);
    addFrame(out);
    if (samples == nullptr) count = 0;

    std::size_t first = 0;
    while (first < count && !usable(samples[first])) ++first;
    if (first == count) {
        addText(out, {out.width / 2, out.height / 2 - 6}, TrackAlign::Centre, TrackInk::Text,
                "No positions", 0);
        return;
    }

    // The extent: the samples farthest west, east, north and south, projected around the first,
    // and the altitude range.
    RadarScope scope;
    scope.setViewport(out.width, out.height);
    scope.centreOn(geo(samples[first]));
    std::size_t west = first, east = first, north = first, south = first;
    const ScreenPoint q0 = scope.toScreen(geo(samples[first]));
    double minX = q0.x, maxX = q0.x, minY = q0.y, maxY = q0.y;
    out.lowFt = out.highFt = samples[first].altitudeFt;
    for (std::size_t i = first; i < count; ++i) {
        const TrackSample& s = samples[i];
        if (!usable(s)) continue;
        ++out.samplesUsed;
        const ScreenPoint q = scope.toScreen(geo(s));
        if (q.x < minX) minX = q.x, west = i;
        if (q.x > maxX) maxX = q.x, east = i;
        if (q.y < minY) minY = q.y, north = i;
        if (q.y > maxY) maxY = q.y, south = i;
        out.lowFt = std::min(out.lowFt, s.altitudeFt);
        out.highFt = std::max(out.highFt, s.altitudeFt);
    }
    // The first sample leads, so that the fit measures from where this pass did.
    const GeoPoint extremes[] = {geo(samples[first]), geo(samples[west]), geo(samples[east]),
                                 geo(samples[north]), geo(samples[south])};
    scope.fit(extremes, 5, kFrameInsetPx + kTrackMarginPx, kTrackStripPx + kTrackMarginPx);
    out.pxPerNm = scope.pxPerNm();

    // The track: a point nearer than the step to the last one kept is left out, and the step
    // doubles whenever the points would pass the pane's limit.
    const std::size_t limit = trackPointLimit(out.width, out.height);
    out.points.reserve(std::min(out.samplesUsed, limit) + 1);
    out.bands.reserve(std::min(out.samplesUsed, limit) + 1);
    const double perBand = out.highFt > out.lowFt ? kTrackRampSteps / (out.highFt - out.lowFt) : 0;
    auto bandOf = [&](double altitudeFt) {
        const int band = static_cast<int>((altitudeFt - out.lowFt) * perBand);
        return static_cast<std::uint8_t>(std::clamp(band, 0, kTrackRampSteps - 1));
    };
    const bool cursorWanted = !std::isnan(cursorTimeS);
    bool havePrevious = false;
    // Kept as plain numbers: a 32-bit build for size copies a ScreenPoint with a slow string move.
    double previousTimeS = 0, previousX = 0, previousY = 0, previousAltitudeFt = 0;
    double lastX = 0, lastY = 0, lastAltitudeFt = 0;  // the last usable sample's
    // The marks, in time order, each placed between the two samples around its time.
    const std::size_t markCount = marks != nullptr ? marks->size() : 0;
    std::size_t nextMark = 0;
    double markPrevT = 0, markPrevX = 0, markPrevY = 0;
    bool markPrev = false;
    for (std::size_t i = first; i < count; ++i) {
        const TrackSample& s = samples[i];
        if (!usable(s)) continue;
        const ScreenPoint q = scope.toScreen(geo(s));
        while (nextMark < markCount && (*marks)[nextMark].timeS <= s.timeS) {
            const TrackMark& m = (*marks)[nextMark++];
            if (!markPrev && m.timeS < s.timeS) continue;  // before the first sample
            const double f = markPrev && s.timeS > markPrevT && m.timeS > markPrevT
                                 ? (m.timeS - markPrevT) / (s.timeS - markPrevT)
                                 : 1;
            const double fromX = markPrev ? markPrevX : q.x, fromY = markPrev ? markPrevY : q.y;
            out.circles.push_back({pixel({fromX + f * (q.x - fromX), fromY + f * (q.y - fromY)}),
                                   kTrackMarkPx + 1, m.ink});
        }
        markPrev = true;
        markPrevT = s.timeS;
        markPrevX = q.x;
        markPrevY = q.y;
        if (cursorWanted && !out.hasCursor) {
            if (!havePrevious ? s.timeS == cursorTimeS
                              : previousTimeS <= cursorTimeS && cursorTimeS <= s.timeS) {
                const double f = havePrevious && s.timeS > previousTimeS
                                     ? (cursorTimeS - previousTimeS) / (s.timeS - previousTimeS)
                                     : 1;
                const double fromX = havePrevious ? previousX : q.x;
                const double fromY = havePrevious ? previousY : q.y;
                const double fromFt = havePrevious ? previousAltitudeFt : s.altitudeFt;
                out.cursor = pixel({fromX + f * (q.x - fromX), fromY + f * (q.y - fromY)});
                out.cursorAltitudeFt = fromFt + f * (s.altitudeFt - fromFt);
                out.hasCursor = true;
            }
            havePrevious = true;
            previousTimeS = s.timeS;
            previousAltitudeFt = s.altitudeFt;
            previousX = q.x;
            previousY = q.y;
        }
        lastX = q.x;
        lastY = q.y;
        lastAltitudeFt = s.altitudeFt;
        if (!out.points.empty()) {
            // Less than half a pixel short of the step, the point rounds to one within the step:
            // most samples are left out here, without rounding (slow in 32-bit code).
            const TrackPixel b = out.points.back();
            const double sure = out.stepPx - 0.5;
            if (std::abs(q.x - b.x) < sure && std::abs(q.y - b.y) < sure) continue;
        }
        const TrackPixel here = pixel(q);
        if (!out.points.empty() && near(here, out.points.back(), out.stepPx)) continue;
        if (out.points.size() >= limit) {
            do {
                out.stepPx *= 2;
                thinAgain(out, out.stepPx);
            } while (out.points.size() >= limit);
            if (near(here, out.points.back(), out.stepPx)) continue;
        }
        out.points.push_back(here);
        out.bands.push_back(bandOf(s.altitudeFt));
    }
    // The track ends at the last sample, also when it was thinned out.
    const TrackPixel end = pixel({lastX, lastY});
    if (out.points.back().x != end.x || out.points.back().y != end.y) {
        out.points.push_back(end);
        out.bands.push_back(bandOf(lastAltitudeFt));
    }
    out.start = out.points.front();
    out.end = end;

    addRuns(out);
    addOverlay(out, scope, overlay);
    addMarks(out);
    addLegend(out);
    addScaleBar(out);
}
