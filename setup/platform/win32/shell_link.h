// createShortcut: a shell link saved through COM.
#pragma once

#include <string>

// Creates the shell link linkPath (at most 260 wide characters) to target with its arguments
// and working folder; returns the save's result, or the failure of COM's start or of the link
// object's creation.
long createShortcut(const std::string& target, const std::string& arguments,
                    const std::string& linkPath, const std::string& workingFolder);
