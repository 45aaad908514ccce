// The Graph window's Export: a flight log read from its file, as it stands, and written as CSV,
// GPX or KML exactly as `kes-log export` writes it, a line at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "graph/graph_task.h"
#include "platform/output_file.h"

enum class ExportFormat { Csv, Gpx, Kml };

struct ExportResult {
    enum class Outcome { Written, CannotRead, NoPosition, CannotWrite };
    Outcome outcome = Outcome::Written;
    int rows = 0;      // rows (CSV) or points (GPX, KML) written
    int badLines = 0;  // lines that did not decode, left out
    int outside = 0;   // positions outside the globe, left out
};

// Opens a file for Export to write; empty: createOutputFile.
using ExportOpener = std::function<std::unique_ptr<OutputFile>(const std::string& path)>;

// Reads `logPath` and its column file beside it and writes `outPath`. `date` (YYYY-MM-DD) dates
// the GPX times; kes-log's default is the day the log was last written. The file is written under
// a name beside it (kExportPartSuffix added) and put in its place when whole: a write that fails
// leaves no part of a file, and a file of that name as it was.
ExportResult exportFlightLog(const std::string& logPath, const std::string& outPath,
                             ExportFormat format, const std::string& date,
                             const ExportOpener& open = {});

inline constexpr const char* kExportPartSuffix = ".part";

// Export on the Graph's worker thread: exportFlightLog of the order's files.
class GraphExport : public GraphTask {
  public:
    std::string logPath, outPath, date;
    ExportFormat format = ExportFormat::Csv;
    ExportResult result;
    bool noMemory = false;  // the export ran out of memory; what it wrote is taken away

    void run() override;
};
