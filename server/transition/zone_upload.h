// The upload thread: sends a zone file and its action lists to a client.
#pragma once

#include <cstdint>
#include <string>

#include "net/cycle/send_cycle.h"

struct ServerState;

// Starts the upload thread with `bytes` (the file, then its zones' action lists) for slot `slot`,
// whose sending cycle the caller holds in `cycle` and hands over: the thread sends the bytes and
// gives the cycle back. When they did not all go out, the upload is over (zonesUploaded 0), the
// Transition window, if it shows that slot, shows the zone count again (kUploadFailed) and the
// thread shows the upload's failure message. False, with the cycle back in `cycle`, when the
// thread could not be started.
// With `activateMode`, "actt" and that check mode follow the bytes in the same cycle.
bool startUpload(ServerState& state, int slot, std::string bytes, SendCycle& cycle,
                 const std::int32_t* activateMode = nullptr);
