// Parsing of kes-pilot's flags.
#include "options.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "lessons/lesson_file.h"

namespace pilot {

namespace {

// Succeeds only when the whole text is one number: std::from_chars stops at the first character it
// can't use, so "12x" leaves r.ptr short of e and fails. A number too large for long long fails
// through r.ec. A minus sign is read, but a plus sign or a leading space is refused. On failure v
// keeps the value it had.
bool toInt(const std::string& s, long long& v, int base = 10) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // std::from_chars does not read a "0x" prefix, so it is stepped over here: "0x1F" is parsed
    // from "1F" and gives 31. A bare "0x" is not longer than two characters, keeps its prefix and
    // fails at the 'x'.
    if (base == 16 && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) b += 2;
    auto r = std::from_chars(b, e, v, base);
    return r.ec == std::errc() && r.ptr == e && b != e;
}

// As with toInt, text left over means failure, so "12ft" is refused while "1e3" gives 1000. Unlike
// toInt it writes v even when it returns false.
bool toDouble(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

// One row of the table that drives both parsing and help. A new flag needs nothing but a row in
// flags(): parseArgs finds it by name and helpText prints it.
struct Flag {
    const char* name;
    const char* arg;  // nullptr for a switch
    // A plain function pointer, so the lambda given here cannot capture. It gets the options as
    // they stand with an empty command line.
    std::string (*defaultText)(const CliOptions&);
    const char* help;
    // Stores the value and returns false to refuse it. It may write a more exact message to error
    // first; otherwise parseArgs builds a general one. For a switch the text passed in is empty.
    std::function<bool(CliOptions&, const std::string&)> set;
};

// std::to_string gives six decimals, which are trimmed for display: 2.5 comes as "2.500000" and
// leaves as "2.5"; 10 comes as "10.000000", is cut to "10." and then loses the point. The point
// stops the search for zeros, so those of 10 itself stay.
std::string num(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Both bounds are inclusive and must themselves fit in 32 bits, which is what makes the cast
// exact. The field is written only after the checks, so a refused value leaves it alone.
bool setInt(std::int32_t& field, const std::string& v, long long lo, long long hi) {
    long long x = 0;
    if (!toInt(v, x) || x < lo || x > hi) return false;
    field = static_cast<std::int32_t>(x);
    return true;
}

// The temporary keeps the promise of setInt for a plain int: nothing is stored unless the value is
// in range.
bool setIntVar(int& field, const std::string& v, long long lo, long long hi) {
    std::int32_t x = 0;
    if (!setInt(x, v, lo, hi)) return false;
    field = x;
    return true;
}

// The field is overwritten even when the text is refused, and callers that need a range test it
// after this call. That works because parseArgs stops at the first refusal with error set, and
// such options are not to be used.
bool setReal(double& field, const std::string& v) {
    return toDouble(v, field);
}

// What no single --exceed shows: a pilot beyond --pilots, and a stall and an overspeed at the
// same time for one pilot. Empty when the exceedances can be flown.
std::string checkExceedances(const CliOptions& c) {
    const std::vector<Exceedance>& list = c.pilot.flight.exceedances;
    // Writes an exceedance back in the form of the flag: kind, then "@2" for pilot 2, then
    // ":10-20". Pilot 0 stands for every pilot and gets no "@" part.
    const auto text = [](const Exceedance& e) {
        std::string out = exceedName(e.kind);
        if (e.pilot > 0) out.append("@").append(std::to_string(e.pilot));
        return out.append(":").append(num(e.fromS)).append("-").append(num(e.toS));
    };
    // This can't be tested while --exceed is being parsed, because --pilots may come later on the
    // command line.
    for (const Exceedance& e : list)
        if (e.pilot > c.pilots)
            return "bad value for --exceed: " + text(e) + " (there is no pilot " +
                   std::to_string(e.pilot) + " with --pilots " + std::to_string(c.pilots) + ")";
    // Both loops run over the full list, but a must be the stall and b the overspeed, so a
    // clashing pair is found whichever of the two was given first.
    for (const Exceedance& a : list) {
        for (const Exceedance& b : list) {
            // An exceedance for pilot 0 meets those of any pilot; two numbered ones meet only when
            // the numbers are equal.
            const bool samePilot = a.pilot == 0 || b.pilot == 0 || a.pilot == b.pilot;
            // Strict comparisons let one period begin where the other ends. A stall at 10-20 and
            // an overspeed at 15-30 clash (10 < 30 and 15 < 20); with the overspeed at 20-30 the
            // second test is 20 < 20 and the pair is accepted.
            if (a.kind == ExceedKind::Stall && b.kind == ExceedKind::Overspeed && samePilot &&
                a.fromS < b.toS && b.fromS < a.toS)
                return "bad value for --exceed: " + text(a) + " and " + text(b) +
                       " (a pilot cannot stall and overspeed at once)";
        }
    }
    return "";
}

// What no single --off shows: an --off without --lesson, a step the lesson does not have or that
// does not grade the parameter, a pilot beyond --pilots. Empty when they can be flown.
std::string checkLessonOffs(const CliOptions& c) {
    const LessonFlightOptions& l = c.pilot.flight.lesson;
    for (const LessonOff& o : l.offs) {
        std::string text = std::to_string(o.step);
        if (o.pilot > 0) text.append("@").append(std::to_string(o.pilot));
        text.append(":").append(kParameterNames[static_cast<int>(o.parameter)]);
        if (l.lesson == nullptr) return "--off " + text + " needs --lesson";
        std::string why;
        if (!canFlyOff(*l.lesson, o, why)) return "bad value for --off: " + text + " (" + why + ")";
        if (o.pilot > c.pilots)
            return "bad value for --off: " + text + " (there is no pilot " +
                   std::to_string(o.pilot) + " with --pilots " + std::to_string(c.pilots) + ")";
    }
    return "";
}

// The whole of a file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

const std::vector<Flag>& flags() {
    using C = CliOptions;
    static const std::vector<Flag> table = {
        {"--host", "H", [](const C& c) { return c.pilot.host; }, "server address",
         [](C& c, const std::string& v) {
             c.pilot.host = v;
             return !v.empty();
         }},
        {"--port", "P", [](const C& c) { return std::to_string(c.pilot.port); },
         "server port (default KES_PORT, else 23)",
         [](C& c, const std::string& v) { return setIntVar(c.pilot.port, v, 1, 65535); }},
        {"--callsign", "C", [](const C& c) { return c.pilot.callsign; },
         "call-sign; with --pilots N > 1 the pilots are C1 .. CN",
         [](C& c, const std::string& v) {
             c.pilot.callsign = v;
             return !v.empty() && v.size() <= 30;
         }},
        {"--pilots", "N", [](const C& c) { return std::to_string(c.pilots); },
         "number of pilots in this process",
         [](C& c, const std::string& v) { return setIntVar(c.pilots, v, 1, 1000); }},
        {"--duration", "S", [](const C& c) { return num(c.durationS); },
         "seconds to fly, 0 = until the server ends it or Ctrl-C",
         [](C& c, const std::string& v) { return setReal(c.durationS, v) && c.durationS >= 0; }},
        {"--stats", nullptr, [](const C&) { return std::string("off"); },
         "print one JSON line of counts by tag at exit",
         [](C& c, const std::string&) {
             c.stats = true;
             return true;
         }},
        {"--buffer", "BYTES", [](const C& c) { return std::to_string(c.pilot.bufferSize); },
         "announced buffer size",
         [](C& c, const std::string& v) {
             return setInt(c.pilot.bufferSize, v, INT32_MIN, INT32_MAX);
         }},
        {"--rate", "BPS", [](const C& c) { return std::to_string(c.pilot.transferRate); },
         "announced transfer rate, bytes per second",
         [](C& c, const std::string& v) {
             return setInt(c.pilot.transferRate, v, INT32_MIN, INT32_MAX);
         }},
        {"--user-type", "T", [](const C& c) { return c.pilot.userType; }, "user type text",
         [](C& c, const std::string& v) {
             c.pilot.userType = v;
             return true;
         }},
        {"--maker", "M", [](const C& c) { return c.pilot.maker; }, "aircraft manufacturer",
         [](C& c, const std::string& v) {
             c.pilot.maker = v;
             return true;
         }},
        {"--model", "M", [](const C& c) { return c.pilot.model; }, "aircraft model",
         [](C& c, const std::string& v) {
             c.pilot.model = v;
             return true;
         }},
        {"--engines", "N", [](const C& c) { return std::to_string(c.pilot.engineCount); },
         "number of engines, 0 to 4",
         [](C& c, const std::string& v) { return setInt(c.pilot.engineCount, v, 0, 4); }},
        {"--engine-type", "T", [](const C& c) { return c.pilot.engineType; }, "engine type text",
         [](C& c, const std::string& v) {
             c.pilot.engineType = v;
             return true;
         }},
        {"--flight", "circuit|track",
         [](const C& c) {
             return std::string(c.pilot.flight.kind == FlightKind::Circuit ? "circuit" : "track");
         },
         "a left-hand circle around the field, or a straight track from it",
         [](C& c, const std::string& v) {
             if (v == "circuit")
                 c.pilot.flight.kind = FlightKind::Circuit;
             else if (v == "track")
                 c.pilot.flight.kind = FlightKind::Track;
             else
                 return false;
             return true;
         }},
        {"--lat", "DEG", [](const C& c) { return num(c.pilot.flight.homeLat); }, "field latitude",
         [](C& c, const std::string& v) { return setReal(c.pilot.flight.homeLat, v); }},
        {"--lon", "DEG", [](const C& c) { return num(c.pilot.flight.homeLon); }, "field longitude",
         [](C& c, const std::string& v) { return setReal(c.pilot.flight.homeLon, v); }},
        {"--elevation", "FT", [](const C& c) { return num(c.pilot.flight.fieldElevationFt); },
         "field elevation",
         [](C& c, const std::string& v) { return setReal(c.pilot.flight.fieldElevationFt, v); }},
        {"--altitude", "FT", [](const C& c) { return num(c.pilot.flight.altitudeFt); },
         "flight height above sea level",
         [](C& c, const std::string& v) { return setReal(c.pilot.flight.altitudeFt, v); }},
        {"--speed", "KT", [](const C& c) { return num(c.pilot.flight.speedKt); }, "airspeed",
         [](C& c, const std::string& v) {
             return setReal(c.pilot.flight.speedKt, v) && c.pilot.flight.speedKt > 0;
         }},
        {"--radius", "M", [](const C& c) { return num(c.pilot.flight.radiusM); },
         "circuit radius (pilot k of N flies radius + 200 m x k)",
         [](C& c, const std::string& v) {
             return setReal(c.pilot.flight.radiusM, v) && c.pilot.flight.radiusM > 0;
         }},
        {"--heading", "DEG", [](const C& c) { return num(c.pilot.flight.trackHeadingDeg); },
         "true heading of the track",
         [](C& c, const std::string& v) { return setReal(c.pilot.flight.trackHeadingDeg, v); }},
        {"--resume", "K0:K1", [](const C&) { return std::string("off"); },
         "start with RESUME and this key (two 32-bit words, hexadecimal); needs the --callsign "
         "the key was given to",
         [](C& c, const std::string& v) {
             const auto colon = v.find(':');
             long long a = 0, b = 0;
             if (colon == std::string::npos || !toInt(v.substr(0, colon), a, 16) ||
                 !toInt(v.substr(colon + 1), b, 16) || a > 0xffffffffLL || b > 0xffffffffLL)
                 return false;
             c.pilot.resumeFirst = true;
             c.pilot.resumeKey[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(a));
             c.pilot.resumeKey[1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(b));
             return true;
         }},
        {"--reconnect", nullptr, [](const C&) { return std::string("off"); },
         "after a dropped connection come back with RESUME",
         [](C& c, const std::string&) {
             c.pilot.reconnect = true;
             return true;
         }},
        {"--drop-after", "S", [](const C&) { return std::string("never"); },
         "drop the connection after S seconds and come back with RESUME",
         [](C& c, const std::string& v) {
             return setReal(c.pilot.dropAfterS, v) && c.pilot.dropAfterS >= 0;
         }},
        {"--echo-quit", nullptr, [](const C&) { return std::string("off"); },
         "answer the server's \"quit\" with \"quit\" before closing",
         [](C& c, const std::string&) {
             c.pilot.echoQuit = true;
             return true;
         }},
        {"--counting-tick", nullptr, [](const C&) { return std::string("off"); },
         "record TICK18 as the sample's number (0, 1, 2 ...) instead of the clock's ticks",
         [](C& c, const std::string&) {
             c.pilot.countingTick = true;
             return true;
         }},
        {"--quit-at-end", nullptr, [](const C&) { return std::string("off"); },
         "send \"quit\" when the duration is over",
         [](C& c, const std::string&) {
             c.pilot.quitAtEnd = true;
             return true;
         }},
        {"--drop", nullptr, [](const C&) { return std::string("off"); },
         "on Ctrl-C or SIGTERM only cut the connection (the server keeps the slot for RESUME) "
         "instead of leaving with \"quit\"",
         [](C& c, const std::string&) {
             c.pilot.quitOnStop = false;
             return true;
         }},
        {"--seed", "N", [](const C& c) { return std::to_string(c.pilot.seed); },
         "seed of the fault modes (pilot k uses seed + k)",
         [](C& c, const std::string& v) {
             long long x = 0;
             if (!toInt(v, x) || x < 0 || x > 0xffffffffLL) return false;
             c.pilot.seed = static_cast<std::uint32_t>(x);
             return true;
         }},
        {"--split", nullptr, [](const C&) { return std::string("off"); },
         "send every section in 2 to 5 random pieces over separate sends",
         [](C& c, const std::string&) {
             c.pilot.split = true;
             return true;
         }},
        {"--split-pause", "MS", [](const C& c) { return std::to_string(c.pilot.splitPauseMs); },
         "pause between the pieces of a split section",
         [](C& c, const std::string& v) { return setIntVar(c.pilot.splitPauseMs, v, 0, 1000); }},
        {"--stray-every", "N", [](const C& c) { return std::to_string(c.pilot.strayEvery); },
         "put 1 to 3 stray bytes before every N-th section (0 = never; counted in strayBytes)",
         [](C& c, const std::string& v) { return setIntVar(c.pilot.strayEvery, v, 0, 1000000); }},
        {"--silent", nullptr, [](const C&) { return std::string("off"); },
         "connect, read the greeting and send nothing",
         [](C& c, const std::string&) {
             c.pilot.silent = true;
             return true;
         }},
        {"--partial-init", "N", [](const C&) { return std::string("off"); },
         "send only the first N bytes of INITUSER",
         [](C& c, const std::string& v) { return setIntVar(c.pilot.partialInit, v, 0, 159); }},
        {"--stop-reading", nullptr, [](const C&) { return std::string("off"); },
         "read nothing from the server after admission",
         [](C& c, const std::string&) {
             c.pilot.stopReading = true;
             return true;
         }},
        {"--load-rate", "R", [](const C& c) { return num(c.pilot.loadRate); },
         "snapshot sections per second sent unasked, per pilot (load)",
         [](C& c, const std::string& v) {
             return setReal(c.pilot.loadRate, v) && c.pilot.loadRate >= 0;
         }},
        {"--exceed", "ALERT@PILOT:FROM-TO", [](const C&) { return std::string("none"); },
         "fly beyond an alert's limit from FROM to TO seconds after connecting, then fly "
         "normally again: ALERT stall, overspeed, bank, g or sink; PILOT 1 to N, left out for "
         "every pilot; may be given more than once",
         [](C& c, const std::string& v) {
             Exceedance e;
             std::string why;
             if (!parseExceedance(v, e, why)) {
                 c.error = "bad value for --exceed: " + v + " (" + why + ")";
                 return false;
             }
             c.pilot.flight.exceedances.push_back(e);
             return true;
         }},
        {"--lesson", "FILE", [](const C&) { return std::string("none"); },
         "fly the lesson of the file, each step within its tolerances, after a lead-in that "
         "holds the first step's targets (--lesson-lead); the flight's time counts from "
         "connecting",
         [](C& c, const std::string& v) {
             std::string text;
             if (!readWholeFile(v, text)) {
                 c.error = "bad value for --lesson: cannot read " + v;
                 return false;
             }
             auto lesson = std::make_shared<Lesson>();
             LessonFileError e;
             if (!readLessonFile(text, *lesson, e)) {
                 c.error = "bad value for --lesson: " + v +
                           (e.line > 0 ? " line " + std::to_string(e.line) : std::string()) + ": " +
                           e.reason;
                 return false;
             }
             c.pilot.flight.lesson.lesson = std::move(lesson);
             return true;
         }},
        {"--lesson-lead", "S", [](const C& c) { return num(c.pilot.flight.lesson.leadS); },
         "seconds the first step's targets are held before the lesson's steps are flown",
         [](C& c, const std::string& v) {
             return setReal(c.pilot.flight.lesson.leadS, v) && c.pilot.flight.lesson.leadS >= 0;
         }},
        {"--off", "STEP@PILOT:PARAMETER", [](const C&) { return std::string("none"); },
         "fly that step of the lesson out of the parameter's tolerance for longer than the "
         "lesson's grace: PARAMETER altitude, heading, speed, bank, sink, g, roll-out, "
         "level-off or stall; PILOT 1 to N, left out for every pilot; may be given more than "
         "once",
         [](C& c, const std::string& v) {
             LessonOff o;
             std::string why;
             if (!parseLessonOff(v, o, why)) {
                 c.error = "bad value for --off: " + v + " (" + why + ")";
                 return false;
             }
             c.pilot.flight.lesson.offs.push_back(o);
             return true;
         }},
        {"--help", nullptr, [](const C&) { return std::string(""); }, "this text",
         [](C& c, const std::string&) {
             c.help = true;
             return true;
         }},
    };
    return table;
}

}  // namespace

CliOptions parseArgs(const std::vector<std::string>& args, int portFallback) {
    CliOptions c;
    c.pilot.port = portFallback;
    c.pilot.quitOnStop = true;  // the command line leaves with "quit" unless --drop
    bool named = false;         // --callsign given
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Flag* flag = nullptr;
        for (const Flag& f : flags())
            if (args[i] == f.name) flag = &f;
        if (!flag) {
            c.error = "unknown option " + args[i];
            return c;
        }
        std::string value;
        if (flag->arg) {
            if (i + 1 >= args.size()) {
                c.error = std::string(flag->name) + " needs a value (" + flag->arg + ")";
                return c;
            }
            value = args[++i];
        }
        if (!flag->set(c, value)) {
            if (c.error.empty())
                c.error = "bad value for " + std::string(flag->name) + ": " + value;
            return c;
        }
        named = named || std::string(flag->name) == "--callsign";
    }
    if (c.pilot.resumeFirst && !named) {
        c.error =
            "--resume needs the --callsign the key was given to (the server refuses a "
            "RESUME whose call-sign differs)";
        return c;
    }
    c.error = checkExceedances(c);
    if (c.error.empty()) c.error = checkLessonOffs(c);
    return c;
}

// The defaults are read from a parse of no arguments, so the help can't drift from what parseArgs
// really starts with.
std::string helpText(int portFallback) {
    const CliOptions defaults = parseArgs({}, portFallback);
    std::string out =
        "kes-pilot: simulated pilots for the KES server.\n"
        "usage: kes-pilot --host H --port P --callsign C [--pilots N] [--duration S] [--stats] "
        "[options]\n\n";
    for (const Flag& f : flags()) {
        std::string left = std::string("  ") + f.name;
        if (f.arg) left += std::string(" ") + f.arg;
        // Lines up the descriptions at column 26. "  --host H" has 10 characters and gets 16
        // spaces; "  --exceed ALERT@PILOT:FROM-TO" has 30, is past the column and gets a single
        // space.
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += ' ';
        out += left + f.help;
        const std::string d = f.defaultText(defaults);
        // An empty default, such as that of --help, prints no brackets.
        if (!d.empty()) out += " [" + d + "]";
        out += '\n';
    }
    out +=
        "\nexit codes: 0 clean run, 2 bad command line, 3 could not connect, 4 refused or dropped "
        "during the handshake, 5 connection lost\n";
    return out;
}

PilotOptions pilotNumber(const PilotOptions& base, int k, int n) {
    PilotOptions p = base;
    if (n > 1) p.callsign = base.callsign + std::to_string(k + 1);
    p.seed = base.seed + static_cast<std::uint32_t>(k);
    p.flight.radiusM = base.flight.radiusM + 200.0 * k;
    // Pilot k flies the exceedances meant for every pilot and those with its number.
    std::erase_if(p.flight.exceedances,
                  [k](const Exceedance& e) { return e.pilot != 0 && e.pilot != k + 1; });
    // And the lesson's excursions meant for every pilot and for it.
    std::erase_if(p.flight.lesson.offs,
                  [k](const LessonOff& o) { return o.pilot != 0 && o.pilot != k + 1; });
    return p;
}

}  // namespace pilot
