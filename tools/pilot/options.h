// The command line of kes-pilot: its flags, their defaults and the help text.
#pragma once

#include <string>
#include <vector>

#include "pilot.h"

namespace pilot {

struct CliOptions {
    PilotOptions pilot;
    int pilots = 1;
    double durationS = 0;  // 0: until the server ends the connection or the program is stopped
    bool stats = false;
    bool help = false;
    std::string error;  // set when the command line cannot be used
};

// Parses the arguments (without the program name); portFallback is the port used when --port is
// not given (the caller takes it from KES_PORT or uses 23).
CliOptions parseArgs(const std::vector<std::string>& args, int portFallback);
// The help text, with the defaults in force (the port is portFallback, as for parseArgs).
std::string helpText(int portFallback);
// The options of pilot k (0-based) of n: its own call-sign, seed and circuit.
PilotOptions pilotNumber(const PilotOptions& base, int k, int n);

}  // namespace pilot
