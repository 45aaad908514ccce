// What the exports make of a log (kes-log's and the Graph window's): a flight log's columns as
// named fields, CSV, the track of its positions, GPX and KML; a transition log's CSV. Each whole
// export is also made a line at a time, so that a long log is written without being held.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "recorder/log_reader.h"

// One column of the exports: a value of the log, or one coordinate of an Oriented Position.
struct LogField {
    std::string name;  // the CSV header's: the catalogue name, PosX, PosY, PosZ, or the number
    int column = 0;    // index into the log's columns and a row's values
    int part = -1;     // 0 to 2 for a coordinate, -1 for the whole value
};

std::vector<LogField> logFields(const std::vector<LogColumn>& columns, bool typed);
inline std::vector<LogField> logFields(const FlightLogContents& log) {
    return logFields(log.columns, log.typed);
}

// The field named `name` (as in the CSV header, any case) or numbered so (1 up); -1 when none.
int findField(const std::vector<LogField>& fields, const std::string& name);

// A field's value as text (System Time as hh:mm:ss.ss) and as a number (System Time in seconds
// since midnight); false for a text value or one that does not read as a number.
std::string fieldText(const LogValue& v, const LogField& f);
bool fieldNumber(const LogValue& v, const LogField& f, double& out);

// hh:mm:ss.ss of a System Time value, to the nearest hundredth of a second.
std::string clockText(const LogValue& time);

// RFC 4180: a header row, then one row per good line, CR LF line ends.
std::string toCsv(const FlightLogContents& log);
// The same CSV straight from a flight log's text and its column file's (null when there is
// none), without keeping the rows: `log` gets what readFlightLog gives but the rows.
std::string flightLogCsv(std::string_view logText, const std::string* columnText,
                         FlightLogContents& log);
// The header row, and the row of one good line's values.
void appendCsvHeader(std::string& out, const std::vector<LogField>& fields);
void appendCsvRow(std::string& out, const std::vector<LogValue>& values,
                  const std::vector<LogField>& fields);

struct TrackPoint {
    int line = 0;
    double latitude = 0, longitude = 0;  // degrees
    bool hasElevation = false;
    double elevation = 0;  // metres
    bool hasTime = false;
    double seconds = 0;  // System Time, seconds since midnight
};
struct Track {
    std::string source;  // which columns gave the positions
    std::vector<TrackPoint> points;
    std::vector<FlightLogContents::BadLine> skipped;  // positions outside the globe
};

// Which columns give the positions: PLANE_LATITUDE and PLANE_LONGITUDE (with PLANE_ALTITUDE or
// GPS_POSITION_ALT), or else Oriented Position and its reference (of a typed log only).
struct TrackSource {
    std::vector<LogColumn> columns;
    bool byDegrees = false;
    int latitude = -1, longitude = -1, altitude = -1, oriented = -1, time = -1;
    std::string names;  // Track::source
};
// False when the columns hold no position.
bool trackSourceOf(const std::vector<LogColumn>& columns, bool typed, TrackSource& source);
// The position of one good line's values; false, with why in `skipped`, when it lies outside
// the globe (the point is left out).
bool trackPointOf(const TrackSource& source, int line, const std::vector<LogValue>& values,
                  TrackPoint& point, FlightLogContents::BadLine& skipped);

// The positions of the log, from its track source; false when it holds none.
bool trackOf(const FlightLogContents& log, Track& track);

// GPX 1.1 (one track) and KML 2.2: a LineString, or a gx:Track with a time for every point when
// every point has one. `date` (YYYY-MM-DD) dates the System Time; a time earlier than the one
// before by more than 12 hours is taken as the next day. `name` names the track: the user's
// call-sign where it is known (trackName).
std::string toGpx(const Track& track, const std::string& name, const std::string& date);
std::string toKml(const Track& track, const std::string& name, const std::string& date);
// The name of a log's track: the call-sign of its column file, or else `fallback` (the log's
// file name).
std::string trackName(const std::string& user, const std::string& fallback);

// GPX a point at a time: the head, each point, the tail.
class GpxWriter {
  public:
    explicit GpxWriter(std::string date) : date_(std::move(date)) {}
    static void appendHead(std::string& out, const std::string& name);
    void appendPoint(std::string& out, const TrackPoint& point);
    // A point's time, as its <time> holds it; the points go in their order.
    std::string timeOf(const TrackPoint& point);
    static void appendTail(std::string& out);

  private:
    std::string date_;
    int day_ = 0;
    double before_ = -1;
};

// KML of a track's points: the head, the points, the tail. `heights`: every point has one and
// there is at least one point (the altitude mode is then absolute, and each point carries its
// height). `timed`: every point has a time, and there is at least one point; the points are then
// a gx:Track, first every point's <when> (from `times`), then every point's <gx:coord>.
void appendKmlHead(std::string& out, const std::string& name, bool heights, bool timed);
void appendKmlPoints(std::string& out, const std::vector<TrackPoint>& points, bool heights,
                     bool timed, GpxWriter& times);
// The same a point at a time: a gx:Track's <when> of a point (every point's, in order, before the
// first <gx:coord>), and a point's coordinates.
void appendKmlWhen(std::string& out, const TrackPoint& point, GpxWriter& times);
void appendKmlPoint(std::string& out, const TrackPoint& point, bool heights, bool timed);
void appendKmlTail(std::string& out, bool timed);
// Whether the points make a gx:Track.
bool kmlTimed(const std::vector<TrackPoint>& points);

// A transition log as CSV: zone, face, X, Y, Z, then each record's values (Oriented Position as
// three). The value columns are named by the column file when every record's zone lists the
// same names, and "value 1", "value 2" ... otherwise.
std::string transitionCsv(const TransitionLogContents& log);

// The same CSV a record at a time: every record looked at first (its names and width settle the
// header), then the header, then each record's row.
class TransitionCsvWriter {
  public:
    TransitionCsvWriter(const std::vector<ColumnFile::Zone>& zones, bool typed)
        : zones_(zones), same_(typed) {}
    void look(const TransitionLogContents::Record& record);
    void appendHeader(std::string& out) const;
    void appendRow(std::string& out, const TransitionLogContents::Record& record) const;

  private:
    const std::vector<LogColumn>* columnsOf(int zone) const;
    const std::vector<ColumnFile::Zone>& zones_;
    bool same_;
    bool looked_ = false;
    std::vector<std::string> shared_;
    std::size_t widest_ = 0;
};
