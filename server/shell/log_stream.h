// A small buffered output file for the per-user logs, without iostreams (they would not fit the
// size budget of the Windows program).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class LogStream {
  public:
    LogStream() = default;
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;
    ~LogStream() { close(); }

    // Opens the file for writing (truncating it); false when it cannot be opened.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    void close();

  private:
    std::FILE* file_ = nullptr;
};
