// The time index beside a log: which line was written when, by the server's clock in UTC. One
// entry for the first line, one for each line that comes a second or more after the entry
// before, and one for the last line when the log closes, so that any line can be placed in time
// between two entries.
#pragma once

#include <cstdint>
#include <string>

#include "base/log_stream.h"
#include "base/spin_lock.h"

// The index of a log is the log's own name followed by this.
inline constexpr const char* kTimeIndexSuffix = ".time";
// Entries at most this far apart, in milliseconds (and the first and last line's).
inline constexpr std::int64_t kTimeIndexStepMs = 1000;

class TimeIndex {
  public:
    // Creates logPath + ".time" anew for a log just opened; false when it cannot be (the log
    // goes on without it). Closes an index open before.
    bool open(const std::string& logPath);
    // Line `line` (counted from 1 since the log was opened) was written whole at `utcMs`. The
    // thread that writes the log.
    void noteLine(std::uint32_t line, std::int64_t utcMs);
    // Writes the last line's entry when it has none yet, and closes. Any thread.
    void close();
    bool isOpen() { return file_.isOpen(); }

  private:
    void writeEntry(std::uint32_t line, std::int64_t utcMs);

    SpinLock lock_;  // the entries' state, between the writing thread and a close
    LogStream file_;
    std::uint32_t lastLine_ = 0;     // the last line noted
    std::uint32_t pendingLine_ = 0;  // the last line noted without an entry of its own, 0: none
    std::int64_t pendingMs_ = 0;
    std::int64_t lastEntryMs_ = 0;
    bool anyEntry_ = false;
};

// One entry's text: "LINE\tYYYY-MM-DDTHH:MM:SS.mmmZ" (without its line end); false for a text
// that is not one.
bool readTimeIndexEntry(const std::string& text, std::uint32_t& line, std::int64_t& utcMs);
