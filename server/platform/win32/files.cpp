// Win32 implementation of the files seam.
#include "platform/files.h"

#include <cstdio>

#include "platform/win32/windows_headers.h"

namespace files {

namespace {

// The ANSI functions take paths shorter than this (CreateDirectoryA keeps room for an 8.3 name
// within MAX_PATH). A longer full path goes through the wide function in its "\\?\" form, which
// Windows NT and its successors accept up to 32767 characters.
constexpr std::size_t kAnsiPathLimit = MAX_PATH - 12;

// "\\?\C:\..." or "\\?\UNC\server\share\..." for a long full path; "" for a short path or one
// that is not full, which the ANSI function then takes as it is.
std::wstring longForm(const std::string& path) {
    if (path.size() < kAnsiPathLimit) return L"";
    std::wstring prefix;
    std::size_t from = 0;
    if (path.size() > 2 && path[1] == ':' && path[2] == '\\') {
        prefix = L"\\\\?\\";
    } else if (path.compare(0, 2, "\\\\") == 0 && path.compare(0, 4, "\\\\?\\") != 0) {
        prefix = L"\\\\?\\UNC\\";
        from = 2;
    } else {
        return L"";
    }
    const char* rest = path.c_str() + from;
    const int length = MultiByteToWideChar(CP_ACP, 0, rest, -1, nullptr, 0);
    if (length <= 0) return L"";
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, rest, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length) - 1);
    return prefix + wide;
}

HANDLE openForReading(const std::string& path) {
    const std::wstring wide = longForm(path);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (!wide.empty())
        return CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

char pathSeparator() {
    return '\\';
}

bool createDirectory(const std::string& path) {
    const std::wstring wide = longForm(path);
    if (!wide.empty()) return CreateDirectoryW(wide.c_str(), nullptr);
    return CreateDirectoryA(path.c_str(), nullptr);
}

// When the file cannot be opened, contents stays as it was; after a read error it holds the part
// read so far.
bool readWholeFile(const std::string& path, std::string& contents) {
    HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    contents.clear();
    char chunk[4096];
    DWORD got = 0;
    bool ok = true;
    for (;;) {
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            ok = false;
            break;
        }
        // A successful read of no bytes marks the end of the file.
        if (got == 0) break;
        contents.append(chunk, got);
    }
    CloseHandle(file);
    return ok;
}

std::FILE* openForWriting(const std::string& path) {
    const std::wstring wide = longForm(path);
    if (!wide.empty()) return _wfopen(wide.c_str(), L"wb");
    return std::fopen(path.c_str(), "wb");
}

std::string currentDirectory() {
    // With no buffer the call counts the terminating null, with one it does not: "C:\data" gives 8
    // here and 7 below. A second result of needed or more means the folder changed to a longer one
    // in between.
    const DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) return "";
    std::string dir(needed, '\0');
    const DWORD length = GetCurrentDirectoryA(needed, dir.data());
    if (length == 0 || length >= needed) return "";
    dir.resize(length);
    return dir;
}

}  // namespace files
