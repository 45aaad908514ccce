// Win32 implementation of the files seam.
#include "platform/files.h"

#include "dialog/win32/windows_headers.h"

namespace files {

char pathSeparator() {
    return '\\';
}

bool createDirectory(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr);
}

bool readWholeFile(const std::string& path, std::string& contents) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
        if (got == 0) break;
        contents.append(chunk, got);
    }
    CloseHandle(file);
    return ok;
}

std::string currentDirectory() {
    const DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) return "";
    std::string dir(needed, '\0');
    const DWORD length = GetCurrentDirectoryA(needed, dir.data());
    if (length == 0 || length >= needed) return "";
    dir.resize(length);
    return dir;
}

}  // namespace files
