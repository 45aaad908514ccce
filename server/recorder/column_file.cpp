// The column files of the flight and transition logs, written through the logs' own stream.
#include "recorder/column_file.h"

#include <string_view>

#include "base/log_stream.h"
#include "base/real_writer.h"
#include "base/utc_time.h"
#include "recorder/flight_log.h"
#include "recorder/variable_catalogue.h"
#include "shell/slots/slot_table.h"

namespace {

// The letter of a value type as the column file names it: the type buttons' letters, S for the
// special variables and "-" for a value the log does not write (it takes no bytes).
const char* typeName(int code, int identifier) {
    if (valueWidth(code, identifier) == 0) return "-";
    if (isSpecialType(code)) return "S";
    static const char* const kLetters[] = {"N", "B", "E", "F", "D", "C"};
    return kLetters[code - 1];
}

// How the writer turns the raw value into the written one: "simple" for a real converted by
// "Use simple read", "bcd" for a D value read as binary-coded decimal, "raw" otherwise.
const char* readingName(int code, int identifier, const VarFormat& f) {
    if (f.simpleRead != 1) return "raw";
    if (code == kValueN) return "simple";
    if (code == kValueD && readsAsBcd(identifier)) return "bcd";
    return "raw";
}

// The shortest decimal text that reads back as the same double.
void writeExact(LogStream& out, double v) {
    char text[kShortestRealRoom];
    const char* const end = writeShortestReal(text, v);
    out.write(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void writeColumn(LogStream& out, int position, int identifier, int code, const VarFormat& f,
                 const ReferencePosition& reference) {
    if (!out.beginLine()) return;
    const int precision = f.isSet == 1 ? f.precision : 6;
    const char* name = VariableCatalogue::nameOfIdentifier(identifier);
    out.write("column\t");
    out.writeInt(position);
    out.write("\t");
    out.writeInt(identifier);
    out.write("\t");
    out.write(name != nullptr ? name : "");
    out.write("\t");
    out.write(typeName(code, identifier));
    out.write(f.isSet == 1 && f.normalNotation != 1 ? "\tscientific\t" : "\tfixed\t");
    out.writeInt(precision < 0 || precision > 15 ? 15 : precision);
    out.write("\t");
    out.write(readingName(code, identifier, f));
    if (isSpecialType(code) && identifier == kOrientedPositionId) {
        for (double v :
             {reference.latitude, reference.longitude, reference.altitude, reference.heading}) {
            out.write("\t");
            writeExact(out, v);
        }
    }
    out.endLine();
}

void writeHeader(LogStream& out, const char* kind) {
    if (!out.beginLine()) return;
    out.write(kColumnFileMagic);
    out.write("\t");
    out.writeInt(kColumnFileVersion);
    out.write("\t");
    out.write(kind);
    out.endLine();
}

// "started" and the server's clock in UTC when the log was opened.
void writeStarted(LogStream& out, std::int64_t utcMs) {
    if (!out.beginLine()) return;
    char text[kUtcTextSize];
    utcText(utcTimeOf(utcMs), text);
    out.write("started\t");
    out.write(std::string_view(text, kUtcTextSize - 1));
    out.endLine();
}

// "user" and the call-sign, a control byte written as '_' so that it cannot break the line.
void writeUser(LogStream& out, const char* callsign, std::size_t size) {
    if (!out.beginLine()) return;
    out.write("user\t");
    for (std::size_t k = 0; k < size && callsign[k] != 0; ++k) {
        const char c = static_cast<unsigned char>(callsign[k]) < 0x20 || callsign[k] == 0x7F
                           ? '_'
                           : callsign[k];
        out.write(std::string_view(&c, 1));
    }
    out.endLine();
}

bool finish(LogStream& out) {
    const bool whole = !out.takeWriteFailure();
    out.close();
    return whole;
}

}  // namespace

bool writeFlightColumns(const std::string& logPath, const UserSlot& s, std::int64_t startedUtcMs) {
    LogStream out;
    if (!out.open((logPath + kColumnFileSuffix).c_str())) return false;
    writeHeader(out, "flight");
    writeStarted(out, startedUtcMs);
    writeUser(out, s.callsign, sizeof s.callsign);
    const RecordingRequest& r = s.recordingRequest;
    if (out.beginLine()) {
        out.write("delay\t");
        out.writeInt(r.delayMs());
        out.endLine();
    }
    for (int k = 0; k < r.varCount() && k < kMaxListVars; ++k)
        writeColumn(out, k + 1, r.varId(k), r.varType(k), s.recordFormats[k], s.referencePosition);
    return finish(out);
}

bool writeTransitionColumns(const std::string& logPath, const UserSlot& s,
                            std::int64_t startedUtcMs) {
    LogStream out;
    if (!out.open((logPath + kColumnFileSuffix).c_str())) return false;
    writeHeader(out, "transition");
    writeStarted(out, startedUtcMs);
    writeUser(out, s.callsign, sizeof s.callsign);
    const int held = s.transitionsHeld.load();
    for (int z = 0; z < kMaxZones; ++z) {
        const ZoneActionList& actions = s.zoneActions[z];
        if (z >= held && actions.actionCount == 0) continue;
        const int count = actions.actionCount < kMaxListVars ? actions.actionCount : kMaxListVars;
        if (out.beginLine()) {
            out.write("zone\t");
            out.writeInt(z);
            out.write("\t");
            out.writeInt(count);
            out.endLine();
        }
        for (int k = 0; k < count; ++k)
            writeColumn(out, k + 1, actions.varId(k), actions.varType(k),
                        s.zoneFormats[z].formats[k], s.referencePosition);
    }
    return finish(out);
}
