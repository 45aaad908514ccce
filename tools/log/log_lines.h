// A log file read a line at a time through a buffer of fixed size, so that a log of any length,
// and a line of any length, is read in bounded memory.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class LogLines {
  public:
    // The longest line handed on whole; a longer one is handed on cut (and is no line the
    // server writes: its longest is a few kilobytes).
    static constexpr std::size_t kLongestLine = std::size_t{1} << 20;

    // Opens `path` for reading; opened() is false (errno says why) when it cannot be.
    explicit LogLines(const std::string& path, std::size_t longestLine = kLongestLine);
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    bool opened() const { return file_ != nullptr; }

    // The next line, without its line end (LF, a CR before it left out; the text after the last
    // LF is a line too), valid until the next call. A line longer than the longest is cut to
    // that length with `cut` set, the rest of it skipped. False at the end of the file or on a
    // read error (failed() then, errno says why).
    bool next(std::string_view& line, bool& cut);

    // The number of the line next() gave last, 1 up.
    long long number() const { return number_; }
    bool failed() const { return failed_; }

  private:
    // Reads on into the buffer after what is kept; false when nothing more came.
    bool fill();

    std::FILE* file_ = nullptr;
    std::size_t longest_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;  // the unread bytes
    bool atEnd_ = false, failed_ = false;
    bool skipping_ = false;  // the rest of a line handed on cut is still to be dropped
    long long number_ = 0;
};
