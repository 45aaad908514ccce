// The Navigation view: an instrument view of "navi", in entry 5, polled by navigationViewOpen.
#include "views/navigation_view.h"

#include "resource.h"
#include "views/instrument_view.h"
#include "views/navigation_format.h"

namespace {

const InstrumentKind kNavigationView = {
    IDD_NAVIGATION, kNavigationViewEntry, &ViewFlags::navigationViewOpen,
    &DialogHandles::navigationView,
    [](const SnapshotAreas& a) { return formatNavigation(a.navSnapshot); }};

}  // namespace

void openNavigationView(DialogOwner& owner, ServerState& state) {
    openInstrumentView(owner, state, kNavigationView);
}
