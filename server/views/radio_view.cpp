// The Radio view: an instrument view of "radi", in entry 1, polled by radioViewOpen.
#include "views/radio_view.h"

#include "resource.h"
#include "views/instrument_view.h"
#include "views/radio_format.h"

namespace {

const InstrumentKind kRadioView = {
    IDD_RADIO, kRadioViewEntry, &ViewFlags::radioViewOpen, &DialogHandles::radioView,
    [](const SnapshotAreas& a) { return formatRadio(a.radioSnapshot); }};

}  // namespace

void openRadioView(DialogOwner& owner, ServerState& state) {
    openInstrumentView(owner, state, kRadioView);
}
