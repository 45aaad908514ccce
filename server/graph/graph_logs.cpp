// The user's flight logs, each read through once in pieces to count its lines.
#include "graph/graph_logs.h"

#include <algorithm>
#include <cstdio>

#include "graph/graph_task.h"
#include "platform/files.h"

namespace {

// Tries ten fixed names in each folder, keeps the logs that can be read with their size and line
// count, and sorts them by time written. Reading goes in pieces, so memory use doesn't grow with a
// log's size. The other functions build the folder names and the rows shown.
constexpr std::size_t kPiece = 1u << 20;
constexpr int kMaxLogDigit = 9;

bool measure(UserLog& log) {
    std::string bytes;
    std::uint64_t offset = 0, size = 0;
    // Starts as a line end so that an empty file counts 0 lines; "a\nb" ends in another character
    // and counts 2.
    char last = '\n';
    for (;;) {
        if (!files::readFrom(log.path, offset, kPiece, bytes, size)) return false;
        if (bytes.empty()) break;
        log.lines += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
        last = bytes.back();
        offset += bytes.size();
    }
    if (last != '\n') ++log.lines;
    // The bytes actually read, so size and line count agree even if the file grows meanwhile.
    log.bytes = offset;
    return true;
}

}  // namespace

std::vector<UserLog> userLogs(const std::vector<std::string>& userDirs, const GraphTask* stop) {
    std::vector<UserLog> logs;
    const char sep = files::pathSeparator();
    for (const std::string& userDir : userDirs) {
        if (userDir.empty()) continue;
        const std::size_t slash = userDir.find_last_of(sep);
        const std::string folder = slash == std::string::npos ? userDir : userDir.substr(slash + 1);
        for (int digit = 0; digit <= kMaxLogDigit; ++digit) {
            // Checked before each file; an early return gives the logs found so far, unsorted.
            if (stop != nullptr && stop->abandoned()) return logs;
            UserLog log;
            log.name = digit == 0 ? "Regflt" : "Regflt" + std::to_string(digit);
            log.folder = folder;
            log.path = userDir + sep + log.name;
            log.written = files::modifiedTime(log.path);
            if (measure(log)) logs.push_back(log);
        }
    }
    // Stable, so that equal times keep the order of folders and names.
    std::stable_sort(logs.begin(), logs.end(),
                     [](const UserLog& a, const UserLog& b) { return a.written > b.written; });
    return logs;
}

std::vector<std::string> callsignFolders(const std::string& base) {
    std::vector<std::string> folders;
    if (base.empty()) return folders;
    folders.push_back(base);
    for (char digit = '1'; digit <= '9'; ++digit) folders.push_back(base + digit);
    return folders;
}

bool logsOfSeveralFolders(const std::vector<UserLog>& logs) {
    // front() is reached only inside the loop, so an empty list simply gives false.
    for (const UserLog& log : logs)
        if (log.folder != logs.front().folder) return true;
    return false;
}

std::string userLogRow(const UserLog& log, bool withFolder) {
    const std::string name = withFolder ? log.folder + files::pathSeparator() + log.name : log.name;
    char row[400];
    // Cuts a row that is too long at 399 characters.
    std::snprintf(row, sizeof row, "%s   %llu bytes, %d lines", name.c_str(),
                  static_cast<unsigned long long>(log.bytes), log.lines);
    return row;
}
