// Export: the log's lines through the reader and the exports' line-at-a-time pieces into an
// output file, in pieces of a quarter megabyte.
#include "graph/graph_export.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/output_file.h"
#include "recorder/column_file.h"
#include "recorder/log_export.h"
#include "recorder/log_reader.h"

namespace {

// Converts a log to CSV, GPX or KML by reading it in pieces, cutting them into lines and passing
// each line through the reader. CSV rows and GPX points are added to the Writer's text as they
// come and flushed along the way, while KML points are kept in memory until the log ends. The
// output grows under a temporary name and gets its final one only when complete; otherwise a guard
// removes it. GraphExport::run calls this with its own fields and turns a lack of memory into a
// flag.
constexpr std::size_t kReadPiece = 1u << 20;
constexpr std::size_t kWritePiece = 256u << 10;
constexpr std::size_t kMaxColumnFile = 1u << 20;

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Writer {
  public:
    // A given opener replaces createOutputFile. Failure shows as a null file, so opened() has to
    // be checked before flush(), which uses the file unchecked.
    Writer(const std::string& path, const ExportOpener& open)
        : file_(open ? open(path) : createOutputFile(path.c_str())) {}
    bool opened() const { return file_ != nullptr; }
    void close() { file_.reset(); }
    std::string& text() { return text_; }
    // Writes what has gathered once there is a piece of it (or all of it, at the end).
    bool flush(bool all) {
        if (!ok_ || (!all && text_.size() < kWritePiece)) return ok_;
        // A short write is a failure, and a lasting one: once ok_ is false, later calls write
        // nothing and return false.
        ok_ = file_->write(text_.data(), text_.size()) == text_.size();
        text_.clear();
        return ok_;
    }

  private:
    std::unique_ptr<OutputFile> file_;
    std::string text_;
    bool ok_ = true;
};

}  // namespace

ExportResult exportFlightLog(const std::string& logPath, const std::string& outPath,
                             ExportFormat format, const std::string& date,
                             const ExportOpener& open) {
    ExportResult result;
    using Outcome = ExportResult::Outcome;
    std::string columnText;
    // A missing or unreadable column file is no error here. The reader then works without it, and
    // only GPX and KML may end below for want of a position.
    const bool haveColumns = files::readWholeFile(logPath + kColumnFileSuffix, kMaxColumnFile,
                                                  columnText) == files::FileRead::Read;
    FlightLogReader reader(haveColumns ? &columnText : nullptr);
    std::string bytes;
    std::uint64_t size = 0;
    // Asks for no bytes: a log that cannot be read ends the export here, before an output file is
    // created.
    if (!files::readFrom(logPath, 0, 0, bytes, size)) {
        result.outcome = Outcome::CannotRead;
        return result;
    }
    // Positions need the column file's identifiers: a log without one has none.
    TrackSource track;
    if (format != ExportFormat::Csv && !trackSourceOf(reader.columns(), reader.typed(), track)) {
        result.outcome = Outcome::NoPosition;
        return result;
    }
    const std::string part = outPath + kExportPartSuffix;
    Writer out(part, open);
    if (!out.opened()) {
        result.outcome = Outcome::CannotWrite;
        return result;
    }
    // Whatever ends the export before the file is whole takes the part written away.
    struct PartGuard {
        const std::string& path;
        Writer& out;
        bool keep = false;
        // Runs on early returns and on exceptions alike, so running out of memory leaves no part
        // file either. The guard is declared after `out` and so is destroyed while `out` still
        // exists.
        ~PartGuard() {
            if (keep) return;
            // Closed first, since Windows generally does not delete a file that is still open.
            out.close();
            files::removeFile(path);
        }
    } guard{part, out};
    std::vector<LogField> fields;
    bool headerDone = false;
    GpxWriter gpx(date);
    const std::string name = trackName(reader.user(), baseName(logPath));
    std::vector<TrackPoint> kmlPoints;  // the altitude mode in KML's head waits for the points
    bool heights = true;
    std::vector<LogValue> values;
    int lineNumber = 0;
    // Takes one line without its line feed. Bad lines are counted and skipped, but every line
    // raises lineNumber, so the numbers match the log's own lines.
    auto take = [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string error;
        ++lineNumber;
        const FlightLogReader::Line read = reader.read(line, values, error);
        if (read == FlightLogReader::Line::Bad) ++result.badLines;
        if (read != FlightLogReader::Line::Read) return;
        if (format == ExportFormat::Csv) {
            if (!headerDone) fields = logFields(reader.columns(), reader.typed());
            if (!headerDone) appendCsvHeader(out.text(), fields);
            headerDone = true;
            appendCsvRow(out.text(), values, fields);
            ++result.rows;
            return;
        }
        TrackPoint p;
        FlightLogContents::BadLine outside;
        if (!trackPointOf(track, lineNumber, values, p, outside)) {
            ++result.outside;
            return;
        }
        ++result.rows;
        if (format == ExportFormat::Gpx) {
            if (!headerDone) GpxWriter::appendHead(out.text(), name);
            headerDone = true;
            gpx.appendPoint(out.text(), p);
        } else {
            // A single point without elevation turns heights off for the whole track.
            heights = heights && p.hasElevation;
            kmlPoints.push_back(p);
        }
    };
    std::uint64_t offset = 0;
    std::string pending;
    bool ok = true;
    for (;;) {
        if (!files::readFrom(logPath, offset, kReadPiece, bytes, size)) {
            result.outcome = Outcome::CannotRead;
            return result;
        }
        if (bytes.empty()) break;
        offset += bytes.size();
        std::size_t at = 0;
        // A line may straddle two pieces: "ab\ncd" followed by "ef\n" gives "ab" at once, keeps
        // "cd" in `pending`, and then takes "cdef". Views into `bytes` hold only until the next
        // read refills it.
        for (std::size_t end; (end = bytes.find('\n', at)) != std::string::npos; at = end + 1) {
            if (pending.empty()) {
                take(std::string_view(bytes).substr(at, end - at));
            } else {
                pending.append(bytes, at, end - at);
                take(pending);
                pending.clear();
            }
        }
        pending.append(bytes, at, std::string::npos);
        // For KML there is no text yet, so nothing is written until the log has been read to its
        // end.
        ok = ok && out.flush(false);
    }
    if (!pending.empty()) take(pending);  // a last line without its end, as kes-log reads it
    // A log without a single row still gives a CSV file with its heading line.
    if (format == ExportFormat::Csv && !headerDone)
        appendCsvHeader(out.text(), logFields(reader.columns(), reader.typed()));
    if (format == ExportFormat::Gpx) {
        if (!headerDone) GpxWriter::appendHead(out.text(), name);
        GpxWriter::appendTail(out.text());
    } else if (format == ExportFormat::Kml) {
        // With no points `heights` would still be true from its start value, so the empty track is
        // ruled out here.
        heights = heights && !kmlPoints.empty();
        const bool timed = kmlTimed(kmlPoints);
        GpxWriter times(date);
        appendKmlHead(out.text(), name, heights, timed);
        appendKmlPoints(out.text(), kmlPoints, heights, timed, times);
        appendKmlTail(out.text(), timed);
    }
    ok = ok && out.flush(true);
    // The file has to be closed before it is renamed into place. If the replacing fails, the
    // outcome is CannotWrite and the guard removes the part file.
    out.close();
    if (ok && files::replaceFile(part, outPath))
        guard.keep = true;
    else
        result.outcome = Outcome::CannotWrite;
    return result;
}

void GraphExport::run() {
    try {
        result = exportFlightLog(logPath, outPath, format, date);
    } catch (const std::bad_alloc&) {
        // The assignment above never took place, so `result` keeps its earlier value and this flag
        // has to be looked at first.
        noMemory = true;
    }
}
