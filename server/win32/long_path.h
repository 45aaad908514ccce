// Long paths on Windows: full paths too long for the ANSI file functions.
#pragma once

#include <string>

// "\\?\C:\..." or "\\?\UNC\server\share\..." for a long full path; "" for a short path or one
// that is not full, which the ANSI function then takes as it is.
std::wstring longPathForm(const std::string& path);
