// Win32 output files behind the output-file seam.
#include "platform/output_file.h"

#include "dialog/win32/windows_headers.h"
#include "platform/win32/long_path.h"

namespace {

// Holds one Win32 file handle behind the OutputFile interface. createOutputFile opens the file and
// passes the handle to the object, which owns it and closes it on destruction. Writes go out at
// the file pointer, which truncate also moves, so a write after it continues at the new end.
class Win32OutputFile : public OutputFile {
  public:
    explicit Win32OutputFile(HANDLE file) : file_(file) {}
    ~Win32OutputFile() override { CloseHandle(file_); }

    std::size_t write(const char* bytes, std::size_t length) override {
        std::size_t done = 0;
        while (done < length) {
            DWORD n = 0;
            const BOOL ok =
                WriteFile(file_, bytes + done, static_cast<DWORD>(length - done), &n, nullptr);
            // Counted before the check, so a failed write still reports the bytes that did go out;
            // a result below length tells the caller it stopped early.
            done += n;
            if (!ok || n == 0) break;
        }
        return done;
    }

    bool truncate(std::uint64_t length) override {
        LONG high = static_cast<LONG>(length >> 32);
        const DWORD low =
            SetFilePointer(file_, static_cast<LONG>(length & 0xffffffffu), &high, FILE_BEGIN);
        // 0xFFFFFFFF is also a valid low half, as for length 0x1FFFFFFFF, so only the last error
        // tells failure from success.
        if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
        return SetEndOfFile(file_) != 0;
    }

  private:
    HANDLE file_;
};

}  // namespace

std::unique_ptr<OutputFile> createOutputFile(const char* path) {
    // Shared for reading and writing, as the C library opens files: the operator may look at a
    // log while it is written.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const std::wstring wide = longPathForm(path);
    // CREATE_ALWAYS empties a file that already exists.
    HANDLE file = wide.empty() ? CreateFileA(path, GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr)
                               : CreateFileW(wide.c_str(), GENERIC_WRITE, share, nullptr,
                                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32OutputFile>(file);
}
