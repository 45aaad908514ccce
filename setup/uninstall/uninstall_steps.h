// What Uinstall removes: the program folder's files, the five shortcuts and the registry key.
#pragma once

#include <string>
#include <vector>

class UninstallSystem {
  public:
    virtual ~UninstallSystem() = default;
    virtual bool exists(const std::string& path) = 0;
    virtual bool deleteFile(const std::string& path) = 0;
    // Removes an empty folder; false when it is not empty or cannot be removed.
    virtual bool removeFolder(const std::string& path) = 0;
    // Deletes HKEY_LOCAL_MACHINE\SOFTWARE\<path> (a key without subkeys); true when it is gone.
    virtual bool deleteMachineKey(const char* path) = 0;
    // Whether HKEY_LOCAL_MACHINE\SOFTWARE\<path> has no subkeys and no values.
    virtual bool machineKeyEmpty(const char* path) = 0;
};

struct UninstallPlaces {
    std::string programFolder;  // ...\LRK_PNW\KES
    std::string programsMenu;   // the shell's common Start-menu Programs folder, "" if unknown
    std::string desktop;        // the shell's common Desktop folder, "" if unknown
};

// Removes everything Setup made; returns what could not be removed, one entry per thing. The
// company folders and key LRK_PNW go too when nothing else is left in them.
std::vector<std::string> removeInstallation(UninstallSystem& system, const UninstallPlaces& places);

// The message that ends an uninstallation.
std::string uninstallReport(const std::vector<std::string>& notRemoved);
