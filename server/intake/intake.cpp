// Telemetry intake. The sections a user sends are not interpreted yet: received blocks are consumed
// without effect.
#include "intake/intake.h"

#include "shell/server_state.h"

void intakeReceive(ServerState& state, int i, int count) { (void)state, (void)i, (void)count; }

void resetFraming(UserSlot& slot) {
    slot.pendingNeed = 0;
    slot.pendingHave = 0;
    slot.tagPending = 0;
    slot.bodyPending = 0;
    slot.tranHeaderPending = 0;
}
