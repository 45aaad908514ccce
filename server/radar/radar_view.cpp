// The Radar window's logic: collects the connected users' tracks, builds each frame, and turns
// the operator's buttons, wheel, drags and clicks into zoom, pan, centring and selection.
#include "radar/radar_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialog/dialog_port.h"
#include "resource.h"
#include "shell/slots/server_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Windows 9x draws with 16-bit coordinates: everything stays well inside them.
constexpr double kCoordinateLimit = 16000;
// With rings at least kMinRingPx (60) pixels apart, 64 of them cover a half-diagonal of 3840
// pixels; on a larger window the outermost are left out.
constexpr int kMaxRings = 64;

// Rounded half away from zero, inline: the C library's lround is a call per coordinate, and a
// frame has tens of thousands of them.
int toPixel(double v) {
    // The clamp must precede the cast, as converting a double that does not fit an int is
    // undefined. A point at 1e12 becomes 16000; 2.5 gives 3 and -2.5 gives -3.
    v = std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
    return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}

RadarPoint pixel(ScreenPoint s) {
    return {toPixel(s.x), toPixel(s.y)};
}

GeoPoint geo(const RadarFix& f) {
    return {f.latitudeDeg, f.longitudeDeg};
}

}  // namespace

// The state is held by reference and must outlive the view. Fix times are subtracted from this
// clock's milliseconds to get ages, so both must count from the same origin.
RadarView::RadarView(ServerState& state, Clock clock) : state_(state), clock_(clock) {}

void RadarView::onInit(RadarPort& port, int width, int height) {
    scope_.setViewport(width, height);
    // Sized once for the whole slot table; collect overwrites the entries in place, and just the
    // first userCount_ of them hold users.
    users_.resize(static_cast<std::size_t>(std::max(state_.slots.slotCount, 0)));
    state_.views.radarOpen.store(kOn);
    port.startTimer(kRadarRefreshMs);
}

void RadarView::onDestroy() {
    state_.views.radarOpen.store(kOff);
}

bool RadarView::onCommand(RadarPort& port, int commandId) {
    const ScreenPoint middle{scope_.width() / 2.0, scope_.height() / 2.0};
    switch (commandId) {
        case IDC_RADAR_ZOOM_IN:
            scope_.zoom(kZoomStep, middle);
            break;
        case IDC_RADAR_ZOOM_OUT:
            scope_.zoom(1 / kZoomStep, middle);
            break;
        case kCancelCommandId:
            port.close();
            return true;
        case IDC_RADAR_CENTRE: {
            const User* u = userAtRow(port.usersListSelection());
            // Without a selected user who has a position the command is handled but changes
            // nothing: it returns before takeOver, so the automatic fit goes on.
            if (u == nullptr || !u->track.hasFix) return true;
            scope_.centreOn(geo(u->track.fix));
            break;
        }
        default:
            return false;
    }
    // Reached by both zooms and the centring. Without it the next paint would fit all users again
    // and undo the operator's change.
    takeOver();
    port.redraw();
    return true;
}

void RadarView::onSize(RadarPort& port, int width, int height) {
    scope_.setViewport(width, height);
    port.redraw();
}

void RadarView::onMouseDown(RadarPort&, int x, int y) {
    pressed_ = true;
    dragging_ = false;
    pressX_ = lastX_ = x;
    pressY_ = lastY_ = y;
}

void RadarView::onMouseDrag(RadarPort& port, int x, int y) {
    if (!pressed_) return;
    // A move of 3 pixels on both axes is still a click, one of 4 on either starts the drag. Once
    // dragging_ is set the threshold no longer applies, so the plan also follows the mouse back to
    // where it was pressed.
    if (!dragging_ && std::abs(x - pressX_) <= kDragThresholdPx &&
        std::abs(y - pressY_) <= kDragThresholdPx)
        return;
    dragging_ = true;
    // On the first step lastX_ and lastY_ still hold the press point, so the pixels spent on
    // passing the threshold are panned too and the plan stays under the cursor.
    scope_.pan(x - lastX_, y - lastY_);
    lastX_ = x;
    lastY_ = y;
    takeOver();
    port.redraw();
}

void RadarView::onMouseUp(RadarPort& port, int x, int y) {
    if (!pressed_) return;
    // The release counts as a last move, so a press let go far away is a drag even if no move was
    // reported in between.
    onMouseDrag(port, x, y);
    pressed_ = false;
    if (dragging_) return;
    std::vector<ScreenPoint> symbols;
    symbols.reserve(picture_.marks.size());
    for (const RadarMark& m : picture_.marks)
        symbols.push_back({static_cast<double>(m.at.x), static_cast<double>(m.at.y)});
    // The test runs against the marks of the last painted frame, the ones the operator saw. On
    // equal distances hitSymbol takes the later mark, which is the one drawn on top.
    const int k = hitSymbol(symbols.data(), static_cast<int>(symbols.size()),
                            {static_cast<double>(x), static_cast<double>(y)});
    if (k < 0) return;
    // A mark's index is not an index into users_: users without a fix have no mark, and the
    // selected one is moved to the end. The slot number links the two.
    const int slot = picture_.marks[static_cast<std::size_t>(k)].slot;
    for (int u = 0; u < userCount_; ++u) {
        if (users_[static_cast<std::size_t>(u)].slot == slot) {
            port.selectUsersListRow(users_[static_cast<std::size_t>(u)].listRow);
            port.redraw();
            return;
        }
    }
}

void RadarView::onWheel(RadarPort& port, int delta, int x, int y) {
    // A notch is 120, so 120 gives a factor of 1.25, -120 gives 0.8, and finer wheels with smaller
    // deltas zoom by the matching fraction.
    scope_.zoom(std::pow(kZoomStep, delta / 120.0),
                {static_cast<double>(x), static_cast<double>(y)});
    takeOver();
    port.redraw();
}

const RadarPicture& RadarView::paint(RadarPort& port) {
    // One time serves both steps, so the copied trails and the stale test agree. build reads what
    // collect has just stored and must come second.
    const std::int64_t now = clock_();
    collect(now);
    build(port.usersListSelection(), now);
    return picture_;
}

void RadarView::collect(std::int64_t nowMs) {
    SlotTable& table = state_.slots;
    userCount_ = 0;
    // Under the record lock no release can free a record that is being read.
    SpinGuard guard(table.recordLock);
    const int n = std::min(table.slotCount, static_cast<int>(users_.size()));
    for (int i = 0; i < n; ++i) {
        if (!table.isAllocated(i)) continue;
        UserSlot& s = table.slot(i);
        // A disconnected user is not drawn; one in its handshake is not connected yet.
        if (s.connState.load() != kConnected) continue;
        User& u = users_[static_cast<std::size_t>(userCount_++)];
        u.slot = i;
        u.listRow = s.listRow.load();
        std::memcpy(u.callsign, s.callsign, sizeof u.callsign);
        u.callsign[sizeof u.callsign - 1] = '\0';
        u.alerted = s.alerts.active.load(std::memory_order_relaxed) != 0;
        s.track.copyTo(u.track, nowMs);
        const std::size_t held = static_cast<std::size_t>(std::clamp(
            s.transitionsHeld.load(), 0, static_cast<std::int32_t>(s.zoneShapes.size())));
        u.zones.assign(s.zoneShapes.begin(), s.zoneShapes.begin() + held);
    }
}

const RadarView::User* RadarView::userAtRow(int row) const {
    // Negative rows are refused first, so "no selection" cannot match a user whose own listRow is
    // negative. The pointer returned refers into users_ and its contents change with the next
    // collect.
    if (row < 0) return nullptr;
    for (int k = 0; k < userCount_; ++k) {
        const User& u = users_[static_cast<std::size_t>(k)];
        if (u.listRow == row) return &u;
    }
    return nullptr;
}

void RadarView::build(int selectedRow, std::int64_t nowMs) {
    if (fitting_) {
        fixes_.clear();
        for (int k = 0; k < userCount_; ++k) {
            const User& u = users_[static_cast<std::size_t>(k)];
            if (u.track.hasFix) fixes_.push_back(geo(u.track.fix));
        }
        scope_.fit(fixes_.data(), static_cast<int>(fixes_.size()));
    }
    RadarPicture& p = picture_;
    p.clear();
    p.width = scope_.width();
    p.height = scope_.height();
    const ScreenPoint middle{p.width / 2.0, p.height / 2.0};
    p.centre = pixel(middle);

    // Range rings out to the farthest corner.
    const double step = ringStepNm(scope_.pxPerNm());
    const double reach = std::hypot(p.width / 2.0, p.height / 2.0);
    for (int k = 1; k <= kMaxRings && k * step * scope_.pxPerNm() <= reach; ++k) {
        RadarRing ring;
        ring.centre = p.centre;
        ring.radius = static_cast<int>(std::lround(k * step * scope_.pxPerNm()));
        ring.labelAt = {p.centre.x + 3, p.centre.y - ring.radius + 1};
        std::snprintf(ring.label, sizeof ring.label, "%g nm", k * step);
        p.rings.push_back(ring);
    }

    const User* selected = userAtRow(selectedRow);
    for (int k = 0; k < userCount_; ++k) {
        const User& u = users_[static_cast<std::size_t>(k)];
        if (&u != selected) addZones(u, false);
    }
    if (selected != nullptr) addZones(*selected, true);
    for (int k = 0; k < userCount_; ++k) {
        const User& u = users_[static_cast<std::size_t>(k)];
        const TrackCopy& t = u.track;
        if (!t.hasFix) continue;
        RadarTrail trail{static_cast<int>(p.trailPoints.size()), 0};
        for (int j = 0; j < t.trailCount; ++j) {
            const RadarPoint q =
                pixel(scope_.toScreen({t.trail[j].latitudeDeg, t.trail[j].longitudeDeg}));
            // Points that add nothing visible are left out: a slow or zoomed-out trail would
            // otherwise be hundreds of segments on a few pixels.
            if (static_cast<int>(p.trailPoints.size()) > trail.first) {
                const RadarPoint last = p.trailPoints.back();
                if (std::abs(q.x - last.x) < kTrailStepPx && std::abs(q.y - last.y) < kTrailStepPx)
                    continue;
            }
            p.trailPoints.push_back(q);
        }
        const RadarPoint at = pixel(scope_.toScreen(geo(t.fix)));
        p.trailPoints.push_back(at);
        trail.count = static_cast<int>(p.trailPoints.size()) - trail.first;
        p.trails.push_back(trail);

        const bool stale = nowMs - t.fix.timeMs > kStaleAfterMs;
        RadarMark m;
        m.slot = u.slot;
        m.at = at;
        const double h = t.fix.headingDeg * kPi / 180;
        m.headingEnd = {m.at.x + static_cast<int>(std::lround(kHeadingLinePx * std::sin(h))),
                        m.at.y - static_cast<int>(std::lround(kHeadingLinePx * std::cos(h)))};
        m.selected = &u == selected;
        // An alert outshines the rest: the selected user with one keeps only its circle.
        m.symbolInk = u.alerted    ? RadarInk::Alert
                      : m.selected ? RadarInk::Selected
                      : stale      ? RadarInk::Stale
                                   : RadarInk::Symbol;
        m.labelInk = u.alerted ? RadarInk::Alert : stale ? RadarInk::StaleLabel : RadarInk::Label;
        m.labelAt = {m.at.x + 8, m.at.y - 6};
        std::snprintf(m.label, sizeof m.label, "%s %.0f ft", u.callsign, t.fix.altitudeFt);
        p.marks.push_back(m);
    }
    // The selected user is drawn last, over the others.
    std::stable_partition(p.marks.begin(), p.marks.end(),
                          [](const RadarMark& m) { return !m.selected; });

    p.infoAt = {8, p.height - 20};
    if (selected != nullptr) {
        const TrackCopy& t = selected->track;
        if (!t.hasFix) {
            std::snprintf(p.info, sizeof p.info, "%s   no position yet", selected->callsign);
        } else {
            const int n = std::snprintf(p.info, sizeof p.info,
                                        "%s   %.0f ft   %03.0f\xB0   %.0f kt", selected->callsign,
                                        t.fix.altitudeFt, t.fix.headingDeg, t.fix.groundSpeedKt);
            const std::int64_t age = nowMs - t.fix.timeMs;
            if (age > kStaleAfterMs && n > 0 && n < static_cast<int>(sizeof p.info))
                std::snprintf(p.info + n, sizeof p.info - static_cast<std::size_t>(n),
                              "   %lld s old", static_cast<long long>(age / 1000));
        }
    }
}

void RadarView::addZones(const User& u, bool selected) {
    RadarPicture& p = picture_;
    for (std::size_t z = 0; z < u.zones.size(); ++z) {
        const ZoneShape& shape = u.zones[z];
        if (!shape.drawable()) continue;
        RadarZone zone;
        zone.slot = u.slot;
        zone.first = static_cast<int>(p.zonePoints.size());
        zone.ink = selected ? RadarInk::ZoneSelected : RadarInk::Zone;
        double sumX = 0, sumY = 0;
        for (const ZoneVertex& v : shape.vertices) {
            const ScreenPoint s = scope_.toScreen({v.lat, v.lon});
            sumX += s.x;
            sumY += s.y;
            p.zonePoints.push_back(pixel(s));
        }
        p.zonePoints.push_back(p.zonePoints[static_cast<std::size_t>(zone.first)]);
        zone.count = static_cast<int>(p.zonePoints.size()) - zone.first;
        const double n = static_cast<double>(shape.vertices.size());
        zone.labelAt = {toPixel(sumX / n), toPixel(sumY / n)};
        // Numbered from 1, as the Transition window shows them.
        std::snprintf(zone.label, sizeof zone.label, "%d  %.0f-%.0f ft", static_cast<int>(z) + 1,
                      shape.floorFt, shape.ceilingFt);
        p.zones.push_back(zone);
    }
}

void openRadar(RadarOwner& owner, ServerState& state) {
    openOnce<RadarView>(owner, state.dialogs.radar, IDD_RADAR, state);
}
