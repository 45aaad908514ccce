// WinMain of Uinstall: asks first, then removes what Setup made. A program cannot delete its own
// file while it runs, so the removal runs from a copy in the temporary folder, which waits for
// the first process to end and is itself deleted when Windows next starts.
#include <cstdlib>
#include <string>

#include "dialog/win32/windows_headers.h"
#include "install_state.h"
#include "platform/win32/shell_folders.h"
#include "uninstall/uninstall_steps.h"

namespace {

constexpr const char* kCaption = "KES Uninstall";
constexpr const char* kRemoveSwitch = "/remove";
constexpr const char* kKeyBase = "SOFTWARE\\";

class Win32UninstallSystem : public UninstallSystem {
  public:
    bool exists(const std::string& path) override {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    bool deleteFile(const std::string& path) override {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        return DeleteFileA(path.c_str()) != 0;
    }
    bool removeFolder(const std::string& path) override {
        return RemoveDirectoryA(path.c_str()) != 0;
    }
    bool deleteMachineKey(const char* path) override {
        const LONG rc = RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kKeyBase + std::string(path)).c_str());
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    bool machineKeyEmpty(const char* path) override {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kKeyBase + std::string(path)).c_str(), 0, KEY_READ,
                          &key) != ERROR_SUCCESS)
            return false;
        DWORD subkeys = 0, values = 0;
        const bool read =
            RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(key);
        return read && subkeys == 0 && values == 0;
    }
};

std::string modulePath() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return length > 0 && length < sizeof path ? path : "";
}

std::string folderOf(const std::string& path) {
    const std::size_t cut = path.rfind('\\');
    return cut == std::string::npos ? "" : path.substr(0, cut);
}

// The program folder that Setup registered; the uninstaller's own folder when none is.
std::string programFolder(const std::string& ownFolder) {
    HKEY key = nullptr;
    std::string folder;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\LRK_PNW\\KES", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        char value[MAX_PATH] = {};
        DWORD size = sizeof value - 1, type = 0;
        if (RegQueryValueExA(key, "Install_Dir", nullptr, &type, reinterpret_cast<BYTE*>(value),
                             &size) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ)) {
            char expanded[MAX_PATH] = {};
            const DWORD length = ExpandEnvironmentStringsA(value, expanded, sizeof expanded);
            folder = length > 0 && length <= sizeof expanded ? expanded : value;
        }
        RegCloseKey(key);
    }
    return folder.empty() ? ownFolder : folder;
}

int removeEverything(const std::string& folder) {
    UninstallPlaces places;
    places.programFolder = folder;
    shellFolderPath(ShellFolder::CommonPrograms, places.programsMenu);
    shellFolderPath(ShellFolder::CommonDesktop, places.desktop);
    Win32UninstallSystem system;
    const auto notRemoved = removeInstallation(system, places);
    MessageBoxA(nullptr, uninstallReport(notRemoved).c_str(), kCaption,
                MB_OK | (notRemoved.empty() ? MB_ICONINFORMATION : MB_ICONWARNING));
    return notRemoved.empty() ? 0 : 1;
}

// Starts a copy of this program in the temporary folder that removes `folder` once this process
// has ended; false when that cannot be done.
bool startCopy(const std::string& self, const std::string& folder) {
    char temp[MAX_PATH] = {};
    const DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length >= sizeof temp) return false;
    const std::string copy = joinPath(temp, "KES-Uinstall.exe");
    if (!CopyFileA(self.c_str(), copy.c_str(), FALSE)) return false;
    std::string commandLine = "\"" + copy + "\" " + kRemoveSwitch + " " +
                              std::to_string(GetCurrentProcessId()) + " \"" + folder + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, temp,
                        &startup, &process)) {
        DeleteFileA(copy.c_str());
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// The copy's part: wait for the first process, remove, and have its own file go at restart.
int runCopy(const char* arguments) {
    char* end = nullptr;
    const unsigned long pid = std::strtoul(arguments, &end, 10);
    std::string folder = end;
    const std::size_t open = folder.find('"'), close = folder.rfind('"');
    folder =
        open != std::string::npos && close > open ? folder.substr(open + 1, close - open - 1) : "";
    if (HANDLE first = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
        WaitForSingleObject(first, 10000);
        CloseHandle(first);
    }
    const int rc = removeEverything(folder);
    MoveFileExA(modulePath().c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return rc;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const std::string arguments = commandLine != nullptr ? commandLine : "";
    if (arguments.rfind(kRemoveSwitch, 0) == 0)
        return runCopy(arguments.c_str() + std::char_traits<char>::length(kRemoveSwitch));

    if (MessageBoxA(nullptr, "Do you want to remove KES Server and all of its components?",
                    kCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return 0;
    const std::string self = modulePath();
    const std::string folder = programFolder(folderOf(self));
    if (startCopy(self, folder)) return 0;
    return removeEverything(folder);  // Uinstall.exe itself is then reported as not removed
}
