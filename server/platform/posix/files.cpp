// POSIX folders and files behind the files seam.
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <new>

namespace files {

// Wraps POSIX and stdio file calls so that callers get a bool, a FileRead or a string rather than
// errno. No file stays open after a call and the calls share no state. The size-limited reads take
// the size from fstat first, but return only what fread delivers, since a file can change between
// the two.
char pathSeparator() {
    return '/';
}

// Also false when the path already exists or its parent is missing. The process umask takes bits
// away from 0777.
bool createDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0;
}

bool readWholeFile(const std::string& path, std::string& contents) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    contents.clear();
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) contents.append(chunk, n);
    std::fclose(f);
    return true;
}

// The contents are left as they were when fopen fails; after that they end up either whole or
// empty. The fstat size turns away a large file before memory is reserved for it, and the loop
// checks again, because a file may grow while it is read or report size 0 and still have bytes, as
// those in /proc do.
FileRead readWholeFile(const std::string& path, std::size_t maxBytes, std::string& contents) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return FileRead::CannotOpen;
    contents.clear();
    FileRead result = FileRead::Read;
    struct stat info = {};
    if (::fstat(::fileno(f), &info) != 0) {
        result = FileRead::CannotOpen;
    } else if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        result = FileRead::TooLarge;
    } else {
        try {
            contents.reserve(static_cast<std::size_t>(info.st_size));
        } catch (const std::bad_alloc&) {
            result = FileRead::NoMemory;
        }
    }
    char chunk[4096];
    while (result == FileRead::Read) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n == 0) {
            if (std::ferror(f)) result = FileRead::CannotOpen;
            break;
        }
        // The subtraction cannot wrap, since contents never grows past maxBytes. With maxBytes
        // 5000 a first chunk of 4096 leaves room for 904, so a second of 905 gives TooLarge.
        if (n > maxBytes - contents.size()) {
            result = FileRead::TooLarge;
        } else {
            try {
                contents.append(chunk, n);
            } catch (const std::bad_alloc&) {
                result = FileRead::NoMemory;
            }
        }
    }
    std::fclose(f);
    // Swapping with an empty string gives the memory back, which clear() need not do.
    if (result != FileRead::Read) std::string().swap(contents);
    return result;
}

// rename replaces an existing target in one step, so a reader finds the old file or the new one.
// It fails when the two paths are on different file systems.
bool replaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool readFrom(const std::string& path, std::uint64_t offset, std::size_t maxBytes,
              std::string& bytes, std::uint64_t& size) {
    bytes.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    struct stat info = {};
    bool ok = ::fstat(::fileno(f), &info) == 0;
    size = ok ? static_cast<std::uint64_t>(info.st_size) : 0;
    // An offset at or past the end is no failure: bytes stays empty and size tells the caller
    // where the file ends.
    if (ok && offset < size) {
        const std::uint64_t left = size - offset;
        // For size 1000 and maxBytes 64, offset 900 asks for 64 bytes and offset 980 for the last
        // 20.
        const std::size_t want = left < maxBytes ? static_cast<std::size_t>(left) : maxBytes;
        try {
            bytes.resize(want);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (ok && ::fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) ok = false;
        const std::size_t got = ok ? std::fread(bytes.data(), 1, want, f) : 0;
        if (std::ferror(f)) ok = false;
        bytes.resize(ok ? got : 0);
    }
    std::fclose(f);
    return ok;
}

std::string modifiedDay(const std::string& path) {
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0) return "";
    std::tm day = {};
    if (::localtime_r(&info.st_mtime, &day) == nullptr) return "";
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &day);
    return text;
}

std::int64_t modifiedTime(const std::string& path) {
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

std::string currentDirectory() {
    // The buffer grows until the whole path fits.
    std::string dir(256, '\0');
    for (;;) {
        if (::getcwd(dir.data(), dir.size()) != nullptr) {
            dir.resize(dir.find('\0'));
            return dir;
        }
        // ERANGE means only that the buffer was too small, so it doubles to 512, 1024 and on;
        // another error would not go away with more room.
        if (errno != ERANGE) return "";
        dir.resize(dir.size() * 2);
    }
}

}  // namespace files
