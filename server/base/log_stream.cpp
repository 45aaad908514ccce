// LogStream: the file and the line buffer; its reals are written by base/real_writer.
#include "base/log_stream.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/real_writer.h"

bool LogStream::open(const char* path) {
    SpinGuard guard(busy_);
    // The file open before is closed first, so that the same path may be opened again.
    closeLocked();
    file_ = createOutputFile(path);
    linesWritten_.store(0, std::memory_order_relaxed);
    open_.store(file_ != nullptr, std::memory_order_release);
    return file_ != nullptr;
}

bool LogStream::open(std::unique_ptr<OutputFile> file) {
    SpinGuard guard(busy_);
    closeLocked();
    file_ = std::move(file);
    linesWritten_.store(0, std::memory_order_relaxed);
    open_.store(file_ != nullptr, std::memory_order_release);
    return file_ != nullptr;
}

bool LogStream::openForAppending(const char* path) {
    return open(appendOutputFile(path));
}

bool LogStream::open(AppendedFile file) {
    SpinGuard guard(busy_);
    closeLocked();
    file_ = std::move(file.file);
    if (file_ == nullptr) return false;
    whole_ = file.length;
    lineEndOwed_ = !file.endsOnLineEnd;
    linesWritten_.store(0, std::memory_order_relaxed);
    open_.store(true, std::memory_order_release);
    return true;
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
    open_.store(false, std::memory_order_relaxed);
    file_.reset();
    failed_ = false;
    failing_ = false;
    lineEndOwed_ = false;
    used_ = 0;
    whole_ = 0;
    lineOut_ = 0;
}

void LogStream::setRetrying(bool retrying) {
    SpinGuard guard(busy_);
    retrying_ = retrying;
}

bool LogStream::beginOpenLine() {
    busy_.lock();
    // A stream that retries cuts off what the failed line left before it tries again.
    if (failed_ && retrying_ && file_ != nullptr && file_->truncate(whole_)) failed_ = false;
    if (file_ != nullptr && !failed_) {
        if (lineEndOwed_) write("\r\n");
        return true;
    }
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
        if (!failing_) unreported_.store(true);
        failing_ = true;
    } else {
        whole_ += lineOut_;
        lineEndOwed_ = false;
        failing_ = false;
        // Written under busy_ only: a plain add, no locked instruction on the line's path.
        linesWritten_.store(linesWritten_.load(std::memory_order_relaxed) + 1,
                            std::memory_order_relaxed);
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
    char* const end = ::writeReal(
        buffer_ + used_, v,
        notation_ == Notation::Fixed ? RealNotation::Fixed : RealNotation::Scientific, precision_);
    used_ = static_cast<std::size_t>(end - buffer_);
}
