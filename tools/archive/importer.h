// The import of UserData folders into the archive: each file in its own transaction, read on
// from where the last import stopped.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "database.h"
#include "user_data.h"

// What a run did, and its exit code: 0 all loaded, 1 loaded with lines left out, 2 a file (or
// the whole run) not loaded.
struct ImportSummary {
    int filesChanged = 0, filesUnchanged = 0, newRecordings = 0, filesFailed = 0;
    long long rows = 0;
    int badLines = 0;
    bool stopped = false;  // the database went away; the files after it were not read
    int exitCode() const { return filesFailed > 0 || stopped ? 2 : badLines > 0 ? 1 : 0; }
};

class Importer {
  public:
    // `quiet`: say nothing of files that loaded (follow's rounds); failures and lines left out
    // are always said on the standard error. `stop`, when given, is looked at between files: set,
    // the run ends there (follow's Ctrl-C).
    Importer(Database& db, std::string serverName, bool quiet,
             const volatile sig_atomic_t* stop = nullptr)
        : db_(db), serverName_(std::move(serverName)), quiet_(quiet), stop_(stop) {}

    // Imports every file of each folder; false when the run could not go on (the database).
    bool importFolders(const std::vector<std::string>& folders, ImportSummary& summary);

  private:
    bool ensureServer();
    void importFile(const UserDataFile& file, ImportSummary& summary);
    Database& db_;
    std::string serverName_;
    bool quiet_;
    const volatile sig_atomic_t* stop_;
    int serverId_ = 0;
};
