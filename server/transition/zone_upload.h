// The upload thread: sends a zone file and its action lists to a client.
#pragma once

#include <string>

struct ServerState;

// Shown when the file and action lists did not all go out.
constexpr const char* kUploadFailedText = "Error during data trasmission";

// Starts the upload thread with `bytes` (the file, then its zones' action lists) for slot `slot`,
// whose sending cycle the caller holds and hands over: the thread sends the bytes and gives the
// cycle back. When they did not all go out, the upload is over (zonesUploaded 0), the Transition
// window, if it shows that slot, shows the zone count again (kUploadFailed) and the thread shows
// kUploadFailedText. False, with the cycle still the caller's, when the thread could not be
// started.
bool startUpload(ServerState& state, int slot, std::string bytes);
