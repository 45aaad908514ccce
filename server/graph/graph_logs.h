// The flight logs of a user's folder that the Graph window lists: Regflt, Regflt1 to Regflt9.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct UserLog {
    std::string name;  // "Regflt", "Regflt1" ...
    std::string path;
    std::uint64_t bytes = 0;
    int lines = 0;  // line ends, and a last line without one
};

class GraphTask;

// Those of the ten names that can be read in each folder, folder by folder, in that order. Stops
// early once `stop` (when given) is abandoned.
std::vector<UserLog> userLogs(const std::vector<std::string>& userDirs,
                              const GraphTask* stop = nullptr);

// The list's row of a log: its name, size and lines.
std::string userLogRow(const UserLog& log);
