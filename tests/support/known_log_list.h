// The recording list of the known flight log that the log tools' tests and the export's bench
// write through the server's own writers: one value of each kind, in line order.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "shell/slots/slot_table.h"
#include "shell/slots/var_format.h"
#include "wire/value_types.h"

struct KnownLogVar {
    int id, code;
    VarFormat format;
};

// A position, its altitude, the client's clock, a counter, a station's name, a frequency read as
// BCD, the minute, the airspeed in scientific notation, Oriented Position.
inline const KnownLogVar kKnownLogList[] = {
    {71, kValueN, {1, 6, 1, 1}},  // PLANE_LATITUDE, degrees
    {72, kValueN, {1, 6, 1, 1}},  // PLANE_LONGITUDE, degrees
    {73, kValueN, {1, 2, 1, 1}},  // PLANE_ALTITUDE, feet
    {kSystemTimeId, kSpecialTypeByte, {}},
    {1, kValueB, {}},             // TICK18
    {19, kValueC, {}},            // ADF_IDENTITY
    {23, kValueD, {1, 2, 1, 1}},  // COM_FREQUENCY, read as BCD
    {4, kValueD, {}},             // CLOCK_MINUTE, unsigned
    {61, kValueN, {1, 3, 0, 0}},  // AIRSPEED, scientific
    {kOrientedPositionId, kSpecialTypeByte, {}},
};

// A C-type value of a sample: the text padded with NULs to its 16 bytes.
inline std::string text16(const std::string& s) {
    std::string t = s;
    t.resize(16, '\0');
    return t;
}

// A slot with the known list, as Register leaves it, at `delayMs` between samples.
inline std::unique_ptr<UserSlot> knownSlot(int delayMs) {
    auto s = std::make_unique<UserSlot>();
    std::strcpy(s->callsign, "ALPHA");  // the tracks' name
    RecordingRequest& r = s->recordingRequest;
    int k = 0;
    for (const KnownLogVar& v : kKnownLogList) {
        r.setVar(k, static_cast<std::int16_t>(v.id), static_cast<std::uint8_t>(v.code));
        s->recordFormats[k] = v.format;
        ++k;
    }
    s->recordVarCount = k;
    r.setVarCount(k);
    r.setDelayMs(delayMs);
    s->referencePosition = {45.5, 7.125, 300, 30};
    return s;
}
