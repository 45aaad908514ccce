// Reading a lesson's samples and crossings out of the logs, and grading them.
#include "log_grade.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFeetPerMetre = 1 / 0.3048;
constexpr double kDayMs = 86400000.0;

// The catalogue names of the columns a lesson reads, by what they give.
struct NeededColumn {
    std::uint32_t needs;  // the SampleNeed bits it serves
    const char* name;
};
const NeededColumn kColumns[] = {
    {kNeedAltitude | kNeedHeight, "PLANE_ALTITUDE"},
    {kNeedHeading, "PLANE_HEADING_DEGREES_MAGNETIC"},
    {kNeedSpeed, "AIRSPEED"},
    {kNeedBank, "PLANE_BANK_DEGREES"},
    {kNeedVerticalSpeed, "VERTICAL_SPEED"},
    {kNeedHeight, "GROUND_ALTITUDE"},
    {kNeedOnGround, "AIRCRAFT_ON_GROUND"},
    {kNeedStall, "STALL_WARNING"},
    {kNeedG, "G_FORCE"},
};
enum { kAltitude, kHeading, kSpeed, kBank, kVertical, kGround, kOnGround, kStall, kG, kCount };

int findColumn(const std::vector<LogColumn>& columns, const char* name, char type = 0) {
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (columns[k].name == name && (type == 0 || columns[k].type == type))
            return static_cast<int>(k);
    return -1;
}

bool simple(const LogColumn& c) {
    return c.reading == LogColumn::Reading::Simple;
}

// Milliseconds of a System Time value, carried on past midnight.
class DayClock {
  public:
    std::uint32_t ms(const LogValue& v) {
        double at = std::round(v.number * 1000) + days_ * kDayMs;
        if (have_ && at < last_ - kDayMs / 2) {
            ++days_;
            at += kDayMs;
        }
        have_ = true;
        last_ = at;
        return static_cast<std::uint32_t>(std::fmod(at, 4294967296.0));
    }

  private:
    bool have_ = false;
    double last_ = 0;
    int days_ = 0;
};

}  // namespace

std::uint32_t lessonNeeds(const Lesson& lesson) {
    std::uint32_t needs = 0;
    for (const LessonStep& step : lesson.steps) needs |= sampleNeeds(step);
    return needs;
}

bool lessonSamplesOfLog(const FlightLogContents& log, std::uint32_t needs,
                        std::vector<RecordedEvent>& events, std::string& error) {
    if (!log.typed) {
        error = "the log has no column file to name its columns" +
                (log.columnProblem.empty() ? std::string() : " (" + log.columnProblem + ")");
        return false;
    }
    const int time = findColumn(log.columns, "System Time", 'S');
    if (time < 0) {
        error = "the log has no System Time column";
        return false;
    }
    int at[kCount];
    for (int k = 0; k < kCount; ++k) {
        at[k] = findColumn(log.columns, kColumns[k].name);
        if (at[k] < 0 && (kColumns[k].needs & needs) != 0) {
            error = std::string("the log has no ") + kColumns[k].name + " column";
            return false;
        }
    }
    auto number = [&](const FlightLogContents::Row& row, int k) {
        return at[k] < 0 ? 0.0 : row.values[static_cast<std::size_t>(at[k])].number;
    };
    DayClock clock;
    for (const FlightLogContents::Row& row : log.rows) {
        RecordedEvent e;
        LessonSample& s = e.sample;
        s.timeMs = clock.ms(row.values[static_cast<std::size_t>(time)]);
        // The raw readings as the client sends them, or their simple reading: the altitude in
        // metres or feet, the vertical speed in 256ths of a metre a second or metres, the load
        // in 624ths of a g or g; the ground's elevation in metres either way.
        const bool feet = at[kAltitude] >= 0 && simple(log.columns[at[kAltitude]]);
        const double altitude = number(row, kAltitude) * (feet ? 1 : kFeetPerMetre);
        s.altitudeFt = altitude;
        s.heightFt = altitude - number(row, kGround) * kFeetPerMetre;
        s.headingDeg = number(row, kHeading);
        s.speedKt = number(row, kSpeed);
        s.bankDeg = number(row, kBank);
        const bool metres = at[kVertical] >= 0 && simple(log.columns[at[kVertical]]);
        s.verticalSpeedFtMin = number(row, kVertical) / (metres ? 1 : 256) * kFeetPerMetre * 60;
        s.onGround = number(row, kOnGround) != 0;
        s.stallWarning = number(row, kStall) != 0;
        const bool gs = at[kG] >= 0 && simple(log.columns[at[kG]]);
        s.g = at[kG] < 0 ? 1 : number(row, kG) / (gs ? 1 : 624);
        events.push_back(e);
    }
    return true;
}

bool addCrossingsOfLog(const TransitionLogContents& log, std::vector<RecordedEvent>& events,
                       std::string& error) {
    std::vector<RecordedEvent> crossings;
    DayClock clock;
    for (const auto& r : log.records) {
        int time = -1;
        for (std::size_t k = 0; k < r.values.size(); ++k)
            if (r.values[k].kind == LogValue::Kind::Time) time = static_cast<int>(k);
        if (time < 0) {
            error = "line " + std::to_string(r.line) + " of the transition log: zone " +
                    std::to_string(r.zone) + " reports no System Time";
            return false;
        }
        RecordedEvent e;
        e.zone = r.zone;
        e.sample.timeMs = clock.ms(r.values[static_cast<std::size_t>(time)]);
        crossings.push_back(e);
    }
    // A crossing goes after the samples of its time and before the later ones: the clocks are
    // one day's, so they compare as they are once both are carried past midnight alike.
    std::vector<RecordedEvent> merged;
    merged.reserve(events.size() + crossings.size());
    std::size_t c = 0;
    for (const RecordedEvent& e : events) {
        while (c < crossings.size() && crossings[c].sample.timeMs < e.sample.timeMs)
            merged.push_back(crossings[c++]);
        merged.push_back(e);
    }
    while (c < crossings.size()) merged.push_back(crossings[c++]);
    events.swap(merged);
    return true;
}

void gradeRecordedFlight(const Lesson& lesson, const std::vector<RecordedEvent>& events,
                         const SheetHeader& header, LogStream& text, LogStream& csv,
                         LessonGrader& grader) {
    writeSheetHeader(text, csv, lesson, header);
    grader.start(lesson);
    for (const RecordedEvent& e : events) {
        const int ended = e.zone >= 0 ? grader.crossing(e.zone) : grader.take(e.sample);
        if (ended >= 0) writeSheetStep(text, csv, grader, ended);
    }
    writeSheetEnd(text, csv, grader, grader.stop());
}
