// Win32InstallSystem: CreateDirectory, ReadFile, WriteFile and MoveFile, the shell's folders and
// links, and the registry under HKEY_LOCAL_MACHINE.
#include "platform/win32/win32_install_system.h"

#include "platform/win32/shell_folders.h"
#include "platform/win32/shell_link.h"

// Carries out the install worker's steps with Win32 calls and turns their results into plain
// success values. Two things are kept between calls: the open payload file and a stack of registry
// keys, where openSoftware pushes the root, createKey pushes a child of the top key, and the
// setters write to the top key. The destructor closes whatever is still open, so an installation
// that stops early leaks no handles.
Win32InstallSystem::~Win32InstallSystem() {
    closePayload();
    closeKeys();
}

// False also when the folder already exists; folderExists tells the cases apart.
bool Win32InstallSystem::createFolder(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool Win32InstallSystem::folderExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Win32InstallSystem::openPayload(const std::string& path) {
    payload_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return payload_ != INVALID_HANDLE_VALUE;
}

std::int64_t Win32InstallSystem::payloadSize() {
    DWORD high = 0;
    const DWORD low = GetFileSize(payload_, &high);
    // 0xFFFFFFFF can also be the true low half of a large size, so only the last error decides
    // whether the call failed.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
    // A high half of 1 and a low half of 0 give 4294967296 bytes.
    return (static_cast<std::int64_t>(high) << 32) | low;
}

// Returns the bytes read, which may be fewer than size, 0 at the end of the file and -1 on
// failure.
std::int64_t Win32InstallSystem::readPayload(char* buffer, std::size_t size) {
    DWORD got = 0;
    if (!ReadFile(payload_, buffer, static_cast<DWORD>(size), &got, nullptr)) return -1;
    return got;
}

void Win32InstallSystem::closePayload() {
    if (payload_ != INVALID_HANDLE_VALUE) CloseHandle(payload_);
    // The reset makes a second call harmless, such as the destructor's after an explicit close.
    payload_ = INVALID_HANDLE_VALUE;
}

bool Win32InstallSystem::writeFile(const std::string& path, const char* data, std::size_t size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as a failure, even when the call itself succeeds.
    const bool wrote =
        WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) != 0 && written == size;
    const bool closed = CloseHandle(file) != 0;
    return wrote && closed;
}

bool Win32InstallSystem::fileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// MoveFileA, which every Windows has (MoveFileExA does nothing on 9x), and which never replaces.
bool Win32InstallSystem::moveFile(const std::string& from, const std::string& to) {
    return MoveFileA(from.c_str(), to.c_str()) != 0;
}

bool Win32InstallSystem::deleteFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != 0;
}

bool Win32InstallSystem::removeFolder(const std::string& path) {
    return RemoveDirectoryA(path.c_str()) != 0;
}

bool Win32InstallSystem::shellFolder(ShellFolder which, std::string& path) {
    return shellFolderPath(which, path);
}

bool Win32InstallSystem::createShortcut(const std::string& target, const std::string& arguments,
                                        const std::string& linkPath,
                                        const std::string& workingFolder) {
    // The leading :: picks the free function; without it the method would call itself. Results
    // from 0 up are COM successes.
    return ::createShortcut(target, arguments, linkPath, workingFolder) >= 0;
}

bool Win32InstallSystem::openSoftware() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    keys_[keyCount_++] = key;
    return true;
}

bool Win32InstallSystem::createKey(const char* name) {
    // Needs an open parent, and leaves room for at most three keys nested below SOFTWARE.
    if (keyCount_ == 0 || keyCount_ == 4) return false;
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(keys_[keyCount_ - 1], name, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return false;
    keys_[keyCount_++] = key;
    return true;
}

bool Win32InstallSystem::setExpandString(const char* name, const std::string& value) {
    if (keyCount_ == 0) return false;
    // The size includes the terminating null: a value of 6 characters is stored as 7 bytes.
    return RegSetValueExA(keys_[keyCount_ - 1], name, 0, REG_EXPAND_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool Win32InstallSystem::setNumber(const char* name, std::uint32_t value) {
    if (keyCount_ == 0) return false;
    const DWORD number = value;
    return RegSetValueExA(keys_[keyCount_ - 1], name, 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&number), sizeof number) == ERROR_SUCCESS;
}

// Closes the deepest key first and leaves the count at 0, so the setters and createKey fail until
// openSoftware is called again.
void Win32InstallSystem::closeKeys() {
    while (keyCount_ > 0) RegCloseKey(keys_[--keyCount_]);
}
