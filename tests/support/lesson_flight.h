// A recorded flight for lessons: samples four times a second from a few plain moves (hold, roll,
// turn, climb, drop), with the zones' crossings among them, and the lesson graded on it with its
// sheets written as the server writes them.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "lessons/lesson_file.h"
#include "lessons/score_sheet.h"
#include "temp_dir.h"

struct FlightEvent {
    LessonSample sample;
    int zone = -1;  // a crossing of this zone rather than a sample
};

class LessonFlight {
  public:
    static constexpr std::uint32_t kPeriodMs = 250;

    LessonFlight() {
        now.altitudeFt = 3000;
        now.headingDeg = 90;
        now.speedKt = 100;
        now.heightFt = 2232;
        clockMs = 100000;
    }

    // Flies on for `seconds` as the aircraft is, turning with its bank (10 degrees a second at a
    // bank of 45).
    LessonFlight& fly(double seconds) {
        for (int n = static_cast<int>(std::lround(seconds * 1000 / kPeriodMs)); n > 0; --n) step();
        return *this;
    }
    // Rolls to the bank at 15 degrees a second.
    LessonFlight& roll(double toBankDeg) {
        while (now.bankDeg != toBankDeg) {
            const double d = toBankDeg - now.bankDeg;
            now.bankDeg += std::fabs(d) <= 3.75 ? d : d > 0 ? 3.75 : -3.75;
            step();
        }
        return *this;
    }
    // Flies on until the heading has turned this far (the bank's way).
    LessonFlight& turn(double degrees) {
        double turned = 0;
        while (turned < degrees) {
            const double before = now.headingDeg;
            step();
            turned += std::fabs(std::remainder(now.headingDeg - before, 360.0));
        }
        return *this;
    }
    // Changes the altitude (and the height with it) at a rate, over `seconds`.
    LessonFlight& climb(double ftPerMin, double seconds) {
        now.verticalSpeedFtMin = ftPerMin;
        for (int n = static_cast<int>(std::lround(seconds * 1000 / kPeriodMs)); n > 0; --n) {
            now.altitudeFt += ftPerMin / 60 * kPeriodMs / 1000;
            now.heightFt += ftPerMin / 60 * kPeriodMs / 1000;
            step();
        }
        now.verticalSpeedFtMin = 0;
        return *this;
    }
    // No sample for `seconds` (a dropped pilot).
    LessonFlight& drop(double seconds) {
        clockMs += static_cast<std::uint32_t>(seconds * 1000);
        return *this;
    }
    LessonFlight& cross(int zone) {
        FlightEvent e;
        e.zone = zone;
        events.push_back(e);
        return *this;
    }
    template <class Change>
    LessonFlight& with(Change change) {
        change(now);
        return *this;
    }

    LessonSample now;
    std::uint32_t clockMs;
    std::vector<FlightEvent> events;

  private:
    void step() {
        now.timeMs = clockMs;
        FlightEvent e;
        e.sample = now;
        events.push_back(e);
        clockMs += kPeriodMs;
        now.headingDeg =
            std::fmod(now.headingDeg + now.bankDeg / 45 * 10 * kPeriodMs / 1000 + 360, 360.0);
    }
};

struct GradedSheets {
    std::string text, csv;
};

// Grades the flight with the lesson, writing the sheets as the server does: the header at the
// start, each step's lines as it ends, the result at the end; the lesson is stopped after the
// flight's last event when it has not ended.
inline GradedSheets gradeFlight(const Lesson& lesson, const std::vector<FlightEvent>& events) {
    TempDir dir;
    LogStream text, csv;
    text.open(dir.file("sheet.txt").c_str());
    csv.open(dir.file("sheet.csv").c_str());
    SheetHeader header;
    header.lessonFile = "test.txt";
    header.callsign = "KES1";
    header.stamp = {2027, 1, 5, 6, 10};
    writeSheetHeader(text, csv, lesson, header);
    LessonGrader grader;
    grader.start(lesson);
    for (const FlightEvent& e : events) {
        const int ended = e.zone >= 0 ? grader.crossing(e.zone) : grader.take(e.sample);
        if (ended >= 0) writeSheetStep(text, csv, grader, ended);
    }
    writeSheetEnd(text, csv, grader, grader.stop());
    text.close();
    csv.close();
    return {dir.read("sheet.txt"), dir.read("sheet.csv")};
}

inline Lesson lessonOf(const char* text) {
    Lesson lesson;
    LessonFileError error;
    readLessonFile(text, lesson, error);
    return lesson;
}
