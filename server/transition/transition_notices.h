// The client's transition notices and what they change in its slot.
#pragma once

#include <cstdint>

struct UserSlot;

// The notices, as the wParam that the Transition window receives with WM_SLOT_NOTIFY.
enum TransitionNotice : std::uintptr_t {
    kCheckSwitchedOff = 1,
    kCheckSwitchedOn = 2,
    kZonesForgotten = 3,
    kZonesHeld = 4,  // lParam: the number of zones the client now holds
    // Not the client's (its notices are 1 to 1024): the upload thread's word that an upload of
    // slot lParam failed.
    kUploadFailed = 1025,
};

// Applies a "cont" acknowledgement that is a transition notice (ackCode 1025 to 1028) to the
// slot's mirror of the client: transitionActive, transitionsHeld, and the transition log closed
// on the off-notice; a count or a reset also ends the wait for an upload's count (zonesUploaded).
// Any other value changes nothing. Runs on the connection thread, whether or not the Transition
// window is open, so that no notice is lost. False for a count beyond the 128 zones a client can
// hold: transitionsHeld keeps its last sound value.
bool applyTransitionAcknowledgement(UserSlot& slot, std::uint32_t value);
