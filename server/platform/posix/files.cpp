// POSIX folders and files behind the files seam.
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace files {

char pathSeparator() {
    return '/';
}

bool createDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0;
}

bool readWholeFile(const std::string& path, std::string& contents) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    contents.clear();
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) contents.append(chunk, n);
    std::fclose(f);
    return true;
}

std::string currentDirectory() {
    // The buffer grows until the whole path fits.
    std::string dir(256, '\0');
    for (;;) {
        if (::getcwd(dir.data(), dir.size()) != nullptr) {
            dir.resize(dir.find('\0'));
            return dir;
        }
        if (errno != ERANGE) return "";
        dir.resize(dir.size() * 2);
    }
}

}  // namespace files
