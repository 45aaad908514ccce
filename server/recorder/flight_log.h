// The flight log writer: each "regd" sample becomes one text line of the user's flight log, and
// "regs" and "rege" start and end the recording. Also the decoding and writing of values, which
// the transition log shares.
#pragma once

#include <cstdint>

#include "recorder/variable_catalogue.h"
#include "shell/slots/reference_position.h"
#include "shell/slots/var_format.h"

class LogStream;
struct ServerState;
struct UserSlot;

// A double falls under the out-of-range rule when it lies beyond ±1e9 or strictly within ±1e-9
// (zero included); it is then written in scientific notation where the rule applies.
bool outOfRange(double v);

// The raw simulator value of a variable turned into a plain reading ("Use simple read"); the
// value unchanged for identifiers without a conversion.
double simpleReading(double raw, int identifier);

// The low 16 bits as four decimal digits, most significant first: n in plain mode, (n + 10000) /
// 100 in frequency mode (digits 2 2 5 0 give 122.5). The high 16 bits are ignored.
enum class BcdMode { Plain, Frequency };
double bcdReading(std::uint32_t bits, BcdMode mode);
// Whether a D value of this identifier is written through bcdReading with "Use simple read" (the
// ADF frequencies, the other radios and the transponder).
bool readsAsBcd(int identifier);

// A sample's position in the reference frame: x along the reference heading, y to the left of
// it (metres), z above the reference altitude (in the altitude's own unit).
struct OrientedPoint {
    double x, y, z;
};
OrientedPoint orientedPosition(double latitude, double longitude, double altitude,
                               const ReferencePosition& reference);

// Writes the value at `at` with its format, and its separator, into a line of `out`; returns the
// bytes of the body it used (0 for a type, or special identifier, that carries nothing). With
// the out-of-range rule on, a real that falls under it is written in scientific notation; the
// coordinates of Oriented Position follow the rule in every case.
int writeSampleValue(LogStream& out, int identifier, int valueType, const VarFormat& format,
                     const unsigned char* at, bool outOfRangeRule,
                     const ReferencePosition& reference);

// Writes the first `count` values of `list` (anything with varId(k) and varType(k)), each with
// its format, from a body of `length` bytes; stops at the first value the body has no room for,
// so that a sample framed with an older list's size is not read past its end.
template <class List>
void writeSampleValues(LogStream& out, const List& list, int count, const VarFormat* formats,
                       const unsigned char* body, int length, bool outOfRangeRule,
                       const ReferencePosition& reference) {
    int used = 0;
    for (int k = 0; k < count; ++k) {
        const int id = list.varId(k), type = list.varType(k);
        if (valueWidth(type, id) > length - used) break;
        used += writeSampleValue(out, id, type, formats[k], body + used, outOfRangeRule, reference);
    }
}

// The formats and the reference point one line of a log is written with: copied from the slot
// under its formatLock, so that a change the operator makes meanwhile is taken whole, by the next
// line, and no line mixes two formats or two reference points.
struct LineFormats {
    // The first `count` formats of `table` (a table of `s`, of kMaxListVars) and the slot's
    // reference point; returns the count taken, kept to the table.
    int take(UserSlot& s, const VarFormat* table, int count);

    VarFormat formats[kMaxListVars];
    ReferencePosition reference;
};

// The intake's recording handlers, on the connection thread.
// "regs": the client has started the recording.
void recordingStarted(UserSlot& slot);
// "rege": the client has ended it: the flight log is closed, recordingActive cleared, and the
// recorder window, if open, is told (WM_RECORDING_ENDED with the slot index as wParam).
void recordingEnded(ServerState& state, int slot);
// "regd": one line of the flight log from the body of `length` bytes; lost when the log is not
// open (or a write to it has failed).
void writeSampleLine(UserSlot& slot, const unsigned char* body, int length);
