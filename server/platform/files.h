// The files seam: folders, whole-file reads, the current directory.
#pragma once

#include <cstdio>
#include <string>

namespace files {

// The separator between folder names: '\' on Windows, '/' natively.
char pathSeparator();

// Creates the folder; true only when it did not exist and was created.
bool createDirectory(const std::string& path);

// Reads the whole file; false when it cannot be opened.
bool readWholeFile(const std::string& path, std::string& contents);

// The process's current directory as a full path, however long, or "" when it cannot be read.
std::string currentDirectory();

}  // namespace files
