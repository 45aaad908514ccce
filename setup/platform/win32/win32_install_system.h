// The install worker's seam on Win32: files, folders, shell links, the registry.
#pragma once

#include "dialog/win32/windows_headers.h"
#include "install_system.h"

class Win32InstallSystem : public InstallSystem {
  public:
    ~Win32InstallSystem() override;
    bool createFolder(const std::string& path) override;
    bool folderExists(const std::string& path) override;
    bool openPayload(const std::string& path) override;
    std::int64_t payloadSize() override;
    std::int64_t readPayload(char* buffer, std::size_t size) override;
    void closePayload() override;
    bool writeFile(const std::string& path, const char* data, std::size_t size) override;
    bool fileExists(const std::string& path) override;
    bool moveFile(const std::string& from, const std::string& to) override;
    bool deleteFile(const std::string& path) override;
    bool removeFolder(const std::string& path) override;
    bool shellFolder(ShellFolder which, std::string& path) override;
    bool createShortcut(const std::string& target, const std::string& arguments,
                        const std::string& linkPath, const std::string& workingFolder) override;
    bool openSoftware() override;
    bool createKey(const char* name) override;
    bool setExpandString(const char* name, const std::string& value) override;
    bool setNumber(const char* name, std::uint32_t value) override;
    void closeKeys() override;

  private:
    // Invalid whenever no payload is open; closePayload relies on this.
    HANDLE payload_ = INVALID_HANDLE_VALUE;
    // The open keys from SOFTWARE downwards; only the first keyCount_ entries are valid, and the
    // last of them receives new values and subkeys.
    HKEY keys_[4] = {};
    int keyCount_ = 0;
};
