// The Transition window's commands to the client: Add load, Activate, Reset and Deactivate.
#pragma once

#include <cstdint>
#include <string>

#include "dialog/window_messages.h"

struct ServerState;
struct TransitionWindowState;
struct UserSlot;

// What a command tells the operator: nothing (text empty) when it went out, otherwise a message
// box with caption "Error".
struct TransitionMessage {
    std::string text;
    MessageIcon icon = MessageIcon::Warning;
    bool sent() const { return text.empty(); }
};

// Check modes sent after "actt".
enum CheckMode : std::int32_t {
    kSemispace = 0,
    kSemispacePrecheck = 1,
    kCollision = 2,
    kCollisionPrecheck = 3,
};

// Add load to the window's slot (file.slot): computes the sample sizes of the file's zones
// (numbered from the slot's transitionsHeld on), sends "loat" and starts the upload thread with
// the file and the zones' action lists; until the client's count arrives, the slot's
// zonesUploaded keeps their lists. Refuses, sending nothing, a file that cannot be read again,
// fails the layout check, or whose zone count is no longer the one Open read.
TransitionMessage addLoad(ServerState& state, const TransitionWindowState& file);

// Add load and Activate in one, for the Board's Zones...: the file at `path` read and checked
// afresh against the zones slot `slot` holds, uploaded with empty action lists, and "actt" with
// `mode` sent after it in the upload's own cycle, once the user's transition log is open. Refused
// with the Transition window's messages (and, while an upload to the user still waits for its
// count, a message of its own), sending nothing.
TransitionMessage uploadAndActivate(ServerState& state, int slot, const std::string& path,
                                    std::int32_t mode);

// Activate: opens the user's transition log, then sends "actt" and the check mode. When nothing
// could be sent the log is closed again, so that the operator can retry.
TransitionMessage activateCheck(UserSlot& slot, std::int32_t mode);

// Reset ("rest") and Deactivate ("deat").
TransitionMessage resetZones(UserSlot& slot);
TransitionMessage deactivateCheck(UserSlot& slot);
