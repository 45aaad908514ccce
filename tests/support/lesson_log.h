// A lesson's flight as the server sees it live ("navi" bodies) and as its flight log records it
// (the Debrief variables written through the server's own writers), from the same samples.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "base/little_endian.h"
#include "lesson_flight.h"
#include "recorder/column_file.h"
#include "recorder/flight_log.h"
#include "shell/slots/slot_table.h"
#include "wire/sections.h"
#include "wire/value_types.h"
#include "wire_bytes.h"

// The "navi" body a client sends for the sample.
inline std::array<unsigned char, kNavBodySize> naviOfSample(const LessonSample& s) {
    std::array<unsigned char, kNavBodySize> b{};
    unsigned char* p = b.data();
    const double metres = s.altitudeFt * 0.3048;
    le::putI32(p + 0, s.onGround ? 0 : 1);
    le::putF64(p + 24, metres);
    le::putI32(p + 40, s.stallWarning ? 1 : 0);
    le::putF64(p + 48, s.speedKt);
    le::putF64(p + 104, s.verticalSpeedFtMin / 60);
    le::putF64(p + 160, s.g * 624);
    le::putF64(p + 216, s.bankDeg);
    le::putF64(p + 240, s.headingDeg);
    le::putF64(p + 344, (s.altitudeFt - s.heightFt) * 0.3048 / 256);
    return b;
}

// The recording of every value a lesson reads, with System Time: the altitude and the vertical
// speed in their simple reading, the rest raw.
struct LessonLogVar {
    int id, code;
    VarFormat format;
};
inline const LessonLogVar kLessonLogList[] = {
    {73, kValueN, {1, 6, 1, 1}},   // PLANE_ALTITUDE, feet
    {81, kValueN, {1, 6, 0, 1}},   // PLANE_HEADING_DEGREES_MAGNETIC
    {61, kValueN, {1, 6, 0, 1}},   // AIRSPEED
    {79, kValueN, {1, 6, 0, 1}},   // PLANE_BANK_DEGREES
    {65, kValueN, {1, 6, 1, 1}},   // VERTICAL_SPEED, m/s
    {2, kValueN, {1, 6, 0, 1}},    // GROUND_ALTITUDE, m
    {60, kValueB, {}},             // AIRCRAFT_ON_GROUND
    {67, kValueB, {}},             // STALL_WARNING
    {351, kValueN, {1, 6, 0, 1}},  // G_FORCE, 624ths
    {kSystemTimeId, kSpecialTypeByte, {}},
};

// The "regd" body of the sample for that list, the client's clock its time of day.
inline std::string regdOfSample(const LessonSample& s) {
    using wire::f64, wire::i32;
    const std::uint32_t ms = s.timeMs % 86400000;
    return f64(s.altitudeFt * 0.3048) + f64(s.headingDeg) + f64(s.speedKt) + f64(s.bankDeg) +
           f64(s.verticalSpeedFtMin / 60 * 0.3048 * 256) +
           f64((s.altitudeFt - s.heightFt) * 0.3048) + i32(s.onGround ? 1 : 0) +
           i32(s.stallWarning ? 1 : 0) + f64(s.g * 624) + i32(static_cast<int>(ms / 3600000)) +
           i32(static_cast<int>(ms / 60000 % 60)) + i32(static_cast<int>(ms / 1000 % 60)) +
           i32(static_cast<int>(ms % 1000));
}

// Writes the flight's samples as a flight log with its column file at `path`.
inline void writeLessonLog(const std::string& path, const std::vector<FlightEvent>& events) {
    auto slot = std::make_unique<UserSlot>();
    RecordingRequest& r = slot->recordingRequest;
    int k = 0;
    for (const LessonLogVar& v : kLessonLogList) {
        r.setVar(k, static_cast<std::int16_t>(v.id), static_cast<std::uint8_t>(v.code));
        slot->recordFormats[k] = v.format;
        ++k;
    }
    slot->recordVarCount = k;
    r.setVarCount(k);
    r.setDelayMs(250);
    slot->flightLogFile.open(path.c_str());
    writeFlightColumns(path, *slot, 0);
    for (const FlightEvent& e : events) {
        if (e.zone >= 0) continue;
        const std::string body = regdOfSample(e.sample);
        writeSampleLine(*slot, reinterpret_cast<const unsigned char*>(body.data()),
                        static_cast<int>(body.size()));
    }
    slot->flightLogFile.close();
}
