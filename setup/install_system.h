// The install worker's seam: folders, the payload, the program files, shell links and the
// registry (Win32 adapter in platform/win32, an in-memory fake in the tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class ShellFolder { CommonPrograms, CommonDesktop };

class InstallSystem {
  public:
    virtual ~InstallSystem() = default;

    // Creates one folder whose parent exists; true when it was created.
    virtual bool createFolder(const std::string& path) = 0;
    virtual bool folderExists(const std::string& path) = 0;

    // The payload, read from the start without seeking. openPayload: false when it cannot be
    // opened. payloadSize: its length in bytes, -1 when unknown. readPayload: bytes read into
    // buffer (up to size), 0 at the end, -1 on an error.
    virtual bool openPayload(const std::string& path) = 0;
    virtual std::int64_t payloadSize() = 0;
    virtual std::int64_t readPayload(char* buffer, std::size_t size) = 0;
    virtual void closePayload() = 0;

    // Creates (or truncates) path and writes size bytes of data to it; true only when every byte
    // was written and the file was closed without an error.
    virtual bool writeFile(const std::string& path, const char* data, std::size_t size) = 0;

    // Whether path is a file (not a folder).
    virtual bool fileExists(const std::string& path) = 0;
    // Renames the file `from` to `to` in the same folder; `to` must not exist. True when done.
    virtual bool moveFile(const std::string& from, const std::string& to) = 0;

    // Take back what a refused installation made: deleteFile deletes one file, removeFolder one
    // empty folder; each true when it is gone.
    virtual bool deleteFile(const std::string& path) = 0;
    virtual bool removeFolder(const std::string& path) = 0;

    // The shell's folder `which` for every user; false when the shell has none.
    virtual bool shellFolder(ShellFolder which, std::string& path) = 0;

    // Creates the shell link linkPath to target with its arguments and working folder; true when
    // it was saved.
    virtual bool createShortcut(const std::string& target, const std::string& arguments,
                                const std::string& linkPath, const std::string& workingFolder) = 0;

    // The registry, one key at a time under HKEY_LOCAL_MACHINE: openSoftware opens "SOFTWARE";
    // createKey creates (or opens) a key under the one opened last; the set calls write a value
    // into the key opened last; closeKeys closes them all. Each returns false on a failure.
    virtual bool openSoftware() = 0;
    virtual bool createKey(const char* name) = 0;
    virtual bool setExpandString(const char* name, const std::string& value) = 0;
    virtual bool setNumber(const char* name, std::uint32_t value) = 0;
    virtual void closeKeys() = 0;
};

// What the worker shows on the "Installing" page; called on the worker's thread.
class InstallView {
  public:
    virtual ~InstallView() = default;
    virtual void setFileProgress(int value) = 0;          // progress bar 1009, 0 to 100
    virtual void setSystemProgress(int value) = 0;        // progress bar 1011, 0 to 100
    virtual void setStatus(const std::string& text) = 0;  // label 1018
    // A modal error box (caption "Error", error icon); returns when dismissed.
    virtual void showError(const std::string& text) = 0;
    // Ends the installer: its main window is destroyed.
    virtual void endInstaller() = 0;
    // Tells the "Installing" page that the worker finished (it posts INSTALL_END).
    virtual void finished() = 0;
};
