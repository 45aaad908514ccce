// The user's folder under UserData, named from a safe form of the call-sign.
#pragma once

#include <string>

// The folder name for a call-sign: letters, digits, '-' and '_' are kept, every other byte
// becomes '_'; a name that Windows reserves for a device (CON, NUL, COM1 ...) gets a leading '_'.
// An empty call-sign gives "".
std::string userFolderName(const char* callsign);

// Creates prefix + name, else prefix + name + "1" ... "9"; the first one created is returned.
// When all ten exist, prefix + name (the existing folder is used again).
std::string chooseUserFolder(const std::string& prefix, const std::string& name);
