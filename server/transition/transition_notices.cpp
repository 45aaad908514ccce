// The slot effects of the client's transition notices.
#include "transition/transition_notices.h"

#include "shell/slots/slot_table.h"

bool applyTransitionAcknowledgement(UserSlot& s, std::uint32_t value) {
    const std::uint32_t ackCode = value & 0xFFFFu;
    const std::uint32_t ackParam = value >> 16;
    // The transition window's acknowledgements are those above 1024.
    switch (ackCode) {
        case 1024 + kCheckSwitchedOff:
            s.transitionActive.store(kOff);
            s.transitionLogFile.close();
            s.transitionTimeIndex.close();
            break;
        case 1024 + kCheckSwitchedOn:
            s.transitionActive.store(kOn);
            break;
        case 1024 + kZonesForgotten:
            s.transitionsHeld.store(0);
            s.zonesUploaded.store(0);
            break;
        case 1024 + kZonesHeld:
            // An answer all the same: the upload's zones are confirmed by nothing.
            s.zonesUploaded.store(0);
            if (ackParam > static_cast<std::uint32_t>(kMaxZones)) return false;
            s.transitionsHeld.store(static_cast<std::int32_t>(ackParam));
            break;
        default:
            break;
    }
    return true;
}
