// Win32 implementation of the files seam.
#include "platform/files.h"

#include <cstdio>
#include <new>

#include "dialog/win32/windows_headers.h"
#include "win32/long_path.h"

namespace files {

namespace {

HANDLE openForReading(const std::string& path) {
    const std::wstring wide = longPathForm(path);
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
    const std::wstring wide = longPathForm(path);
    if (!wide.empty()) return CreateDirectoryW(wide.c_str(), nullptr);
    return CreateDirectoryA(path.c_str(), nullptr);
}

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
        if (got == 0) break;
        contents.append(chunk, got);
    }
    CloseHandle(file);
    return ok;
}

FileRead readWholeFile(const std::string& path, std::size_t maxBytes, std::string& contents) {
    HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) return FileRead::CannotOpen;
    contents.clear();
    // GetFileSize, not GetFileSizeEx: Windows 98 has only the former.
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    FileRead result = FileRead::Read;
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        result = FileRead::CannotOpen;
    } else if (high != 0 || low > maxBytes) {
        result = FileRead::TooLarge;
    } else {
        try {
            contents.reserve(low);
        } catch (const std::bad_alloc&) {
            result = FileRead::NoMemory;
        }
    }
    char chunk[4096];
    DWORD got = 0;
    while (result == FileRead::Read) {
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            result = FileRead::CannotOpen;
        } else if (got == 0) {
            break;
        } else if (got > maxBytes - contents.size()) {
            result = FileRead::TooLarge;
        } else {
            try {
                contents.append(chunk, got);
            } catch (const std::bad_alloc&) {
                result = FileRead::NoMemory;
            }
        }
    }
    CloseHandle(file);
    if (result != FileRead::Read) std::string().swap(contents);
    return result;
}

bool replaceFile(const std::string& from, const std::string& to) {
    constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    const std::wstring wideFrom = longPathForm(from), wideTo = longPathForm(to);
    if (!wideFrom.empty() && !wideTo.empty())
        return MoveFileExW(wideFrom.c_str(), wideTo.c_str(), kFlags) != 0;
    if (MoveFileExA(from.c_str(), to.c_str(), kFlags)) return true;
    // Windows 98 and Me have no MoveFileEx: there the old file goes first.
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
    DeleteFileA(to.c_str());
    return MoveFileA(from.c_str(), to.c_str()) != 0;
}

bool removeFile(const std::string& path) {
    const std::wstring wide = longPathForm(path);
    if (!wide.empty()) return DeleteFileW(wide.c_str()) != 0;
    return DeleteFileA(path.c_str()) != 0;
}

bool readFrom(const std::string& path, std::uint64_t offset, std::size_t maxBytes,
              std::string& bytes, std::uint64_t& size) {
    bytes.clear();
    HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    bool ok = !(low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR);
    size = (static_cast<std::uint64_t>(high) << 32) | low;
    if (ok && offset < size) {
        LONG moveHigh = static_cast<LONG>(offset >> 32);
        const DWORD at =
            SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &moveHigh, FILE_BEGIN);
        ok = !(at == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
        const std::uint64_t left = size - offset;
        const std::size_t want = left < maxBytes ? static_cast<std::size_t>(left) : maxBytes;
        try {
            bytes.resize(want);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        std::size_t have = 0;
        while (ok && have < want) {
            DWORD got = 0;
            const DWORD ask = static_cast<DWORD>(want - have < (1u << 20) ? want - have : 1u << 20);
            if (!ReadFile(file, &bytes[have], ask, &got, nullptr)) ok = false;
            if (got == 0) break;
            have += got;
        }
        bytes.resize(ok ? have : 0);
    }
    CloseHandle(file);
    return ok;
}

std::string modifiedDay(const std::string& path) {
    HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) return "";
    FILETIME written, local;
    SYSTEMTIME day;
    const bool ok = GetFileTime(file, nullptr, nullptr, &written) &&
                    FileTimeToLocalFileTime(&written, &local) && FileTimeToSystemTime(&local, &day);
    CloseHandle(file);
    if (!ok) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", day.wYear, day.wMonth, day.wDay);
    return text;
}

std::int64_t modifiedTime(const std::string& path) {
    HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) return -1;
    FILETIME written;
    const bool ok = GetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    if (!ok) return -1;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(written.dwHighDateTime) << 32 |
                                     written.dwLowDateTime);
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
