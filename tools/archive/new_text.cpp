// Reading a file's new lines by position: its start and the bytes before the last end read are
// compared with what the archive keeps, so that a replaced file is read afresh.
#include "new_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A file descriptor closed when it goes.
struct File {
    // -1 means nothing is open. The destructor covers each early return of the readers below.
    int fd = -1;
    ~File() {
        if (fd >= 0) ::close(fd);
    }
};

// pread may give fewer bytes than asked, so it is called until `count` is reached or the file
// ends. Ending early is no error: `out` is just shorter, and callers must look at its size.
bool readAt(int fd, long long at, std::size_t count, std::string& out, std::string& error) {
    out.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, out.data() + got, count - got, static_cast<off_t>(at + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

}  // namespace

bool readNewText(const std::string& path, const FileState& state, bool replaced, NewText& out,
                 std::string& error) {
    out = NewText();
    File f;
    f.fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    out.modified = static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
    const long long size = st.st_size;
    // A file shorter than what was read cannot be the same one grown, so its bytes need no
    // comparing.
    out.fresh = state.fileId == 0 || replaced || size < state.bytesRead;
    if (!out.fresh) {
        std::string head, tail;
        if (!readAt(f.fd, 0, state.head.size(), head, error)) return false;
        // The tail ends where the last read ended: with 1000 bytes read and 256 kept, bytes 744 to
        // 999 are compared. A tail cut short by the file's end differs in length and so also
        // counts as a new recording.
        if (!readAt(f.fd, state.bytesRead - static_cast<long long>(state.tail.size()),
                    state.tail.size(), tail, error))
            return false;
        out.fresh = head != state.head || tail != state.tail;
    }
    if (!out.fresh) {
        out.from = state.bytesRead;
        out.linesBefore = state.linesRead;
    }
    // `size` was taken when the file was opened, so lines added since then wait for the next
    // import.
    if (!readAt(f.fd, out.from, static_cast<std::size_t>(std::max(0LL, size - out.from)), out.text,
                error))
        return false;
    // Whole lines only: a last line without its end is still being written.
    const std::size_t lastEnd = out.text.rfind('\n');
    // "a\nb" has its last line end at 1 and is cut to 2 bytes, "a\n"; the "b" is read again next
    // time. Without any line end nothing is left, and the importer counts the file as unchanged.
    out.text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    const long long end = out.end();
    // Stops at `end`, so the unfinished line, which may still change, is never part of what is
    // compared later. The head of a short file grows with each import up to kHeadBytes.
    if (!readAt(f.fd, 0, static_cast<std::size_t>(std::min<long long>(end, kHeadBytes)), out.head,
                error))
        return false;
    const long long tailBytes = std::min<long long>(end, kTailBytes);
    if (!readAt(f.fd, end - tailBytes, static_cast<std::size_t>(tailBytes), out.tail, error))
        return false;
    return true;
}

bool readWholeFile(const std::string& path, std::string& text, bool& exists, std::string& error) {
    text.clear();
    File f;
    f.fd = ::open(path.c_str(), O_RDONLY);
    // Only ENOENT means the file is not there. Any other failure leaves `exists` true, so the
    // caller can tell an unreadable file from a missing one.
    exists = f.fd >= 0 || errno != ENOENT;
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return readAt(f.fd, 0, static_cast<std::size_t>(st.st_size), text, error);
}

bool readFirstLine(const std::string& path, std::string& line, std::string& error) {
    line.clear();
    File f;
    f.fd = ::open(path.c_str(), O_RDONLY);
    if (f.fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::string piece;
    // Reads block by block; `line` carries over, so a line may span blocks.
    for (long long at = 0;; at += static_cast<long long>(kHeadBytes)) {
        if (!readAt(f.fd, at, kHeadBytes, piece, error)) return false;
        for (const char c : piece) {
            if (c == '\n') {
                // The '\r' goes before the test for emptiness, so a blank line ended by "\r\n" is
                // skipped as well.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty()) return true;
                continue;
            }
            line += c;
        }
        // A short block is the end of the file. What was gathered has no line end and is dropped,
        // yet the result is true: having no line is not a failure to read.
        if (piece.size() < kHeadBytes) {
            line.clear();  // no whole line
            return true;
        }
    }
}
