// The Graph window's Export: a flight log read from its file, as it stands, and written as CSV,
// GPX or KML exactly as `kes-log export` writes it, a line at a time.
#pragma once

#include <string>

enum class ExportFormat { Csv, Gpx, Kml };

struct ExportResult {
    enum class Outcome { Written, CannotRead, NoPosition, CannotWrite };
    Outcome outcome = Outcome::Written;
    int rows = 0;      // rows (CSV) or points (GPX, KML) written
    int badLines = 0;  // lines that did not decode, left out
    int outside = 0;   // positions outside the globe, left out
};

// Reads `logPath` and its column file beside it and writes `outPath`. `date` (YYYY-MM-DD) dates
// the GPX times; kes-log's default is the day the log was last written.
ExportResult exportFlightLog(const std::string& logPath, const std::string& outPath,
                             ExportFormat format, const std::string& date);
