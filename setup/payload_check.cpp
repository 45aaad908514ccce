// payloadEntryFault: the signature of each kind of file in the payload.
#include "payload_check.h"

#include <cstdint>
#include <cstring>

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

// Blanks, decimal digits not all zero, then only blanks or padding.
bool holdsSlotCount(const unsigned char* data, std::size_t size) {
    auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t at = 0;
    while (at < size && blank(data[at])) ++at;
    bool digits = false, nonZero = false;
    for (; at < size && data[at] >= '0' && data[at] <= '9'; ++at) {
        digits = true;
        nonZero = nonZero || data[at] != '0';
    }
    // Digits must form a single run: "12" followed by a zero byte passes, "1 2" fails here, and
    // "000" gets through but fails on nonZero.
    for (; at < size; ++at)
        if (!blank(data[at]) && data[at] != '\0') return false;
    return digits && nonZero;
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
