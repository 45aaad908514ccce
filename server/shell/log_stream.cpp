// LogStream: the file, the line buffer and the number formatting.
#include "shell/log_stream.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/files.h"

bool LogStream::open(const char* path) {
    SpinGuard guard(busy_);
    closeLocked();
    // Binary, so that the CR LF of every line reaches the file as it is.
    file_ = files::openForWriting(path);
    // The stream's own buffer is the only one: each line is one write to the file.
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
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
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    failed_ = false;
    used_ = 0;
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
    busy_.unlock();
}

void LogStream::writeOut() {
    if (used_ != 0 && !failed_ && std::fwrite(buffer_, 1, used_, file_) != used_) failed_ = true;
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
