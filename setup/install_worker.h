// The install worker: program folder, the five files from Data.dat, the shortcuts, the registry.
#pragma once

#include <string>
#include <vector>

#include "install_state.h"
#include "install_system.h"

constexpr const char* kShortcutArguments = "Larkfield & Pinewing program";
constexpr unsigned kVersionId = 10070304;

// Creates every missing folder of path, from its root down, adding each one made to `created`
// (when given); true when path exists afterwards.
bool createFolderPath(InstallSystem& system, const std::string& path,
                      std::vector<std::string>* created = nullptr);

// The worker's steps after its start-up wait, on the worker's thread. On success the page
// number becomes the finish page and the view hears finished(); on a failure that leaves no
// usable installation (a damaged Data.dat, a file that cannot be written or put in place) it shows
// the failure, deletes the files and folders it made, puts back the files of an earlier
// installation it was replacing (whose shortcuts and registry key it has not touched), registers
// nothing and ends the installer.
void runInstall(InstallState& state, InstallSystem& system, InstallView& view);
