// The instrument views' registration while open, and the refresh of their controls.
#include "views/instrument_view.h"

#include "base/trace.h"

void InstrumentView::onInit(DialogPort& port) {
    slot_ = state_.slots.selectedSlot.load();
    if (!registerSlotWindow(state_.slots, slot_, 0, kind_.entry, *this, port.handle())) {
        port.close();
        return;
    }
    // Raised last, so that the first answer to the request finds the window registered.
    (state_.views.*kind_.pollFlag).store(kOn);
}

bool InstrumentView::onCommand(DialogPort& port, int commandId, int) {
    if (commandId != kCloseCommandId) return false;
    port.close();
    return true;
}

bool InstrumentView::onSnapshotReady(DialogPort& port) {
    // The connection thread waits in its send while this runs, so the snapshot is whole, and a
    // release would close this window before freeing the record.
    if (trace::on()) trace::reached(trace::Stage::ViewEntered);
    const ViewTexts texts = view_.format(snapshotArea(state_.slots.slot(slot_).snapshots, kind_));
    if (trace::on()) trace::reached(trace::Stage::ViewFormatted);
    const int set = shown_.apply(port, texts);
    if (trace::on()) trace::reached(trace::Stage::ViewDone, set);
    return true;
}

void InstrumentView::onDestroy() {
    (state_.views.*kind_.pollFlag).store(kOff);
}
