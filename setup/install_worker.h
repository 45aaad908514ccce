// The install worker: program folder, the five files from Data.dat, the shortcuts, the registry.
#pragma once

#include <string>

#include "install_state.h"
#include "install_system.h"

constexpr const char* kShortcutArguments = "Larkfield & Pinewing program";
constexpr unsigned kVersionId = 10070304;

// Creates every missing folder of path, from its root down; true when path exists afterwards.
bool createFolderPath(InstallSystem& system, const std::string& path);

// The worker's steps after its start-up wait, on the worker's thread. On success the page
// number becomes the finish page and the view hears finished(); on a failure that leaves no
// usable installation it shows the failure and ends the installer, registering nothing.
void runInstall(InstallState& state, InstallSystem& system, InstallView& view);
