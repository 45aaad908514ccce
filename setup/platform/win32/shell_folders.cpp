// shellFolderPath through the shell's special folder locations.
#include "platform/win32/shell_folders.h"

#include "dialog/win32/windows_headers.h"
// The shell and COM headers need the types of windows.h first.
#include <objbase.h>
#include <shlobj.h>

namespace {

bool folderOf(int csidl, std::string& path) {
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || list == nullptr) return false;
    char buffer[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListA(list, buffer) && buffer[0] != '\0';
    CoTaskMemFree(list);
    if (ok) path = buffer;
    return ok;
}

}  // namespace

bool shellFolderPath(ShellFolder which, std::string& path) {
    if (which == ShellFolder::CommonPrograms)
        return folderOf(CSIDL_COMMON_PROGRAMS, path) || folderOf(CSIDL_PROGRAMS, path);
    return folderOf(CSIDL_COMMON_DESKTOPDIRECTORY, path) || folderOf(CSIDL_DESKTOPDIRECTORY, path);
}
