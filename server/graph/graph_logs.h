// The flight logs that the Graph window lists: Regflt, Regflt1 to Regflt9 in each of the folders
// of a call-sign (its first, and those of its later visits, numbered 1 to 9), newest first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct UserLog {
    std::string name;    // "Regflt", "Regflt1" ...
    std::string folder;  // the folder's own name ("ALPHA2"), shown when the logs are of several
    std::string path;
    std::int64_t written = -1;  // files::modifiedTime
    std::uint64_t bytes = 0;
    int lines = 0;  // line ends, and a last line without one
};

class GraphTask;

// Those of the ten names that can be read in each folder, the last written first (on a tie, in
// the folders' order and the names' order). Stops early once `stop` (when given) is abandoned.
std::vector<UserLog> userLogs(const std::vector<std::string>& userDirs,
                              const GraphTask* stop = nullptr);

// The folders of a call-sign whose first folder is `base`: it, then it followed by 1 to 9.
std::vector<std::string> callsignFolders(const std::string& base);

// The list's row of a log: its name (after its folder's, when `withFolder`), size and lines.
std::string userLogRow(const UserLog& log, bool withFolder);
// Whether the logs are of more than one folder (their rows then name the folder).
bool logsOfSeveralFolders(const std::vector<UserLog>& logs);
