// Copying fixed-size, NUL-terminated wire fields into records.
#pragma once

#include <cstddef>
#include <cstring>

// Copies a wire field of fieldSize bytes up to its first NUL (or its end) into dest, which must
// hold fieldSize + 1 bytes, and terminates it.
inline void copyWireText(char* dest, const unsigned char* field, std::size_t fieldSize) {
    std::size_t n = 0;
    while (n < fieldSize && field[n] != 0) ++n;
    std::memcpy(dest, field, n);
    dest[n] = 0;
}

// A call-sign's byte as a log line or a cell shows it: a control byte (below 0x20, or DEL) would
// break the line or garble the cell, and is shown as '_'.
inline char printableCallsignChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F ? '_' : c;
}
