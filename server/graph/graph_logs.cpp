// The user's flight logs, each read through once in pieces to count its lines.
#include "graph/graph_logs.h"

#include <algorithm>
#include <cstdio>

#include "graph/graph_task.h"
#include "platform/files.h"

namespace {

constexpr std::size_t kPiece = 1u << 20;
constexpr int kMaxLogDigit = 9;

bool measure(UserLog& log) {
    std::string bytes;
    std::uint64_t offset = 0, size = 0;
    char last = '\n';
    for (;;) {
        if (!files::readFrom(log.path, offset, kPiece, bytes, size)) return false;
        if (bytes.empty()) break;
        log.lines += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
        last = bytes.back();
        offset += bytes.size();
    }
    if (last != '\n') ++log.lines;
    log.bytes = offset;
    return true;
}

}  // namespace

std::vector<UserLog> userLogs(const std::vector<std::string>& userDirs, const GraphTask* stop) {
    std::vector<UserLog> logs;
    for (const std::string& userDir : userDirs) {
        if (userDir.empty()) continue;
        for (int digit = 0; digit <= kMaxLogDigit; ++digit) {
            if (stop != nullptr && stop->abandoned()) return logs;
            UserLog log;
            log.name = digit == 0 ? "Regflt" : "Regflt" + std::to_string(digit);
            log.path = userDir + files::pathSeparator() + log.name;
            if (measure(log)) logs.push_back(log);
        }
    }
    return logs;
}

std::string userLogRow(const UserLog& log) {
    char row[96];
    std::snprintf(row, sizeof row, "%s   %llu bytes, %d lines", log.name.c_str(),
                  static_cast<unsigned long long>(log.bytes), log.lines);
    return row;
}
