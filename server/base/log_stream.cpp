// LogStream: the file, the line buffer and the number formatting.
#include "base/log_stream.h"

#include <algorithm>
#include <charconv>
#include <cstring>

bool LogStream::open(const char* path) {
    SpinGuard guard(busy_);
    // The file open before is closed first, so that the same path may be opened again.
    closeLocked();
    file_ = createOutputFile(path);
    return file_ != nullptr;
}

bool LogStream::open(std::unique_ptr<OutputFile> file) {
    SpinGuard guard(busy_);
    closeLocked();
    file_ = std::move(file);
    return file_ != nullptr;
}

void LogStream::close() {
    SpinGuard guard(busy_);
    closeLocked();
}

bool LogStream::isOpen() {
    SpinGuard guard(busy_);
    return file_ != nullptr;
}

void LogStream::closeLocked() {
    file_.reset();
    failed_ = false;
    used_ = 0;
    whole_ = 0;
    lineOut_ = 0;
}

bool LogStream::beginLine() {
    busy_.lock();
    if (file_ != nullptr && !failed_) return true;
    busy_.unlock();
    return false;
}

void LogStream::endLine() {
    write("\r\n");
    writeOut();
    if (failed_) {
        // The bytes of the line that reached the file go again: the file ends on the last line
        // end, and a reader never meets half a line.
        file_->truncate(whole_);
        unreported_.store(true);
    } else {
        whole_ += lineOut_;
    }
    lineOut_ = 0;
    busy_.unlock();
}

void LogStream::writeOut() {
    if (used_ != 0 && !failed_) {
        const std::size_t n = file_->write(buffer_, used_);
        lineOut_ += n;
        if (n != used_) failed_ = true;
    }
    used_ = 0;
}

void LogStream::room(std::size_t n) {
    if (kBufferSize - used_ < n) writeOut();
}

void LogStream::writeLong(std::string_view text) {
    while (!text.empty()) {
        room(1);
        const std::size_t n = std::min(text.size(), kBufferSize - used_);
        std::memcpy(buffer_ + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

template <class Integer>
void LogStream::writeInteger(Integer v) {
    room(kNumberRoom);
    used_ = static_cast<std::size_t>(std::to_chars(buffer_ + used_, buffer_ + kBufferSize, v).ptr -
                                     buffer_);
}

void LogStream::writeInt(std::int64_t v) {
    writeInteger(v);
}

void LogStream::writeUnsigned(std::uint64_t v) {
    writeInteger(v);
}

void LogStream::writeReal(double v) {
    room(kNumberRoom);
    const auto format =
        notation_ == Notation::Fixed ? std::chars_format::fixed : std::chars_format::scientific;
    used_ = static_cast<std::size_t>(
        std::to_chars(buffer_ + used_, buffer_ + kBufferSize, v, format, precision_).ptr - buffer_);
}
