// The layout of Data.dat: the five program files back to back, in a fixed order and size.
#pragma once

#include <array>
#include <cstdint>

// What a payload file is, which decides how Setup checks it (payload_check.h).
enum class PayloadKind { Program, SlotCount, Document };

struct PayloadEntry {
    const char* name;       // the file's name in the program folder
    std::uint32_t offset;   // where it starts in Data.dat
    std::uint32_t size;     // its exact length; the payload tool pads a shorter file
    int fileProgressAfter;  // the file progress bar once it is written, 0 to leave it
    PayloadKind kind;
};

constexpr std::array<PayloadEntry, 5> kPayloadEntries = {{
    {"Uinstall.exe", 0, 610365, 35, PayloadKind::Program},
    {"Vslot.dat", 610365, 3, 0, PayloadKind::SlotCount},
    {"Tab.pdf", 610368, 181010, 45, PayloadKind::Document},
    {"Server.pdf", 791378, 1303739, 65, PayloadKind::Document},
    {"KES-Server.exe", 2095117, 1060864, 95, PayloadKind::Program},
}};

constexpr std::uint32_t kPayloadSize = 3155981;

// The largest entry fits the worker's one copy buffer.
constexpr std::uint32_t kCopyBufferSize = 2097152;

// The entry that covers byte `offset` of Data.dat, or -1 past the end.
int payloadEntryAt(std::uint64_t offset);
