// kes-payload: builds Setup's Data.dat from the five program files.
#include <cstdio>

#include "payload_builder.h"

// Passes the input paths, in kPayloadEntries order, and the output path to buildPayload and turns
// its error text into an exit code.
int main(int argc, char** argv) {
    // The 2 covers the program's name and the output path.
    if (argc != 2 + static_cast<int>(kPayloadEntries.size())) {
        std::fprintf(stderr,
                     "usage: kes-payload DATA.DAT UINSTALL.EXE VSLOT.DAT TAB.PDF SERVER.PDF "
                     "KES-SERVER.EXE\n");
        return 2;
    }
    std::array<std::string, kPayloadEntries.size()> inputs;
    for (std::size_t k = 0; k < inputs.size(); ++k) inputs[k] = argv[2 + k];
    const std::string error = buildPayload(inputs, argv[1]);
    if (!error.empty()) {
        std::fprintf(stderr, "kes-payload: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
