// The column file beside a log: one text line per value of the log's lines, saying what each
// value is (identifier, catalogue name, value type, notation, precision, reading), so that a
// reader can name and decode the columns of the flight log and of the transition log.
#pragma once

#include <cstdint>
#include <string>

struct UserSlot;

// The column file of a log is the log's own name followed by this.
inline constexpr const char* kColumnFileSuffix = ".cols";

// The first field of the first line, and the format's version after it.
inline constexpr const char* kColumnFileMagic = "KES columns";
inline constexpr int kColumnFileVersion = 1;

// Writes logPath + ".cols" for the flight log that Register has just opened: the slot's list,
// formats, delay and reference point. False when the file could not be written whole; the
// recording goes on without it. On the GUI thread, before the request goes out.
// `startedUtcMs`, the server's clock at Register, is its "started" line.
bool writeFlightColumns(const std::string& logPath, const UserSlot& slot,
                        std::int64_t startedUtcMs);

// Writes logPath + ".cols" for the transition log that Activate has just opened: the action
// list of each zone that can report (the zones the client holds, and later ones that have a
// list). False when it could not be written whole; the check goes on without it.
// `startedUtcMs`, the server's clock at Activate, is its "started" line.
bool writeTransitionColumns(const std::string& logPath, const UserSlot& slot,
                            std::int64_t startedUtcMs);
