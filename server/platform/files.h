// The files seam: folders, whole-file reads, the current directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace files {

// The separator between folder names: '\' on Windows, '/' natively.
char pathSeparator();

// Creates the folder; true only when it did not exist and was created.
bool createDirectory(const std::string& path);

// Reads the whole file; false when it cannot be opened.
bool readWholeFile(const std::string& path, std::string& contents);

// What a bounded read of a whole file found.
enum class FileRead {
    Read,        // contents holds the whole file
    CannotOpen,  // the file cannot be opened or read
    TooLarge,    // the file holds more than the limit; nothing was allocated for it
    NoMemory,    // the memory for its bytes cannot be had
};

// Reads the whole file when it holds at most maxBytes. The size is checked before any memory is
// taken for the contents, and again while reading, so a file that grows meanwhile is refused too.
// Allocation failures come back as NoMemory, never as an exception.
FileRead readWholeFile(const std::string& path, std::size_t maxBytes, std::string& contents);

// Puts file `from` in the place of file `to`, replacing it, in one step where the system can (a
// reader finds the old file or the new one, never a part); true when done. The two paths are
// best of one length, in one folder.
bool replaceFile(const std::string& from, const std::string& to);

// Deletes the file; true when it is gone.
bool removeFile(const std::string& path);

// Reads at most maxBytes of the file from byte `offset` on into `bytes` (replacing what it held),
// and the file's size at that moment into `size`; false when the file cannot be opened or read.
// Another program may be writing the file meanwhile. Allocation failures come back as false.
bool readFrom(const std::string& path, std::uint64_t offset, std::size_t maxBytes,
              std::string& bytes, std::uint64_t& size);

// The local day the file was last written, as YYYY-MM-DD; "" when it cannot be told.
std::string modifiedDay(const std::string& path);
// When the file was last written, in ticks of the system's own (for comparing two files of one
// disk: the later, the larger); -1 when it cannot be told.
std::int64_t modifiedTime(const std::string& path);

// The process's current directory as a full path, however long, or "" when it cannot be read.
std::string currentDirectory();

}  // namespace files
