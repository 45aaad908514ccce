// payloadEntryFault: the signature of each kind of file in the payload.
#include "payload_check.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Tests whether a payload file's bytes fit its kind, using one predicate per kind and turning a
// failed one into a message that names the file. The predicates look only at the bytes within the
// given size, so short data is refused rather than read past its end.
std::uint32_t little32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// "MZ", then at e_lfanew (offset 0x3C) the signature "PE\0\0" and the 20-byte file header.
bool isWindowsProgram(const unsigned char* data, std::size_t size) {
    constexpr std::size_t kNewHeaderAt = 0x3C, kSignatureAndFileHeader = 4 + 20;
    if (size < kNewHeaderAt + 4 || data[0] != 'M' || data[1] != 'Z') return false;
    const std::uint32_t header = little32(data + kNewHeaderAt);
    // The size is at least 64 here, so the subtraction cannot wrap. For 610365 bytes the header
    // may start from 64 up to 610341, which keeps the signature and file header inside the data.
    if (header < kNewHeaderAt + 4 || header > size - kSignatureAndFileHeader) return false;
    return std::memcmp(data + header, "PE\0\0", 4) == 0;
}

// A number where the server reads its slot count from Vslot.dat: after white space, an integer as
// strtoll reads it in base 0 (a sign, "0x" hexadecimal, "0" octal), up to the first zero byte of
// padding. What follows the number is not read, and the server takes a number below 1 as no slot.
bool holdsSlotCount(const unsigned char* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* p = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    char* end = nullptr;
    std::strtoll(p, &end, 0);
    return end != p;
}

bool isPdf(const unsigned char* data, std::size_t size) {
    return size >= 5 && std::memcmp(data, "%PDF-", 5) == 0;
}

}  // namespace

std::string payloadEntryFault(const PayloadEntry& entry, const char* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    switch (entry.kind) {
        case PayloadKind::Program:
            if (!isWindowsProgram(bytes, size))
                return std::string(entry.name) + " is not a Windows program";
            break;
        case PayloadKind::SlotCount:
            if (!holdsSlotCount(bytes, size))
                return std::string(entry.name) + " holds no slot count";
            break;
        case PayloadKind::Document:
            if (!isPdf(bytes, size)) return std::string(entry.name) + " is not a PDF document";
            break;
    }
    return "";
}
