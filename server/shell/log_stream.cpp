// LogStream: opening and closing; the writers of the two logs add their own output.
#include "shell/log_stream.h"

bool LogStream::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

void LogStream::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}
