// The instrument views' table: each view's dialog, the User Manager's button and the formatter.
#include "views/instrument_views.h"

#include "resource.h"
#include "views/electrics_format.h"
#include "views/gps_format.h"
#include "views/navigation_format.h"
#include "views/radio_format.h"

namespace {

// Indexed by SnapshotKind, like kInstrumentKinds.
constexpr InstrumentViewKind kInstrumentViews[kSnapshotKindCount] = {
    {SnapshotKind::Radio, IDD_RADIO, IDC_UM_RADIO, formatRadio},
    {SnapshotKind::Electrics, IDD_ELECTRICS, IDC_UM_ELECTRICS, formatElectrics},
    {SnapshotKind::Gps, IDD_GPS, IDC_UM_GPS, formatGps},
    {SnapshotKind::Navigation, IDD_NAVIGATION, IDC_UM_NAVIGATION, formatNavigation},
};

// Being constexpr, it lets the check below run while compiling, at no cost when a view opens.
constexpr bool rowsAtTheirKinds() {
    for (int i = 0; i < kSnapshotKindCount; ++i)
        if (static_cast<int>(kInstrumentViews[i].kind) != i) return false;
    return true;
}
// A row added or moved out of the enum's order stops the build here; otherwise instrumentView
// would pair a kind with another kind's dialog and formatter.
static_assert(rowsAtTheirKinds(), "kInstrumentViews is indexed by SnapshotKind");

}  // namespace

const InstrumentViewKind& instrumentView(SnapshotKind kind) {
    // The index is not range-checked, so `kind` must be one of the table's kinds.
    return kInstrumentViews[static_cast<int>(kind)];
}

const InstrumentViewKind* instrumentViewForButton(int commandId) {
    for (const InstrumentViewKind& view : kInstrumentViews)
        if (view.button == commandId) return &view;
    return nullptr;
}

void openInstrumentView(DialogOwner& owner, ServerState& state, SnapshotKind kind) {
    const InstrumentViewKind& view = instrumentView(kind);
    // The window keeps a reference to `view`, not a copy, which holds because the rows have static
    // storage and outlive every dialog.
    openOnce<InstrumentView>(owner, state.dialogs.*instrumentKind(kind).handle, view.resourceId,
                             state, view);
}
