// The Electrics view: an instrument view of "elec", in entry 2, polled by electricsViewOpen.
#include "views/electrics_view.h"

#include "resource.h"
#include "views/electrics_format.h"
#include "views/instrument_view.h"

namespace {

const InstrumentKind kElectricsView = {
    IDD_ELECTRICS, kElectricsViewEntry, &ViewFlags::electricsViewOpen,
    &DialogHandles::electricsView,
    [](const SnapshotAreas& a) { return formatElectrics(a.elecSnapshot); }};

}  // namespace

void openElectricsView(DialogOwner& owner, ServerState& state) {
    openInstrumentView(owner, state, kElectricsView);
}
