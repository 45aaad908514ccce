// The shell's common Start-menu Programs and Desktop folders, for Setup and Uinstall.
#pragma once

#include <string>

#include "install_system.h"

// The folder for every user; on systems without common folders (Windows 9x) the user's own.
bool shellFolderPath(ShellFolder which, std::string& path);
