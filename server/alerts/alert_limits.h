// Reading and writing the alert limits file, Alerts.txt beside Vslot.dat.
#pragma once

#include <string>

#include "shell/slots/alert_state.h"

// The file's name in the server's folder.
inline constexpr const char* kAlertLimitsFile = "Alerts.txt";

// Reads "name value" lines: bank, g-min, g-max, sink, sink-height, onset, clear, bank-margin,
// g-margin, sink-margin (see AlertLimits), and "watch-every-user on" or "off". Blank lines and
// lines starting with '#' are skipped; a name left out keeps its default. True with the limits
// in `out`; false, with `out` at the defaults, when any line is not a known name and one number
// (or on or off), a name comes twice, or a value is out of bounds (alertLimitsWithinBounds).
bool parseAlertLimits(const std::string& text, AlertLimits& out);

// The longest onset and clear time, in seconds.
inline constexpr double kMaxPersistenceS = 60;
// bank above 0 and at most 180, g-min below g-max, sink above 0, sink-height not below 0, onset
// and clear 0 to 60 s, each margin 0 or more and below its limit (the G margin below half the
// span between g-min and g-max).
bool alertLimitsWithinBounds(const AlertLimits& limits);

// The file start-up writes where there is none: the defaults, CR LF line ends, a comment first.
extern const char* const kDefaultAlertLimitsText;

// The file's text for `limits`, as kDefaultAlertLimitsText is for the defaults: a comment, then
// each name and its value (the shortest decimal that reads back as the same number).
std::string formatAlertLimits(const AlertLimits& limits);

// Writes `limits` to the file at `path`: first to the file beside it named kAlertLimitsNewFile,
// which then replaces it, so that a write that fails leaves the old file whole. True when the
// file holds the new limits.
bool saveAlertLimits(const std::string& path, const AlertLimits& limits);
// The name of the file written first, as long as kAlertLimitsFile.
inline constexpr const char* kAlertLimitsNewFile = "Alerts.new";
