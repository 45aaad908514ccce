// The files of a classroom server's UserData folder that the archive reads: each user folder's
// flight logs, transition log and lesson score sheets, and the server's alerts log.
#pragma once

#include <string>
#include <vector>

enum class FileKind { Flight, Transition, Alerts, Lesson };

// The kind's name, as source_file.kind holds it.
const char* kindName(FileKind kind);

struct UserDataFile {
    FileKind kind = FileKind::Flight;
    std::string path;      // on disk
    std::string relative;  // within UserData, '/' between folders: "ALPHA/Regflt"
    std::string callSign;  // the user folder's name; "" for alerts.log
};

// The files to read in `folder` (a UserData folder), ordered by their relative path; false with
// why in `error` when the folder cannot be read. A user folder's name is its call-sign.
bool listUserData(const std::string& folder, std::vector<UserDataFile>& files, std::string& error);

// A flight log's name: "Regflt", or "Regflt1" to "Regflt9".
bool isFlightLogName(const std::string& name);

// A score sheet's name, "Lesson-<lesson>-<yyyymmdd-hhmm>.csv": the lesson, and the time as
// "yyyy-mm-dd hh:mm".
bool lessonSheetName(const std::string& name, std::string& lesson, std::string& time);
