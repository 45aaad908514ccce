// The crossing-record writer of the transition log.
#include "transition/transition_log.h"

#include <string>

#include "base/little_endian.h"
#include "platform/files.h"
#include "platform/utc_clock.h"
#include "recorder/column_file.h"
#include "recorder/flight_log.h"
#include "shell/slots/slot_table.h"
#include "wire/sections.h"

namespace {

using Notation = LogStream::Notation;

constexpr int kCoordinateDigits = 11;

void writeCoordinate(LogStream& out, const char* label, double v) {
    out.setNotation(outOfRange(v) ? Notation::Scientific : Notation::Fixed);
    out.write(label);
    out.writeReal(v);
    out.write("  ");
}

}  // namespace

bool openTransitionLog(UserSlot& s) {
    // A log still open belongs to a check the client has not confirmed off: opening it again
    // would cut the records of that check short.
    if (s.transitionLogFile.isOpen()) return false;
    const std::string path = std::string(s.userDir) + files::pathSeparator() + "transition.dat";
    if (!s.transitionLogFile.open(path.c_str())) return false;
    // The zones' action lists beside the log; the check goes on without them when they cannot
    // be written.
    writeTransitionColumns(path, s, utc::nowMs());
    s.transitionTimeIndex.open(path);
    return true;
}

int writeCrossingRecord(UserSlot& s, const unsigned char* section, int length) {
    const std::int32_t zone = le::getI32(section + 4);
    if (zone < 0 || zone >= kMaxZones) return kTranHeaderSize;
    const int used = kTranHeaderSize + s.zoneFormats[zone].zoneSampleSize;
    LogStream& log = s.transitionLogFile;
    // Taking the line orders the reads below after the Activate that opened the log, and the
    // action lists and formats set before it.
    if (!log.beginLine()) return used;
    log.setPrecision(kCoordinateDigits);
    log.write("Transition Num: ");
    log.writeInt(zone);
    log.write("  Num face: ");
    log.writeInt(le::getI32(section + 8));
    log.write("  ");
    writeCoordinate(log, "X: ", le::getF64(section + 12));
    writeCoordinate(log, "Y: ", le::getF64(section + 20));
    writeCoordinate(log, "Z: ", le::getF64(section + 28));
    log.write("  Data  ");
    const ZoneActionList& actions = s.zoneActions[zone];
    LineFormats formats;
    const int count = formats.take(s, s.zoneFormats[zone].formats, actions.actionCount);
    writeSampleValues(log, actions, count, formats.formats, section + kTranHeaderSize,
                      length - kTranHeaderSize, true, formats.reference);
    log.endLine();
    s.transitionTimeIndex.noteLine(log.linesWritten(), utc::nowMs());
    return used;
}
