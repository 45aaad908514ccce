// kes-zones: transition zone files made from an instructor's KML or GeoJSON drawing, listed, and
// written back as a drawing. Every file it writes passes the server's own zone file check.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "transition/zone_file.h"
#include "transition/zone_layout.h"
#include "zone_export.h"
#include "zone_source.h"

namespace {

const char* const kUsage =
    "usage: kes-zones make FILE.kml|FILE.geojson -o ZONES [--simplify METRES]\n"
    "                 [--floor HEIGHT] [--ceiling HEIGHT]   (HEIGHT: 1000ft, 300m)\n"
    "       kes-zones show ZONES\n"
    "       kes-zones export ZONES -o FILE.kml|FILE.geojson\n";

// The exit status of every failure, from a wrong command line to a refused file. Success is 0.
constexpr int kFailed = 2;

int usage(const std::string& why) {
    std::fprintf(stderr, "kes-zones: %s\n%s", why.c_str(), kUsage);
    return kFailed;
}

int fail(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "kes-zones: %s %s\n", path.c_str(), why.c_str());
    return kFailed;
}

void note(const std::string& path, const std::string& what) {
    std::fprintf(stderr, "kes-zones: %s %s\n", path.c_str(), what.c_str());
}

// Upper and lower case differ here, unlike in the function of the same name in make_zones.cpp.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Writes `bytes` beside `path` under ".part" and puts it in its place when whole: a failed
// write leaves a file of that name as it was.
bool writeReplacing(const std::string& path, const std::string& bytes) {
    const std::string part = path + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (f == nullptr) return false;
    // A short write is remembered rather than acted on at once, as the file must be closed either
    // way.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The order matters: fclose writes out what is still buffered and can fail itself, so the
    // replacement comes last and only after a whole write. On any failure the ".part" file is
    // removed.
    if (std::fclose(f) != 0 || !written || !files::replaceFile(part, path)) {
        files::removeFile(part);
        return false;
    }
    return true;
}

// Reads ZONES through the server's own check; false, said, when it would be refused.
bool readZones(const std::string& path, std::string& bytes) {
    const ZoneFileResult check = readZoneFile(path.c_str(), 0, bytes);
    if (check.usable()) return true;
    std::fprintf(stderr, "kes-zones: %s: %s\n", path.c_str(), zoneFileMessage(check).c_str());
    return false;
}

// Filled by parseArguments for every command alike; each command then checks the number of files
// and the output it needs. An empty `output` means that -o was not given.
struct Arguments {
    std::vector<std::string> files;
    std::string output;
    zones::MakeOptions make;
};

// Reads the options after the command; an error text, or "".
std::string parseArguments(int argc, char** argv, Arguments& a) {
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued =
            arg == "-o" || arg == "--simplify" || arg == "--floor" || arg == "--ceiling";
        if (!valued) {
            // A lone "-" and an empty argument are taken as file names. Anything else starting
            // with a dash must be a known option.
            if (!arg.empty() && arg[0] == '-' && arg != "-") return "unknown option " + arg;
            a.files.push_back(arg);
            continue;
        }
        if (i + 1 >= argc) return arg + " wants a value";
        // The next argument is taken whatever it looks like, so "--floor -100ft" gives a height
        // below zero. An option given twice keeps its later value.
        const std::string value = argv[++i];
        if (arg == "-o") {
            a.output = value;
        } else if (arg == "--simplify") {
            char* end = nullptr;
            const double metres = std::strtod(value.c_str(), &end);
            // "50m" is refused because strtod stops before the m, and an empty value because
            // nothing was read. Writing !(metres > 0) also catches NaN, and the upper bound
            // catches infinity.
            if (end == value.c_str() || *end != '\0' || !(metres > 0) || metres > 1e7)
                return "--simplify " + value + " is not a distance in metres above 0";
            a.make.simplifyMetres = metres;
        } else {
            const std::optional<double> feet = zones::parseHeight(value);
            if (!feet)
                return arg + " " + value + " is not a height in feet or metres (1000ft, 300m)";
            (arg == "--floor" ? a.make.floorFt : a.make.ceilingFt) = *feet;
        }
    }
    return "";
}

int make(const Arguments& a) {
    if (a.files.size() != 1 || a.output.empty())
        return usage("make takes one drawing and -o ZONES");
    const std::string& in = a.files[0];
    const zones::DrawingRead drawing = zones::readDrawing(in);
    // Notes are printed before the error check, so the user sees what was left out even when the
    // drawing fails.
    for (const std::string& n : drawing.notes) note(in, n);
    if (!drawing.ok()) return fail(in, drawing.error);
    const zones::ZonesMade made = zones::makeZones(drawing, a.make);
    // makeZones starts its notes with a copy of the drawing's. With 2 notes from the drawing and 3
    // in all, only index 2 is printed here.
    for (std::size_t i = drawing.notes.size(); i < made.notes.size(); ++i) note(in, made.notes[i]);
    if (!made.ok()) return fail(in, made.error);
    const std::string bytes = encodeZoneFile(made.zones);
    // The server's own check, on the bytes and again on the file as written.
    const ZoneFileResult check = checkZoneFile(bytes, 0);
    if (!check.usable()) return fail(a.output, "would be refused: " + zoneFileMessage(check));
    if (!writeReplacing(a.output, bytes))
        return fail(a.output, std::string("cannot be written: ") + std::strerror(errno));
    std::string back;
    if (!readZones(a.output, back)) return kFailed;
    // Passing the check is not enough: the content must also equal what was encoded, byte for
    // byte.
    if (back != bytes) return fail(a.output, "does not read back as written");
    std::printf("%s: %zu zone%s\n", a.output.c_str(), made.zones.size(),
                made.zones.size() == 1 ? "" : "s");
    return 0;
}

int show(const Arguments& a) {
    if (a.files.size() != 1 || !a.output.empty()) return usage("show takes one zone file");
    std::string bytes;
    // zoneShapes gets only bytes that have passed the check in readZones.
    if (!readZones(a.files[0], bytes)) return kFailed;
    const std::vector<ZoneShape> shapes = zoneShapes(bytes);
    std::printf("%s: %zu zone%s\n", a.files[0].c_str(), shapes.size(),
                shapes.size() == 1 ? "" : "s");
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const ZoneShape& z = shapes[i];
        std::printf("zone %zu: %zu vertices, floor %s ft, ceiling %s ft\n", i + 1,
                    z.vertices.size(), zones::shortest(z.floorFt).c_str(),
                    zones::shortest(z.ceilingFt).c_str());
        for (const ZoneVertex& v : z.vertices)
            std::printf("  %s, %s\n", zones::shortest(v.lat).c_str(),
                        zones::shortest(v.lon).c_str());
    }
    return 0;
}

int exportDrawing(const Arguments& a) {
    if (a.files.size() != 1 || a.output.empty())
        return usage("export takes one zone file and -o FILE.kml|FILE.geojson");
    // The format is settled from the name before any file is read, and it also picks the reader
    // used for the check below.
    const bool kml = endsWith(a.output, ".kml");
    if (!kml && !endsWith(a.output, ".geojson") && !endsWith(a.output, ".json"))
        return usage("export writes FILE.kml or FILE.geojson");
    std::string bytes;
    if (!readZones(a.files[0], bytes)) return kFailed;
    const std::vector<ZoneShape> shapes = zoneShapes(bytes);
    const std::string& in = a.files[0];
    // "zones/alps.bin" gives the title "alps.bin". Without a slash find_last_of returns npos, and
    // npos + 1 wraps to 0, which keeps the whole name.
    const std::string title = in.substr(in.find_last_of('/') + 1);
    const std::string text = kml ? zones::kmlOf(shapes, title) : zones::geoJsonOf(shapes);
    const std::string part = a.output + ".part";
    // writeReplacing adds its own suffix, so for "a.kml" the bytes go to "a.kml.part.part" and
    // then become "a.kml.part". The final name is not touched until the comparison has succeeded.
    if (!writeReplacing(part, text))
        return fail(a.output, std::string("cannot be written: ") + std::strerror(errno));
    // Read back as `make` reads it: the drawing must make this very zone file again.
    const zones::DrawingRead drawing = kml ? zones::readKml(part) : zones::readGeoJson(part);
    // Empty options mean no thinning and no heights from outside, so the drawing must carry every
    // floor and ceiling itself.
    const zones::ZonesMade made = zones::makeZones(drawing, {});
    // makeZones does not look at the drawing's error, so drawing.ok() has to be asked as well. The
    // comparison is of encoded bytes, so a change in a coordinate, a height or the order of zones
    // that alters them prevents the export.
    const bool same = drawing.ok() && made.ok() && encodeZoneFile(made.zones) == bytes;
    if (!same || !files::replaceFile(part, a.output)) {
        files::removeFile(part);
        return fail(a.output, same ? std::string("cannot be written: ") + std::strerror(errno)
                                   : "would not make the same zone file again; not written");
    }
    std::printf("%s: %zu zone%s\n", a.output.c_str(), shapes.size(), shapes.size() == 1 ? "" : "s");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("no command");
    const std::string command = argv[1];
    // Handled before the options are parsed. Help that was asked for goes to stdout with status 0,
    // while the same text after a mistake goes to stderr with kFailed.
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Arguments a;
    const std::string error = parseArguments(argc, argv, a);
    // Options are read before the command is recognised, so a bad option is reported first even
    // when the command is unknown too.
    if (!error.empty()) return usage(error);
    if (command == "make") return make(a);
    if (command == "show") return show(a);
    if (command == "export") return exportDrawing(a);
    return usage("unknown command " + command);
}
