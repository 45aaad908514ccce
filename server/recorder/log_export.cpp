// The exports of kes-log and the Graph window: fields, CSV, the track of positions, GPX and KML.
#include "recorder/log_export.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "recorder/flight_log.h"
#include "wire/value_types.h"

namespace {

constexpr int kLatitudeId = 71;      // PLANE_LATITUDE
constexpr int kLongitudeId = 72;     // PLANE_LONGITUDE
constexpr int kAltitudeId = 73;      // PLANE_ALTITUDE
constexpr int kGpsAltitudeId = 830;  // GPS_POSITION_ALT
constexpr double kMetresPerFoot = 0.3048;
// The frame of Oriented Position, as the log writer computes it.
constexpr double kPi = 3.1415927410125732;
constexpr double kHalfPi = 1.5707963705062866;

// Special variables have the type 'S'; the identifier alone does not decide, so a column of
// another type with the same number is not taken for a position.
bool isOriented(const LogColumn& c) {
    return c.type == 'S' && c.identifier == kOrientedPositionId;
}

bool isTime(const LogColumn& c) {
    return c.type == 'S' && c.identifier == kSystemTimeId;
}

std::string lower(std::string s) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char above 0x7f may have.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// A CSV field appended to `out`: as it stands, or quoted when it holds a comma, a quote or a line
// end (RFC 4180).
void appendCsvField(std::string& out, std::string_view s) {
    // An empty field counts as plain and is written as nothing at all.
    bool plain = true;
    for (const char ch : s) plain = plain && ch != ',' && ch != '"' && ch != '\r' && ch != '\n';
    if (plain) {
        out.append(s);
        return;
    }
    out += '"';
    for (char ch : s) {
        // A quote inside a quoted field is doubled: a"b becomes "a""b".
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
}

// Works byte by byte, so a character of two UTF-8 bytes becomes two underscores. The result is
// plain ASCII and fits the UTF-8 declaration of the GPX and KML heads.
std::string xmlText(const std::string& s) {
    std::string out;
    for (char ch : s) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Only printable ASCII: the names are the log's file names and call-signs.
                out +=
                    (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7e)
                        ? '_'
                        : ch;
        }
    }
    return out;
}

std::string fixed(double v, int digits) {
    // Room for 63 characters; snprintf cuts a longer number instead of writing past the end.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

// A reading in degrees (latitude, longitude) or metres (altitude) of a raw or simple value.
double degrees(const LogColumn& c, double v) {
    // A simple value is in degrees already and must not be converted a second time.
    return c.reading == LogColumn::Reading::Simple ? v : simpleReading(v, c.identifier);
}

// A simple reading of 1000 feet gives 304.8 metres; other readings pass unchanged.
double metres(const LogColumn& c, double v) {
    // PLANE_ALTITUDE and GPS_POSITION_ALT come in metres; "Use simple read" gives feet.
    return c.reading == LogColumn::Reading::Simple ? v * kMetresPerFoot : v;
}

// The first column with this identifier and this type letter, or -1. The letter matters because
// one variable can be recorded under several types.
int columnOf(const std::vector<LogColumn>& columns, int identifier, char type) {
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (columns[k].identifier == identifier && columns[k].type == type)
            return static_cast<int>(k);
    return -1;
}

int columnWhere(const std::vector<LogColumn>& columns, bool (*test)(const LogColumn&)) {
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (test(columns[k])) return static_cast<int>(k);
    return -1;
}

}  // namespace

// Turns columns into output fields. The two numberings differ: a '-' column gives no field and an
// Oriented Position gives three. With columns A, '-' and Oriented Position the fields point at
// columns 0, 2, 2 and 2, so a value must be looked up through the field's `column`.
std::vector<LogField> logFields(const std::vector<LogColumn>& columns, bool typed) {
    std::vector<LogField> fields;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const LogColumn& c = columns[k];
        if (c.type == '-') continue;
        const int column = static_cast<int>(k);
        if (isOriented(c)) {
            // An untyped log puts the column's name in front, as in "name PosX"; a typed one uses
            // PosX, PosY and PosZ alone.
            const std::string prefix = typed ? "" : c.name + " ";
            for (int p = 0; p < 3; ++p)
                fields.push_back({prefix + "Pos" + static_cast<char>('X' + p), column, p});
        } else {
            // Part -1 marks a field that takes the whole value; 0 to 2 pick a coordinate.
            fields.push_back({c.name, column, -1});
        }
    }
    return fields;
}

// The name is tried first, without regard to case, and only then read as a field number counted
// from 1. A field that is itself called "2" therefore wins over the second field.
int findField(const std::vector<LogField>& fields, const std::string& name) {
    for (std::size_t k = 0; k < fields.size(); ++k)
        if (lower(fields[k].name) == lower(name)) return static_cast<int>(k);
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole text has to be the number: "3" gives index 2, while "3a", "0", a number above the
    // field count and one too large for an int all give -1.
    if (ec == std::errc() && end == name.data() + name.size() && n >= 1 &&
        n <= static_cast<int>(fields.size()))
        return n - 1;
    return -1;
}

namespace {

// hh:mm:ss.ss of a System Time value into `text` (at least 48 bytes); its length. Whole
// hundredths, rounded, carried into seconds, minutes and hours; the hours take as many digits as
// they need, at least two.
int clockChars(const LogValue& t, char* text) {
    // The ull factors make the sum 64 bits wide, so a large hour count does not overflow 32 bits.
    const std::uint64_t ms =
        t.time[0] * 3600000ull + t.time[1] * 60000ull + t.time[2] * 1000ull + t.time[3];
    // Rounding before the split lets the carry run through all parts: 23:59:59.996 is 86399996 ms,
    // becomes 8640000 hundredths and is written 24:00:00.00.
    const std::uint64_t cs = (ms + 5) / 10;
    const std::uint64_t hours = cs / 360000;
    char* at = text;
    if (hours < 10) *at++ = '0';
    // A 64-bit number has at most 20 digits, so 24 bytes hold the hours and the nine characters
    // that follow still fit the 48.
    at = std::to_chars(at, text + 24, hours).ptr;
    const unsigned parts[3] = {static_cast<unsigned>(cs / 6000 % 60),
                               static_cast<unsigned>(cs / 100 % 60),
                               static_cast<unsigned>(cs % 100)};
    for (int k = 0; k < 3; ++k) {
        *at++ = k == 2 ? '.' : ':';
        *at++ = static_cast<char>('0' + parts[k] / 10);
        *at++ = static_cast<char>('0' + parts[k] % 10);
    }
    return static_cast<int>(at - text);
}

// A field's text (fieldText) appended to `out` as a CSV field.
void appendFieldText(std::string& out, const LogValue& v, const LogField& f) {
    // The part is tested first: only fields of an Oriented Position have one, and their text is in
    // `coordinates`. fieldText makes the same choices, so the two have to change together.
    if (f.part >= 0) {
        appendCsvField(out, v.coordinates[f.part]);
    } else if (v.kind == LogValue::Kind::Time) {
        // The view points into the local buffer and is used up before the buffer goes; no string
        // is built for each time value.
        char text[48];
        appendCsvField(out, std::string_view(text, static_cast<std::size_t>(clockChars(v, text))));
    } else {
        appendCsvField(out, v.text);
    }
}

}  // namespace

std::string clockText(const LogValue& t) {
    char text[48];
    return std::string(text, static_cast<std::size_t>(clockChars(t, text)));
}

std::string fieldText(const LogValue& v, const LogField& f) {
    if (f.part >= 0) return v.coordinates[f.part];
    if (v.kind == LogValue::Kind::Time) return clockText(v);
    return v.text;
}

// Gives a field as a number; `out` is left untouched when the result is false. A time counts
// through its `number`, the seconds that trackPointOf also uses, and a position only through one
// of its parts.
bool fieldNumber(const LogValue& v, const LogField& f, double& out) {
    switch (v.kind) {
        case LogValue::Kind::Position:
            if (f.part < 0) return false;
            out = v.coordinate[f.part];
            return true;
        case LogValue::Kind::Number:
        case LogValue::Kind::Time:
            out = v.number;
            return true;
        case LogValue::Kind::Text:
            return false;
    }
    return false;
}

void appendCsvHeader(std::string& out, const std::vector<LogField>& fields) {
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k) out += ',';
        appendCsvField(out, fields[k].name);
    }
    out += "\r\n";
}

// `values` is indexed by column, not by field, so the row needs a value at each column number that
// the fields refer to.
void appendCsvRow(std::string& out, const std::vector<LogValue>& values,
                  const std::vector<LogField>& fields) {
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k) out += ',';
        appendFieldText(out, values[fields[k].column], fields[k]);
    }
    out += "\r\n";
}

// For a log already read into memory; flightLogCsv builds its text while the rows are being read.
std::string toCsv(const FlightLogContents& log) {
    const std::vector<LogField> fields = logFields(log);
    std::string out;
    appendCsvHeader(out, fields);
    for (const auto& row : log.rows) appendCsvRow(out, row.values, fields);
    return out;
}

std::string flightLogCsv(std::string_view logText, const std::string* columnText,
                         FlightLogContents& log) {
    std::string out;
    // The CSV is about as long as the log, so reserving that size saves most of the regrowth; it
    // is no limit.
    out.reserve(logText.size());
    std::vector<LogField> fields;
    bool headed = false;
    // The header is known once the first row is read: without a column file that row numbers
    // the columns.
    readFlightLogRows(logText, columnText, log,
                      [&](const FlightLogContents& l, const FlightLogContents::Row& row) {
                          if (!headed) {
                              fields = logFields(l);
                              appendCsvHeader(out, fields);
                              headed = true;
                          }
                          appendCsvRow(out, row.values, fields);
                      });
    // A log without rows still gets its header line, from the columns known by then.
    if (!headed) appendCsvHeader(out, logFields(log));
    return out;
}

// Decides once per log which columns give position, altitude and time, so that trackPointOf can
// work row by row. On false `s` is only partly filled and must not be used.
bool trackSourceOf(const std::vector<LogColumn>& columns, bool typed, TrackSource& s) {
    s = TrackSource();
    // Only 'N' columns count for the degrees and the altitudes. A latitude without a longitude is
    // not enough.
    s.latitude = columnOf(columns, kLatitudeId, 'N');
    s.longitude = columnOf(columns, kLongitudeId, 'N');
    s.oriented = columnWhere(columns, isOriented);
    s.byDegrees = s.latitude >= 0 && s.longitude >= 0;
    // Degrees win when both sources are present. An Oriented Position serves only in a typed log,
    // since turning it back needs the column's reference point.
    if (!s.byDegrees && (s.oriented < 0 || !typed)) return false;
    s.altitude = columnOf(columns, kAltitudeId, 'N');
    // PLANE_ALTITUDE is preferred and the GPS altitude stands in for it; with neither, the index
    // stays -1.
    if (s.altitude < 0) s.altitude = columnOf(columns, kGpsAltitudeId, 'N');
    s.time = columnWhere(columns, isTime);
    s.names = s.byDegrees ? "PLANE_LATITUDE, PLANE_LONGITUDE" : "Oriented Position";
    if (s.altitude >= 0) s.names += std::string(", ") + columns[s.altitude].name;
    // The column numbers stored above index this list, so it goes along with them.
    s.columns = columns;
    return true;
}

// Makes one track point from a row. True means the point can be used; false means it is to be left
// out and `skipped` says which line and why.
bool trackPointOf(const TrackSource& s, int line, const std::vector<LogValue>& values,
                  TrackPoint& p, FlightLogContents::BadLine& skipped) {
    p = TrackPoint();
    p.line = line;
    if (s.byDegrees) {
        p.latitude = degrees(s.columns[s.latitude], values[s.latitude].number);
        p.longitude = degrees(s.columns[s.longitude], values[s.longitude].number);
    } else {
        // The log writer's frame turned back: north and east from X and Y, then degrees.
        const ReferencePosition& ref = s.columns[s.oriented].reference;
        const double* xyz = values[s.oriented].coordinate;
        // The heading runs clockwise from north, the angle counter-clockwise from east. For a
        // heading of 90 the angle is 0, so X = 100 and Y = 10 turn into 100 m east and 10 m north.
        const double a = kHalfPi - ref.heading / 360 * 2 * kPi;
        const double north = std::sin(a) * xyz[0] + std::cos(a) * xyz[1];
        const double east = std::cos(a) * xyz[0] - std::sin(a) * xyz[1];
        // 40007000 m is taken as the way round the earth over the poles, so 1000 m north adds
        // about 0.009 degrees.
        p.latitude = ref.latitude + north * 360 / 40007000;
        // Uses the latitude of the point itself, not that of the reference, so the latitude has to
        // be worked out first. A cosine of exactly 0 would divide by zero; the reference longitude
        // is kept then.
        const double c = std::cos(p.latitude / 360 * 2 * kPi);
        p.longitude = ref.longitude + (c == 0 ? 0 : east * 360 / (40075000 * c));
        // Z serves as the height only without an altitude column; otherwise the block below
        // supplies it.
        if (s.altitude < 0) {
            p.hasElevation = true;
            p.elevation = ref.altitude + xyz[2];  // taken as metres
        }
    }
    if (s.altitude >= 0) {
        p.hasElevation = true;
        p.elevation = metres(s.columns[s.altitude], values[s.altitude].number);
    }
    if (s.time >= 0) {
        p.hasTime = true;
        p.seconds = values[s.time].number;
    }
    // Brings the longitude into -180 up to, but not including, 180: 190 becomes -170 and -190
    // becomes 170. fmod keeps the sign of its first argument, hence the correction by 360.
    p.longitude = std::fmod(p.longitude + 180, 360);
    if (p.longitude < 0) p.longitude += 360;
    p.longitude -= 180;
    // Written as a negated range so that a latitude that is not a number, for which both
    // comparisons are false, is refused too.
    if (!(p.latitude >= -90 && p.latitude <= 90) || !std::isfinite(p.longitude)) {
        skipped = {line, "latitude " + fixed(p.latitude, 6) + " lies outside -90 to 90"};
        return false;
    }
    return true;
}

// False means that the log has no usable position columns. True can still come with an empty
// track, when there are no rows or they were all skipped; the points keep the order of the rows.
bool trackOf(const FlightLogContents& log, Track& track) {
    track = Track();
    TrackSource source;
    if (!trackSourceOf(log.columns, log.typed, source)) return false;
    track.source = source.names;
    for (const auto& row : log.rows) {
        TrackPoint p;
        FlightLogContents::BadLine skipped;
        if (trackPointOf(source, row.line, row.values, p, skipped))
            track.points.push_back(p);
        else
            track.skipped.push_back(skipped);
    }
    return true;
}

namespace {

// A whole number as "%d" reads it: blanks skipped, a sign, digits (false when there are none),
// kept within 32 bits.
bool scanWhole(const char*& at, int& v) {
    // Works on a copy of the pointer: `at` and `v` change only on success, so a failed read leaves
    // the caller's default in place.
    const char* p = at;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const char* const digits = p;
    long long n = 0;
    // Digits past the limit are still passed over but no longer added, so n stays far inside the
    // range of long long.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (n <= INT32_MAX) n = n * 10 + (*p - '0');
    if (p == digits) return false;
    // The negative side reaches one further: a large negative number becomes -2147483648.
    if (n > INT32_MAX) n = negative ? INT32_MAX + 1LL : INT32_MAX;
    v = static_cast<int>(negative ? -n : n);
    at = p;
    return true;
}

// The date `days` after YYYY-MM-DD, in the proleptic Gregorian calendar.
std::string dateAfter(const std::string& date, int days) {
    // These stand in for missing parts: "2024-05" is read as 2024-05-01, and an empty date as
    // 1970-01-01.
    int y = 1970, m = 1, d = 1;
    // "%d-%d-%d": each number read until one is missing or its '-' does not follow.
    const char* at = date.c_str();
    if (scanWhole(at, y) && *at == '-' && scanWhole(++at, m) && *at == '-') scanWhole(++at, d);
    // Days from civil and back (H. Hinnant's algorithms).
    y -= m <= 2;
    // The year is counted from March here, so January and February belong to the year before and a
    // leap day comes last. An era is 400 years or 146097 days; the 399 makes the division round
    // down for negative years.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The day within the March-based year, 0 for 1 March. For 2024-02-28 and two days more it is
    // 364; the steps below then arrive at day 0 of the next such year, which is 2024-03-01.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long z = era * 146097L + static_cast<long>(doe) - 719468 + days;
    z += 719468;
    const long era2 = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe2 = static_cast<unsigned>(z - era2 * 146097);
    const unsigned yoe2 = (doe2 - doe2 / 1460 + doe2 / 36524 - doe2 / 146096) / 365;
    const unsigned doy2 = doe2 - (365 * yoe2 + yoe2 / 4 - yoe2 / 100);
    const unsigned mp = (5 * doy2 + 2) / 153;
    const unsigned dd = doy2 - (153 * mp + 2) / 5 + 1;
    // Month 0 is March and month 10 is January; the line below adds the year back for January and
    // February.
    const unsigned mm = mp < 10 ? mp + 3 : mp - 9;
    const long yy = static_cast<long>(yoe2) + era2 * 400 + (mm <= 2);
    char text[32];
    std::snprintf(text, sizeof text, "%04ld-%02u-%02u", yy, mm, dd);
    return text;
}

}  // namespace

// Leaves the track and its one segment open; appendTail closes both, with the points in between.
void GpxWriter::appendHead(std::string& out, const std::string& name) {
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"kes-log\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        "  <trk>\n    <name>" +
        xmlText(name) + "</name>\n    <trkseg>\n";
}

// Keeps the day count and the previous time between calls, so it has to be called once per point
// and in track order.
std::string GpxWriter::timeOf(const TrackPoint& p) {
    // A clock that falls by more than twelve hours has passed midnight: from 86390 s to 10 s
    // starts a new day, while a small step back does not. A negative before_ means there is no
    // earlier time to compare with.
    if (before_ >= 0 && p.seconds < before_ - 12 * 3600) ++day_;
    before_ = p.seconds;
    // Rounded to whole milliseconds before the split, so that 59.9996 s is written as 00:01:00.000
    // and not with 60 seconds.
    const long ms = std::lround(p.seconds * 1000);
    char clock[32];
    // Hours of 24 and more (a client clock past midnight) go to the next days.
    const long extraDays = ms / 86400000;
    // A time of 90000 s gives T01:00:00.000 here, with one extra day added to the date.
    std::snprintf(clock, sizeof clock, "T%02ld:%02ld:%02ld.%03ld", ms / 3600000 % 24,
                  ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return dateAfter(date_, day_ + static_cast<int>(extraDays)) + clock;
}

void GpxWriter::appendPoint(std::string& out, const TrackPoint& p) {
    out +=
        "      <trkpt lat=\"" + fixed(p.latitude, 9) + "\" lon=\"" + fixed(p.longitude, 9) + "\">";
    // Height and time are left out for a point that lacks them; timeOf is then not called, so the
    // day count stands still.
    if (p.hasElevation) out += "<ele>" + fixed(p.elevation, 3) + "</ele>";
    if (p.hasTime) out += "<time>" + timeOf(p) + "</time>";
    out += "</trkpt>\n";
}

void GpxWriter::appendTail(std::string& out) {
    out += "    </trkseg>\n  </trk>\n</gpx>\n";
}

// A fresh writer for each document, so the day count begins at `date`.
std::string toGpx(const Track& track, const std::string& name, const std::string& date) {
    std::string out;
    GpxWriter gpx(date);
    GpxWriter::appendHead(out, name);
    for (const TrackPoint& p : track.points) gpx.appendPoint(out, p);
    GpxWriter::appendTail(out);
    return out;
}

// `timed` chooses between a gx:Track with times and a plain LineString. The points and the tail
// must be written with the same flags, or the elements do not match.
void appendKmlHead(std::string& out, const std::string& name, bool heights, bool timed) {
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
        "xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n  <Document>\n    <name>" +
        xmlText(name) + "</name>\n    <Placemark>\n      <name>" + xmlText(name) + "</name>\n" +
        (timed ? "      <gx:Track>\n" : "      <LineString>\n") + "        <altitudeMode>" +
        (heights ? "absolute" : "clampToGround") + "</altitudeMode>\n" +
        (timed ? "" : "        <coordinates>\n");
}

// Borrows the GPX clock, so midnight is handled alike in both formats and the same order of calls
// is needed.
void appendKmlWhen(std::string& out, const TrackPoint& point, GpxWriter& times) {
    out += "        <when>" + times.timeOf(point) + "</when>\n";
}

// KML wants the longitude before the latitude. Blanks separate the numbers in gx:coord, commas in
// a LineString.
void appendKmlPoint(std::string& out, const TrackPoint& p, bool heights, bool timed) {
    if (timed) {
        out.append("        <gx:coord>").append(fixed(p.longitude, 9)).append(" ");
        out.append(fixed(p.latitude, 9)).append(" ");
        // The 0 only fills the third place: without heights the head has chosen clampToGround,
        // which ignores it.
        out.append(heights ? fixed(p.elevation, 3) : "0").append("</gx:coord>\n");
        return;
    }
    out.append("          ").append(fixed(p.longitude, 9)).append(",");
    out.append(fixed(p.latitude, 9));
    if (heights) out.append(",").append(fixed(p.elevation, 3));
    out += "\n";
}

void appendKmlPoints(std::string& out, const std::vector<TrackPoint>& points, bool heights,
                     bool timed, GpxWriter& times) {
    // All the times come first and then all the coordinates; a gx:Track pairs them by position, so
    // both loops must run over the same points in the same order.
    if (timed)
        for (const TrackPoint& p : points) appendKmlWhen(out, p, times);
    for (const TrackPoint& p : points) appendKmlPoint(out, p, heights, timed);
}

void appendKmlTail(std::string& out, bool timed) {
    out += timed ? "      </gx:Track>\n" : "        </coordinates>\n      </LineString>\n";
    out += "    </Placemark>\n  </Document>\n</kml>\n";
}

// One point without a time makes the whole track untimed, since the times and coordinates could
// not be paired. An empty track is untimed too.
bool kmlTimed(const std::vector<TrackPoint>& points) {
    bool timed = !points.empty();
    for (const TrackPoint& p : points) timed = timed && p.hasTime;
    return timed;
}

std::string toKml(const Track& track, const std::string& name, const std::string& date) {
    // Absolute heights need an elevation at each point; a single gap puts the whole track on the
    // ground.
    bool heights = !track.points.empty();
    for (const TrackPoint& p : track.points) heights = heights && p.hasElevation;
    const bool timed = kmlTimed(track.points);
    std::string out;
    GpxWriter times(date);
    appendKmlHead(out, name, heights, timed);
    appendKmlPoints(out, track.points, heights, timed, times);
    appendKmlTail(out, timed);
    return out;
}

std::string trackName(const std::string& user, const std::string& fallback) {
    return user.empty() ? fallback : user;
}

namespace {

// A record's value fields: names (from its zone's columns, or empty) and texts.
void recordFields(const std::vector<LogColumn>* columns, const std::vector<LogValue>& values,
                  std::vector<std::string>* names, std::vector<std::string>& texts) {
    // With columns given there must be one for each value, as both are indexed by k. Without them,
    // for a zone that is not listed, the names stay empty and no value is left out.
    for (std::size_t k = 0; k < values.size(); ++k) {
        const LogValue& v = values[k];
        const std::string name = columns != nullptr ? (*columns)[k].name : "";
        if (columns != nullptr && (*columns)[k].type == '-') continue;
        if (v.kind == LogValue::Kind::Position) {
            // Three texts and three names for one value, so that both lists keep the same length.
            for (int p = 0; p < 3; ++p) {
                texts.push_back(v.coordinates[p]);
                if (names) names->push_back(std::string("Pos") + static_cast<char>('X' + p));
            }
        } else {
            texts.push_back(v.kind == LogValue::Kind::Time ? clockText(v) : v.text);
            if (names) names->push_back(name);
        }
    }
}

}  // namespace

// The search does not stop at a match, so the last entry of a zone listed twice counts. The
// pointer leads into zones_ and is null for a zone that is not listed.
const std::vector<LogColumn>* TransitionCsvWriter::columnsOf(int zone) const {
    const std::vector<LogColumn>* columns = nullptr;
    for (const auto& z : zones_)
        if (z.zone == zone) columns = &z.columns;
    return columns;
}

// The first pass: it has to see all the records before appendHeader, because the width and the
// names of the header depend on them.
void TransitionCsvWriter::look(const TransitionLogContents::Record& r) {
    const std::vector<LogColumn>* columns = columnsOf(r.zone);
    std::vector<std::string> names, texts;
    recordFields(columns, r.values, &names, texts);
    if (columns == nullptr) same_ = false;
    // The first record's names are the measure for the others. Once same_ is false it stays so,
    // and the header falls back to numbered names.
    if (same_ && looked_ && names != shared_) same_ = false;
    if (!looked_) shared_ = std::move(names);
    looked_ = true;
    // While same_ holds, the records looked at have as many texts as shared_ has names, so the
    // header can index shared_ up to widest_.
    widest_ = std::max(widest_, texts.size());
}

void TransitionCsvWriter::appendHeader(std::string& out) const {
    static const char* const kHead[] = {"zone", "face", "X", "Y", "Z"};
    for (const char* name : kHead) {
        if (name != kHead[0]) out += ',';
        appendCsvField(out, name);
    }
    for (std::size_t k = 0; k < widest_; ++k) {
        out += ',';
        // Zones with different variables share these columns, so no single name would fit; they
        // are then headed "value 1", "value 2" and so on.
        appendCsvField(out, same_ ? shared_[k] : "value " + std::to_string(k + 1));
    }
    out += "\r\n";
}

// Relies on widest_ from look(): texts beyond it would not be written.
void TransitionCsvWriter::appendRow(std::string& out,
                                    const TransitionLogContents::Record& r) const {
    std::vector<std::string> texts;
    recordFields(columnsOf(r.zone), r.values, nullptr, texts);
    appendCsvField(out, std::to_string(r.zone));
    out += ',';
    appendCsvField(out, std::to_string(r.face));
    // The coordinates go out as the text read from the log, so no digits are lost to a conversion.
    for (const std::string& xyz : r.xyzText) {
        out += ',';
        appendCsvField(out, xyz);
    }
    for (std::size_t k = 0; k < widest_; ++k) {
        out += ',';
        // A shorter record still gets its commas, so all rows have the five fixed fields and
        // widest_ more, like the header.
        if (k < texts.size()) appendCsvField(out, texts[k]);
    }
    out += "\r\n";
}

// Goes through the records twice, first to settle the header and then to write the rows. A log
// without records gives the five fixed headings alone.
std::string transitionCsv(const TransitionLogContents& log) {
    TransitionCsvWriter writer(log.zones, log.typed);
    for (const auto& r : log.records) writer.look(r);
    std::string out;
    writer.appendHeader(out);
    for (const auto& r : log.records) writer.appendRow(out, r);
    return out;
}
