// The GPS view: an instrument view of "gpsd", in entry 3, polled by gpsViewOpen.
#include "views/gps_view.h"

#include "resource.h"
#include "views/gps_format.h"
#include "views/instrument_view.h"

namespace {

const InstrumentKind kGpsView = {IDD_GPS, kGpsViewEntry, &ViewFlags::gpsViewOpen,
                                 &DialogHandles::gpsView,
                                 [](const SnapshotAreas& a) { return formatGps(a.gpsSnapshot); }};

}  // namespace

void openGpsView(DialogOwner& owner, ServerState& state) {
    openInstrumentView(owner, state, kGpsView);
}
