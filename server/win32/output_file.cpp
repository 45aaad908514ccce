// Win32 output files behind the output-file seam.
#include "platform/output_file.h"

#include "dialog/win32/windows_headers.h"
#include "win32/long_path.h"

namespace {

// Writes output files through Win32 handles, either started afresh or continued at their end. Both
// factory functions open the path through openShared, check the handle and pass it to a
// Win32OutputFile, which owns it and closes it when destroyed. Appending also measures the file
// and reads its last byte, so the caller learns whether the old text ends on a complete line.
class Win32OutputFile : public OutputFile {
  public:
    explicit Win32OutputFile(HANDLE file) : file_(file) {}
    ~Win32OutputFile() override { CloseHandle(file_); }

    // Returns the bytes really written; a result below length means that a write failed or made no
    // progress.
    std::size_t write(const char* bytes, std::size_t length) override {
        std::size_t done = 0;
        while (done < length) {
            DWORD n = 0;
            const BOOL ok =
                WriteFile(file_, bytes + done, static_cast<DWORD>(length - done), &n, nullptr);
            done += n;
            if (!ok || n == 0) break;
        }
        return done;
    }

    // Leaves the file position at the new end, so the next write continues there. A length of
    // 0x100000005 is split into high 1 and low 5.
    bool truncate(std::uint64_t length) override {
        LONG high = static_cast<LONG>(length >> 32);
        const DWORD low =
            SetFilePointer(file_, static_cast<LONG>(length & 0xffffffffu), &high, FILE_BEGIN);
        // 0xffffffff can also be the low half of a valid position; only the last error tells the
        // two apart.
        if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
        return SetEndOfFile(file_) != 0;
    }

  private:
    HANDLE file_;
};

// Shared for reading and writing, as the C library opens files: the operator may look at a log
// while it is written.
HANDLE openShared(const char* path, DWORD access, DWORD disposition) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const std::wstring wide = longPathForm(path);
    return wide.empty() ? CreateFileA(path, access, share, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr)
                        : CreateFileW(wide.c_str(), access, share, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::unique_ptr<OutputFile> createOutputFile(const char* path) {
    // CREATE_ALWAYS empties a file that already exists.
    HANDLE file = openShared(path, GENERIC_WRITE, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32OutputFile>(file);
}

AppendedFile appendOutputFile(const char* path) {
    AppendedFile out;
    // Read access too, for the last byte.
    HANDLE file = openShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) return out;
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    const std::uint64_t length = std::uint64_t{high} << 32 | low;
    bool ok = !(low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR);
    // An empty file keeps this value and so counts as ending on a line end.
    char last = '\n';
    if (ok && length > 0) {
        // The distance is 64 bits in two halves: -1 in both means one byte back from the end.
        LONG back = -1;
        DWORD n = 0;
        ok = (SetFilePointer(file, -1, &back, FILE_END) != INVALID_SET_FILE_POINTER ||
              GetLastError() == NO_ERROR) &&
             ReadFile(file, &last, 1, &n, nullptr) != 0 && n == 1;
    }
    LONG none = 0;
    // Puts the position at the end for the first write, also when the file was empty and nothing
    // was read.
    ok = ok && (SetFilePointer(file, 0, &none, FILE_END) != INVALID_SET_FILE_POINTER ||
                GetLastError() == NO_ERROR);
    if (!ok) {
        CloseHandle(file);
        return out;
    }
    out.file = std::make_unique<Win32OutputFile>(file);
    out.length = length;
    out.endsOnLineEnd = last == '\n';
    return out;
}
