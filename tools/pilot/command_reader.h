// Framing of what the server sends: request tags, engine orders, the recording request and the
// zone upload, cut out of the byte stream however it arrives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire.h"

namespace pilot {

struct Command {
    std::string tag;         // four letters
    Bytes payload;           // the bytes after the tag
    bool malformed = false;  // a zone upload whose file could not be read
};

class CommandReader {
  public:
    // Takes the next bytes of the stream and appends every command they complete to out.
    void feed(const std::uint8_t* bytes, std::size_t n, std::vector<Command>& out);
    // Bytes skipped because no known command started at them.
    std::uint64_t unknownBytes() const { return unknown_; }
    std::size_t pending() const { return buf_.size(); }

  private:
    bool takeOne(std::vector<Command>& out);
    bool takeInterleavedRequest(std::vector<Command>& out);

    Bytes buf_;
    std::uint64_t unknown_ = 0;
};

// Length of the whole command (tag included) for the fixed-size ones, 0 for an unknown tag, and -1
// for "loat", whose length comes from its content.
int fixedCommandLength(const std::uint8_t* tag);

}  // namespace pilot
