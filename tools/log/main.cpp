// kes-log: a flight log read back with its column file; its columns, lines and duration, its
// values as CSV, its positions as GPX or KML, and a plot of chosen columns as a PNG.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "log_plot.h"
#include "recorder/column_file.h"
#include "recorder/log_export.h"
#include "recorder/log_reader.h"

namespace {

const char* const kUsage =
    "usage: kes-log info LOG\n"
    "       kes-log export --csv|--gpx|--kml LOG [-o FILE] [--date YYYY-MM-DD]\n"
    "       kes-log plot LOG --columns A,B[,...] [--x COLUMN] [-o FILE.png]\n";

// Exit codes: 0 all well, 1 done but some lines did not read, 2 nothing done.
constexpr int kBadLines = 1;
constexpr int kFailed = 2;

int usage(const std::string& why) {
    std::cerr << "kes-log: " << why << "\n" << kUsage;
    return kFailed;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // A regular file is read in one piece of its size; anything else through the stream.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(static_cast<std::size_t>(st.st_size));
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (in.bad()) return false;
        if (in) {
            // Grown since: the rest too.
            std::ostringstream rest;
            rest << in.rdbuf();
            text += rest.str();
        }
        return !in.bad();
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

// The first `count` bytes of a file (fewer when it is shorter); false when it cannot be read.
bool readStart(const std::string& path, std::size_t count, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.resize(count);
    in.read(text.data(), static_cast<std::streamsize>(count));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

struct Loaded {
    std::string path;
    FlightLogContents log;
};

// Reads LOG and LOG.cols (`columns` null when there is none); false, said on stderr, when LOG
// cannot be read.
bool readLogFiles(const std::string& path, std::string& text, std::string& columnText,
                  const std::string*& columns) {
    if (!readFile(path, text)) {
        std::cerr << "kes-log: cannot read " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    columns = readFile(path + kColumnFileSuffix, columnText) ? &columnText : nullptr;
    return true;
}

// Says on stderr what of the log did not read.
void reportReading(const std::string& path, const FlightLogContents& log) {
    if (!log.columnProblem.empty())
        std::cerr << "kes-log: " << path << kColumnFileSuffix << " not used (" << log.columnProblem
                  << "); the columns are numbered\n";
    for (const auto& bad : log.bad)
        std::cerr << "kes-log: " << path << " line " << bad.line << ": " << bad.error
                  << "; line left out\n";
}

// Reads LOG and LOG.cols and reports on stderr what did not read; false when LOG cannot be read.
bool load(const std::string& path, Loaded& out) {
    std::string text, columnText;
    const std::string* columns = nullptr;
    if (!readLogFiles(path, text, columnText, columns)) return false;
    out.path = path;
    out.log = readFlightLog(text, columns);
    reportReading(path, out.log);
    return true;
}

int resultOf(const Loaded& l) {
    return l.log.bad.empty() ? 0 : kBadLines;
}

bool writeOutput(const std::string& path, const std::string& text) {
    if (path.empty() || path == "-") {
        std::cout << text;
        return static_cast<bool>(std::cout.flush());
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "kes-log: cannot write " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int timeColumn(const FlightLogContents& log) {
    for (std::size_t k = 0; k < log.columns.size(); ++k)
        if (log.columns[k].type == 'S' && log.columns[k].identifier == -1)
            return static_cast<int>(k);
    return -1;
}

// A transition log: its column file says so, or its first line is a crossing record.
bool isTransitionLog(const std::string& path) {
    std::string text, columns;
    if (readFile(path + kColumnFileSuffix, columns) &&
        columns.rfind(std::string(kColumnFileMagic) + "\t", 0) == 0 &&
        columns.find("\ttransition") != std::string::npos &&
        columns.find("\ttransition") < columns.find('\n'))
        return true;
    return readStart(path, 16, text) && looksLikeTransitionLog(text);
}

bool loadTransitions(const std::string& path, TransitionLogContents& log) {
    std::string text, columns;
    if (!readFile(path, text)) {
        std::cerr << "kes-log: cannot read " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    const bool haveColumns = readFile(path + kColumnFileSuffix, columns);
    log = readTransitionLog(text, haveColumns ? &columns : nullptr);
    if (!log.columnProblem.empty())
        std::cerr << "kes-log: " << path << kColumnFileSuffix << " not used (" << log.columnProblem
                  << "); the values are numbered\n";
    for (const auto& bad : log.bad)
        std::cerr << "kes-log: " << path << " line " << bad.line << ": " << bad.error
                  << "; line left out\n";
    return true;
}

int transitionInfo(const std::string& path) {
    TransitionLogContents log;
    if (!loadTransitions(path, log)) return kFailed;
    std::cout << "transition log: " << path << "\n";
    std::cout << "zones ("
              << (log.typed ? "from " + baseName(path) + kColumnFileSuffix
                            : std::string("no column file"))
              << "):\n";
    for (const auto& z : log.zones) {
        int records = 0;
        for (const auto& r : log.records) records += r.zone == z.zone;
        std::cout << "  zone " << z.zone << ": " << records << " crossings; values:";
        for (const LogColumn& c : z.columns) std::cout << " " << c.position << " " << c.name << ";";
        std::cout << "\n";
    }
    std::cout << "crossings: " << log.records.size() << " read";
    if (!log.bad.empty()) std::cout << ", " << log.bad.size() << " not read";
    std::cout << "\n";
    return log.bad.empty() ? 0 : kBadLines;
}

int info(const std::string& path) {
    if (isTransitionLog(path)) return transitionInfo(path);
    Loaded l;
    if (!load(path, l)) return kFailed;
    const FlightLogContents& log = l.log;
    std::cout << "log: " << path << "\n";
    std::cout << "columns ("
              << (log.typed ? "from " + baseName(path) + kColumnFileSuffix
                            : std::string("numbered, no column file"))
              << "):\n";
    static const char* const kReadings[] = {"raw", "simple", "bcd"};
    for (const LogColumn& c : log.columns) {
        std::cout << "  " << c.position << "  " << c.name;
        if (log.typed) {
            std::cout << "  id " << c.identifier << "  type " << c.type << "  "
                      << (c.scientific ? "scientific" : "fixed") << " " << c.precision << "  "
                      << kReadings[static_cast<int>(c.reading)];
            if (c.type == 'S' && c.identifier == -2)
                std::cout << "  reference " << c.reference.latitude << " " << c.reference.longitude
                          << " " << c.reference.altitude << " " << c.reference.heading;
        }
        std::cout << "\n";
    }
    std::cout << "lines: " << log.rows.size() << " read";
    if (!log.bad.empty()) std::cout << ", " << log.bad.size() << " not read";
    std::cout << "\n";
    const int t = timeColumn(log);
    char text[64];
    if (t >= 0 && !log.rows.empty()) {
        double d = log.rows.back().values[t].number - log.rows.front().values[t].number;
        if (d < 0) d += 86400;  // past midnight
        std::snprintf(text, sizeof text, "%.2f s (System Time)", d);
        std::cout << "duration: " << text << "\n";
    } else if (log.delayMs > 0 && !log.rows.empty()) {
        std::snprintf(text, sizeof text, "%.2f s (lines x delay %d ms)",
                      (log.rows.size() - 1) * log.delayMs / 1000.0, log.delayMs);
        std::cout << "duration: about " << text << "\n";
    } else {
        std::cout << "duration: not known (no System Time, no delay)\n";
    }
    return resultOf(l);
}

std::string todayOf(const std::string& path) {
    struct stat st {};
    std::time_t when = std::time(nullptr);
    if (::stat(path.c_str(), &st) == 0) when = st.st_mtime;
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&when));
    return text;
}

int exportLog(const std::string& format, const std::string& path, const std::string& output,
              std::string date) {
    if (isTransitionLog(path)) {
        if (format != "--csv") {
            std::cerr << "kes-log: " << path << " is a transition log: info and export --csv\n";
            return kFailed;
        }
        TransitionLogContents log;
        if (!loadTransitions(path, log)) return kFailed;
        if (!writeOutput(output, transitionCsv(log))) return kFailed;
        return log.bad.empty() ? 0 : kBadLines;
    }
    if (format == "--csv") {
        // Straight from the text, row by row: an hour's log is 360,000 rows.
        std::string text, columnText;
        const std::string* columns = nullptr;
        if (!readLogFiles(path, text, columnText, columns)) return kFailed;
        FlightLogContents log;
        const std::string csv = flightLogCsv(text, columns, log);
        reportReading(path, log);
        if (!writeOutput(output, csv)) return kFailed;
        return log.bad.empty() ? 0 : kBadLines;
    }
    Loaded l;
    if (!load(path, l)) return kFailed;
    Track track;
    if (!trackOf(l.log, track)) {
        std::cerr << "kes-log: " << path
                  << " holds no position (PLANE_LATITUDE and PLANE_LONGITUDE, or Oriented "
                     "Position with its column file)\n";
        return kFailed;
    }
    for (const auto& s : track.skipped)
        std::cerr << "kes-log: " << path << " line " << s.line << ": " << s.error
                  << "; point left out\n";
    if (date.empty()) date = todayOf(path);
    const std::string text = format == "--gpx"
                                 ? toGpx(track, trackName(l.log.user, baseName(path)), date)
                                 : toKml(track, trackName(l.log.user, baseName(path)), date);
    if (!writeOutput(output, text)) return kFailed;
    return resultOf(l);
}

std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = list.find(',', at);
        names.push_back(list.substr(at, comma == std::string::npos ? comma : comma - at));
        if (comma == std::string::npos) return names;
        at = comma + 1;
    }
}

int plot(const std::string& path, const std::string& columns, const std::string& xName,
         std::string output) {
    if (isTransitionLog(path)) {
        std::cerr << "kes-log: " << path << " is a transition log: info and export --csv\n";
        return kFailed;
    }
    Loaded l;
    if (!load(path, l)) return kFailed;
    const std::vector<LogField> fields = logFields(l.log);
    auto unknown = [&](const std::string& name) {
        std::string all;
        for (const LogField& f : fields) all += (all.empty() ? "" : ", ") + f.name;
        std::cerr << "kes-log: no column \"" << name << "\" in " << path << " (columns: " << all
                  << ")\n";
        return kFailed;
    };
    int x = -1;
    if (!xName.empty()) {
        x = findField(fields, xName);
        if (x < 0) return unknown(xName);
    } else if (const int t = timeColumn(l.log); t >= 0) {
        x = findField(fields, l.log.columns[t].name);
    }
    std::vector<int> ys;
    for (const std::string& name : splitNames(columns)) {
        const int f = findField(fields, name);
        if (f < 0) return unknown(name);
        ys.push_back(f);
    }
    std::vector<PlotSeries> series(ys.size());
    double dayOffset = 0, lastX = -1;
    for (std::size_t r = 0; r < l.log.rows.size(); ++r) {
        const auto& values = l.log.rows[r].values;
        double xv = static_cast<double>(r + 1);  // the sample's number without an x column
        if (x >= 0 && !fieldNumber(values[fields[x].column], fields[x], xv)) xv = std::nan("");
        if (x >= 0 && fields[x].part < 0 && values[fields[x].column].kind == LogValue::Kind::Time) {
            if (lastX >= 0 && xv + dayOffset < lastX - 43200) dayOffset += 86400;
            xv += dayOffset;
            lastX = xv;
        }
        for (std::size_t s = 0; s < ys.size(); ++s) {
            double yv = std::nan("");
            fieldNumber(values[fields[ys[s]].column], fields[ys[s]], yv);
            series[s].x.push_back(xv);
            series[s].y.push_back(yv);
        }
    }
    PlotLayout layout;
    const PlotImage image = drawPlot(series, layout);
    if (output.empty()) output = path + ".png";
    std::string error;
    if (!writePng(image, output, error)) {
        std::cerr << "kes-log: cannot write " << output << ": " << error << "\n";
        return kFailed;
    }
    std::cout << output << ": x " << (x >= 0 ? fields[x].name : "line") << " from " << layout.x0
              << " to " << layout.x1 << ", y from " << layout.y0 << " to " << layout.y1 << ";";
    for (std::size_t s = 0; s < ys.size(); ++s) {
        const Rgb c = kSeriesColours[s % std::size(kSeriesColours)];
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", c.r, c.g, c.b);
        std::cout << " " << fields[ys[s]].name << " " << colour;
    }
    std::cout << "\n";
    return resultOf(l);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage("no command");
    const std::string command = args[0];
    std::string log, output, format, columns, xName, date;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& a = args[k];
        auto value = [&](std::string& into) {
            if (k + 1 >= args.size()) return false;
            into = args[++k];
            return true;
        };
        if (a == "--csv" || a == "--gpx" || a == "--kml") {
            if (!format.empty()) return usage("one of --csv, --gpx and --kml");
            format = a;
        } else if (a == "-o") {
            if (!value(output)) return usage("-o needs a file");
        } else if (a == "--columns") {
            if (!value(columns)) return usage("--columns needs a list");
        } else if (a == "--x") {
            if (!value(xName)) return usage("--x needs a column");
        } else if (a == "--date") {
            int y, m, d;
            if (!value(date) || std::sscanf(date.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3)
                return usage("--date needs YYYY-MM-DD");
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return usage("unknown option " + a);
        } else if (log.empty()) {
            log = a;
        } else {
            return usage("one log at a time");
        }
    }
    if (command != "info" && command != "export" && command != "plot")
        return usage("unknown command " + command);
    if (log.empty()) return usage("no log given");
    if (command == "info") return info(log);
    if (command == "export") {
        if (format.empty()) return usage("export needs --csv, --gpx or --kml");
        return exportLog(format, log, output, date);
    }
    if (columns.empty()) return usage("plot needs --columns");
    return plot(log, columns, xName, output);
}
