// The Radar window's logic: every connected user on one live north-up plan, with zoom, pan,
// "Centre on selected" and a click that selects the user's row in the users list.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/radar_port.h"
#include "platform/threads.h"
#include "radar/radar_picture.h"
#include "radar/radar_scope.h"
#include "shell/slots/radar_track.h"
#include "shell/slots/zone_shape.h"

struct ServerState;

constexpr int kRadarRefreshMs = 500;  // the picture follows the once-a-second positions
constexpr int kDragThresholdPx = 3;   // a press that moves less is a click

class RadarView : public RadarLogic {
  public:
    using Clock = std::int64_t (*)();
    explicit RadarView(ServerState& state, Clock clock = threads::monotonicMs);

    void onInit(RadarPort& port, int width, int height) override;
    bool onCommand(RadarPort& port, int commandId) override;
    void onTimer(RadarPort& port) override { port.redraw(); }
    void onSize(RadarPort& port, int width, int height) override;
    void onMouseDown(RadarPort& port, int x, int y) override;
    void onMouseDrag(RadarPort& port, int x, int y) override;
    void onMouseUp(RadarPort& port, int x, int y) override;
    void onWheel(RadarPort& port, int delta, int x, int y) override;
    const RadarPicture& paint(RadarPort& port) override;
    void onDestroy() override;

    const RadarScope& scope() const { return scope_; }

  private:
    struct User {
        int slot;
        int listRow;
        char callsign[33];
        bool alerted;  // an alert of the user's is on
        TrackCopy track;
        std::vector<ZoneShape> zones;  // those the client holds
    };

    // Copies every connected user's track out of the slot table.
    void collect(std::int64_t nowMs);
    void build(int selectedRow, std::int64_t nowMs);
    void addZones(const User& u, bool selected);
    // The collected user listed at the row, or nullptr.
    const User* userAtRow(int row) const;
    // Zoom, pan and centring are the operator's from then on: the fit stops.
    void takeOver() { fitting_ = false; }

    ServerState& state_;
    Clock clock_;
    RadarScope scope_;
    bool fitting_ = true;
    std::vector<User> users_;
    int userCount_ = 0;
    RadarPicture picture_;
    std::vector<GeoPoint> fixes_;
    bool pressed_ = false;
    bool dragging_ = false;
    int pressX_ = 0, pressY_ = 0, lastX_ = 0, lastY_ = 0;
};

// The main window's "Radar" button: opens the Radar unless it is open.
void openRadar(RadarOwner& owner, ServerState& state);
