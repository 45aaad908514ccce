// The upload thread: sends a zone file and its action lists to a client.
#pragma once

#include <string>

struct ServerState;
struct UserSlot;

// Shown when the file and action lists did not all go out.
constexpr const char* kUploadFailedText = "Error during data trasmission";

// Starts the upload thread with `bytes` (the file, then its zones' action lists) for the slot,
// whose sending cycle the caller holds and hands over: the thread sends the bytes, gives the cycle
// back and, when they did not all go out, shows kUploadFailedText. False, with the cycle still the
// caller's, when the thread could not be started.
bool startUpload(ServerState& state, UserSlot& slot, std::string bytes);
