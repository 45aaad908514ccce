// The output-file seam: a file written from its start or from its end, which can be cut back to a
// length it had, so that a log whose write failed still ends on its last whole line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class OutputFile {
  public:
    virtual ~OutputFile() = default;

    // Appends the bytes; returns how many reached the file, fewer than `length` when the disk is
    // full or the write failed.
    virtual std::size_t write(const char* bytes, std::size_t length) = 0;

    // Cuts the file back to its first `length` bytes and writes on from there; false when it
    // cannot.
    virtual bool truncate(std::uint64_t length) = 0;
};

// Creates or empties the file and opens it for writing; null when it cannot be opened. Other
// programs may read it meanwhile.
std::unique_ptr<OutputFile> createOutputFile(const char* path);

// A file opened for appending and what it held before.
struct AppendedFile {
    std::unique_ptr<OutputFile> file;  // null when it cannot be opened
    std::uint64_t length = 0;          // bytes in the file before; writing goes on after them
    bool endsOnLineEnd = true;         // empty, or its last byte is a line feed
};

// Opens the file for writing at its end, creating it when there is none; the bytes it has stay.
// Other programs may read it meanwhile.
AppendedFile appendOutputFile(const char* path);
