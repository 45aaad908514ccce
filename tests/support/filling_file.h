// An output file in memory on a disk that fills up: it holds at most `room` bytes, and the write
// that reaches the limit comes back short. The test keeps `contents` while the stream owns the
// file.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "platform/output_file.h"

class FillingFile : public OutputFile {
  public:
    FillingFile(std::shared_ptr<std::string> contents, std::size_t room)
        : contents_(std::move(contents)), room_(room) {}

    std::size_t write(const char* bytes, std::size_t length) override {
        const std::size_t n = std::min(length, room_ - std::min(room_, contents_->size()));
        contents_->append(bytes, n);
        return n;
    }
    bool truncate(std::uint64_t length) override {
        if (length < contents_->size()) contents_->resize(static_cast<std::size_t>(length));
        return true;
    }

  private:
    std::shared_ptr<std::string> contents_;
    std::size_t room_;
};

// A FillingFile for a stream, and the contents it writes into.
struct FillingDisk {
    explicit FillingDisk(std::size_t room) : room(room) {}
    std::unique_ptr<OutputFile> file() { return std::make_unique<FillingFile>(contents, room); }

    std::shared_ptr<std::string> contents = std::make_shared<std::string>();
    std::size_t room;
};
