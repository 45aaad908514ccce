// longPathForm: the "\\?\" form of long full paths for the wide file functions.
#include "win32/long_path.h"

#include "dialog/win32/windows_headers.h"

namespace {

// The ANSI functions take paths shorter than this (CreateDirectoryA keeps room for an 8.3 name
// within MAX_PATH). A longer full path goes through the wide function in its "\\?\" form, which
// Windows NT and its successors accept up to 32767 characters.
constexpr std::size_t kAnsiPathLimit = MAX_PATH - 12;

}  // namespace

std::wstring longPathForm(const std::string& path) {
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
