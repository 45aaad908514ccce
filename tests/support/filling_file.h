// An output file in memory on a disk that fills up: it holds at most `room` bytes, and the write
// that reaches the limit comes back short. The test keeps `contents` while the stream owns the
// file, and counts the writes in `writes`. A SpellFile fails for a spell the test sets.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/output_file.h"

class FillingFile : public OutputFile {
  public:
    FillingFile(std::shared_ptr<std::string> contents, std::size_t room,
                std::shared_ptr<int> writes)
        : contents_(std::move(contents)), room_(room), writes_(std::move(writes)) {}

    std::size_t write(const char* bytes, std::size_t length) override {
        ++*writes_;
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
    std::shared_ptr<int> writes_;
};

// A FillingFile for a stream, and the contents it writes into.
struct FillingDisk {
    explicit FillingDisk(std::size_t room) : room(room) {}
    std::unique_ptr<OutputFile> file() {
        return std::make_unique<FillingFile>(contents, room, writes);
    }

    std::shared_ptr<std::string> contents = std::make_shared<std::string>();
    std::shared_ptr<int> writes = std::make_shared<int>(0);
    std::size_t room;
};

// A real file on a disk that fills up: the bytes past `room` do not reach it, and the write that
// reaches the limit comes back short.
class FillingRealFile : public OutputFile {
  public:
    FillingRealFile(std::unique_ptr<OutputFile> file, std::size_t room)
        : file_(std::move(file)), room_(room) {}

    std::size_t write(const char* bytes, std::size_t length) override {
        const std::size_t n =
            file_->write(bytes, std::min(length, room_ - std::min(room_, written_)));
        written_ += n;
        return n;
    }
    bool truncate(std::uint64_t length) override {
        if (!file_->truncate(length)) return false;
        written_ = std::min<std::size_t>(written_, static_cast<std::size_t>(length));
        return true;
    }

  private:
    std::unique_ptr<OutputFile> file_;
    std::size_t room_;
    std::size_t written_ = 0;
};

// A disk in memory that fills up and frees again, or that for a spell cannot be written at all:
// in both a write gets a few bytes through and comes back short; in a read-only spell the file
// cannot be cut back either, so the torn bytes stay until the spell ends. The test sets the mode
// and reads the contents while another thread writes.
struct SpellDisk {
    enum Mode { Writable, Full, ReadOnly };
    std::string contents() {
        std::lock_guard<std::mutex> lock(mutex);
        return bytes;
    }
    std::atomic<Mode> mode{Writable};
    std::mutex mutex;
    std::string bytes;  // under mutex
};

class SpellFile : public OutputFile {
  public:
    explicit SpellFile(std::shared_ptr<SpellDisk> disk) : disk_(std::move(disk)) {}
    std::size_t write(const char* bytes, std::size_t length) override {
        std::lock_guard<std::mutex> lock(disk_->mutex);
        const std::size_t n =
            disk_->mode.load() == SpellDisk::Writable ? length : std::min<std::size_t>(length, 2);
        disk_->bytes.append(bytes, n);
        return n;
    }
    bool truncate(std::uint64_t length) override {
        std::lock_guard<std::mutex> lock(disk_->mutex);
        if (disk_->mode.load() == SpellDisk::ReadOnly) return false;
        disk_->bytes.resize(static_cast<std::size_t>(length));
        return true;
    }

  private:
    std::shared_ptr<SpellDisk> disk_;
};
