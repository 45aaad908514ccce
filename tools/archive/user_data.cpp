// Listing a UserData folder: the names the server gives its logs and score sheets.
#include "user_data.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Turns the names found in a UserData folder into a sorted list of files to read, without opening
// them. listUserData looks for alerts.log in the folder itself and for the other kinds one level
// down, where isFlightLogName and lessonSheetName judge a file by its name. Names of no known kind
// are passed over.
const char* kindName(FileKind kind) {
    switch (kind) {
        case FileKind::Flight:
            return "flight";
        case FileKind::Transition:
            return "transition";
        case FileKind::Alerts:
            return "alerts";
        case FileKind::Lesson:
            return "lesson";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // of a kind left out.
    return "";
}

bool isFlightLogName(const std::string& name) {
    if (name == "Regflt") return true;
    // The size test comes first, so that name[6] exists; "Regflt0" and "Regflt10" are refused.
    return name.size() == 7 && name.compare(0, 6, "Regflt") == 0 && name[6] >= '1' &&
           name[6] <= '9';
}

bool lessonSheetName(const std::string& name, std::string& lesson, std::string& time) {
    // "Lesson-" lesson "-" yyyymmdd "-" hhmm ".csv", the lesson at least one character.
    const std::string prefix = "Lesson-", suffix = ".csv";
    const std::size_t stamp = 14;  // "-yyyymmdd-hhmm"
    // At least 7 + 1 + 14 + 4 = 26 characters; with fewer, the subtractions below could wrap
    // round.
    if (name.size() < prefix.size() + 1 + stamp + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    const std::string s = name.substr(name.size() - suffix.size() - stamp, stamp);
    for (std::size_t k = 0; k < stamp; ++k) {
        const bool dash = k == 0 || k == 9;
        if (dash ? s[k] != '-' : (s[k] < '0' || s[k] > '9')) return false;
    }
    // Counted from both ends, so the lesson may hold dashes itself: "Lesson-ILS-2" before the
    // stamp gives "ILS-2". Both outputs are set only once the whole name has passed.
    lesson = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size() - stamp);
    time = s.substr(1, 4) + "-" + s.substr(5, 2) + "-" + s.substr(7, 2) + " " + s.substr(10, 2) +
           ":" + s.substr(12, 2);
    return true;
}

bool listUserData(const std::string& folder, std::vector<UserDataFile>& files, std::string& error) {
    files.clear();
    std::error_code ec;
    fs::directory_iterator top(folder, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const fs::directory_entry& entry : top) {
        const std::string name = entry.path().filename().string();
        // With `ec` given, an entry whose type cannot be read counts as neither file nor folder
        // and is skipped.
        if (entry.is_regular_file(ec) && name == "alerts.log") {
            files.push_back({FileKind::Alerts, entry.path().string(), name, ""});
            continue;
        }
        if (!entry.is_directory(ec)) continue;
        fs::directory_iterator user(entry.path(), ec);
        if (ec) {
            error = entry.path().string() + ": " + ec.message();
            // One unreadable user folder fails the whole listing; `files` then holds what was
            // found before it, unsorted.
            return false;
        }
        for (const fs::directory_entry& f : user) {
            if (!f.is_regular_file(ec)) continue;
            const std::string file = f.path().filename().string();
            std::string lesson, time;
            FileKind kind;
            if (isFlightLogName(file))
                kind = FileKind::Flight;
            else if (file == "transition.dat")
                kind = FileKind::Transition;
            else if (lessonSheetName(file, lesson, time))
                kind = FileKind::Lesson;
            else
                continue;
            files.push_back({kind, f.path().string(), name + "/" + file, name});
        }
    }
    // A directory is read in no set order. The comparison is by bytes, so capitals come before
    // small letters.
    std::sort(files.begin(), files.end(),
              [](const UserDataFile& a, const UserDataFile& b) { return a.relative < b.relative; });
    return true;
}
