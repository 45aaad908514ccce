// A per-user log file, written without iostreams (they would not fit the size budget of the
// Windows program).
#pragma once

#include <cstdio>

class LogStream {
  public:
    LogStream() = default;
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;
    ~LogStream() { close(); }

    // Closes the file when it is open. (The writers of the two logs open it.)
    void close();

  private:
    std::FILE* file_ = nullptr;
};
