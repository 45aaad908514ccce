// Reading a log file a line at a time through a fixed buffer.
#include "log_lines.h"

#include <cstring>

LogLines::LogLines(const std::string& path, std::size_t longestLine)
    : file_(std::fopen(path.c_str(), "rb")), longest_(longestLine) {
    // Room for the longest line and its line end, and as much again so that a read is not tiny.
    if (file_ != nullptr) buffer_.resize(2 * (longest_ + 2));
}

LogLines::~LogLines() {
    if (file_ != nullptr) std::fclose(file_);
}

bool LogLines::fill() {
    if (atEnd_ || failed_) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    end_ += got;
    if (got == 0) {
        if (std::ferror(file_))
            failed_ = true;
        else
            atEnd_ = true;
    }
    return got > 0;
}

bool LogLines::next(std::string_view& line, bool& cut) {
    if (file_ == nullptr) return false;
    cut = false;
    while (skipping_) {  // the rest of a line handed on cut
        const void* lf = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_);
        if (lf != nullptr) {
            begin_ = static_cast<const char*>(lf) - buffer_.data() + 1;
            skipping_ = false;
        } else {
            begin_ = end_;
            if (!fill()) return false;
        }
    }
    std::size_t searched = begin_;
    for (;;) {
        const void* lf = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
        if (lf == nullptr && end_ - begin_ <= longest_ + 1) {
            searched = end_ - begin_;  // where the search goes on once the buffer is moved up
            if (fill()) {
                searched += begin_;
                continue;
            }
            if (begin_ == end_ || failed_) return false;
        }
        // Where the line ends (the end of what was read for the last line or a long one).
        const std::size_t at = lf != nullptr ? static_cast<const char*>(lf) - buffer_.data() : end_;
        std::size_t length = at - begin_;
        if (length > 0 && buffer_[begin_ + length - 1] == '\r') --length;
        if (length > longest_) {
            cut = true;
            length = longest_;
            skipping_ = lf == nullptr;
        }
        line = std::string_view(buffer_.data() + begin_, length);
        begin_ = lf != nullptr ? at + 1 : end_;
        ++number_;
        return true;
    }
}
