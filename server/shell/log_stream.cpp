// LogStream: closing; the writers of the two logs add opening and their output.
#include "shell/log_stream.h"

void LogStream::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}
