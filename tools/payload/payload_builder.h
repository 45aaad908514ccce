// Builds Data.dat from the five program files, each padded to its size in the payload.
#pragma once

#include <array>
#include <string>

#include "payload_layout.h"

// inputs[k] is the file stored as kPayloadEntries[k]. Writes the payload to `output` (through a
// temporary file beside it, so a failed build leaves no partial Data.dat). Returns "" on success,
// otherwise what went wrong: a missing input, an input larger than its slot, a failed write.
std::string buildPayload(const std::array<std::string, kPayloadEntries.size()>& inputs,
                         const std::string& output);
