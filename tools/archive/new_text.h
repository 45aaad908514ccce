// What is new in a file since the archive last read it: the whole lines after what was read, or
// the whole file when it is a new recording (shorter than what was read, or no longer starting
// or ending as it did).
#pragma once

#include <string>

// What the archive holds of the latest recording of a file (fileId 0: none).
struct FileState {
    long long fileId = 0;
    std::string head;  // the first bytes read, up to kHeadBytes
    std::string tail;  // the bytes before bytesRead, up to kTailBytes
    long long bytesRead = 0;
    int linesRead = 0;
    bool hasColumns = false;  // a column file was read with it
    std::string columnsText;
};

inline constexpr std::size_t kHeadBytes = 4096;
inline constexpr std::size_t kTailBytes = 256;

struct NewText {
    bool fresh = false;      // a new recording: `text` is read from the file's start
    long long from = 0;      // where `text` starts in the file
    int linesBefore = 0;     // the lines before it
    std::string text;        // whole lines, up to the last line end
    double modified = 0;     // the file's time of change, seconds since the epoch
    std::string head, tail;  // of the file up to the end of `text`, as FileState keeps them
    long long end() const { return from + static_cast<long long>(text.size()); }
};

// Reads what is new in the file at `path` since `state` (everything when there is no state, or
// `replaced`); false with why in `error` when the file cannot be read.
bool readNewText(const std::string& path, const FileState& state, bool replaced, NewText& out,
                 std::string& error);

// Reads a whole file; false when it cannot be read, `exists` false when it is not there.
bool readWholeFile(const std::string& path, std::string& text, bool& exists, std::string& error);

// The file's first line that is not empty, without its line end ("" when it has none).
bool readFirstLine(const std::string& path, std::string& line, std::string& error);
