// Grading a lesson from a stream of samples: each step in turn waits for its manoeuvre to start,
// grades each parameter against its tolerance while the manoeuvre lasts and ends with pass or fail.
// An excursion fails once it has lasted the lesson's grace (the persistence rule of the alerts).
#pragma once

#include <cstdint>
#include <vector>

#include "base/persistence.h"
#include "lessons/lesson.h"

// One sample of the aircraft, in the units of the lesson file. The clock is any millisecond
// clock that wraps at 32 bits (the server's own, or the flight log's System Time).
struct LessonSample {
    std::uint32_t timeMs = 0;
    double altitudeFt = 0;
    double headingDeg = 0;
    double speedKt = 0;  // indicated
    double bankDeg = 0;  // right positive
    double verticalSpeedFtMin = 0;
    double heightFt = 0;  // above the ground
    double g = 1;
    bool onGround = false;
    bool stallWarning = false;
};

// A pause in the samples longer than this is time off-line (a dropped pilot, a client that stopped
// answering): the lesson's clock stops over it and the step goes on after it.
constexpr std::uint32_t kOfflineGapMs = 2000;

enum class StepOutcome : std::uint8_t { ungraded, pass, fail };

// One parameter of a step: its tolerance and what the samples gave.
struct ParameterGrade {
    LessonParameter parameter = LessonParameter::altitude;
    Tolerance tolerance;
    double reference = 0;  // the target, or what the aircraft had where the manoeuvre started
    bool seen = false;     // graded on at least one sample
    bool failed = false;
    std::uint32_t outsideMs = 0;
    std::uint32_t longestMs = 0;    // the longest excursion
    double largest = 0;             // the largest deviation (signed), or the value of a one-off
    std::uint32_t largestAtMs = 0;  // since the step's start
    // The excursion in progress.
    bool beyond = false;
    std::uint32_t excursionStartMs = 0;
    std::uint32_t lastMs = 0;
    double deviation = 0;  // at the last sample
    PersistenceState persistence;
};

struct StepGrade {
    StepOutcome outcome = StepOutcome::ungraded;
    bool started = false;  // its manoeuvre started
    bool ended = false;
    std::uint32_t startMs = 0;  // lesson time of the manoeuvre's start
    std::uint32_t endMs = 0;
    std::uint32_t offlineMs = 0;
    ParameterGrade parameters[6];
    int count = 0;
};

class LessonGrader {
  public:
    // Starts the lesson at its step 1; the lesson must outlive the grader's use of it. Allocates
    // the steps' grades, once.
    void start(const Lesson& lesson);

    // One sample; returns the index of the step that ended with it, or -1. Allocates nothing.
    int take(const LessonSample& sample);
    // A crossing of a transition zone, at the time of the last sample; returns as take.
    int crossing(int zone);
    // Ends the lesson: the step under way and those after it stay ungraded. Returns the index of
    // the step under way, or -1.
    int stop();

    bool running() const { return lesson_ != nullptr && current_ < stepCount(); }
    bool finished() const { return lesson_ != nullptr && !running(); }
    int current() const { return current_; }  // the step under way (stepCount() when over)
    int stepCount() const { return static_cast<int>(grades_.size()); }
    const StepGrade& grade(int step) const { return grades_[static_cast<std::size_t>(step)]; }
    const Lesson* lesson() const { return lesson_; }

    // The parameter of the step under way that is outside its tolerance now, or null.
    const ParameterGrade* outsideNow() const;
    // The lesson's time of the last sample (milliseconds since the first).
    std::uint32_t nowMs() const { return nowMs_; }

  private:
    enum class Phase : std::uint8_t { waiting, graded, levelling };

    void beginStep(std::uint32_t atMs);
    bool startsNow(const LessonSample& s);
    void startManoeuvre(const LessonSample& s, const LessonSample& entry);
    bool gradeSample(const LessonSample& s);  // true when the step ends with it
    ParameterGrade* find(LessonParameter p);
    void observe(ParameterGrade& p, double deviation, bool beyond, std::uint32_t atMs,
                 std::uint32_t onsetMs);
    void observe(LessonParameter p, double deviation);
    void close(ParameterGrade& p, std::uint32_t atMs);
    void noteLasted(ParameterGrade& p, std::uint32_t lastedMs);
    void once(LessonParameter p, double value);
    int endStep(bool graded);

    const Lesson* lesson_ = nullptr;
    std::vector<StepGrade> grades_;
    int current_ = 0;
    Phase phase_ = Phase::waiting;
    bool haveSample_ = false;
    std::uint32_t lastRawMs_ = 0;
    std::uint32_t nowMs_ = 0;
    LessonSample last_;  // in lesson time
    // The last sample with the wings level while the step waits: a steep turn's entry.
    LessonSample level_;
    bool haveLevel_ = false;
    // The manoeuvre under way.
    double entryHeadingDeg_ = 0;
    double direction_ = 1;  // a turn's: +1 right, -1 left
    double turnedDeg_ = 0;
    double headingBefore_ = 0;
    bool established_ = false;
    std::uint32_t markMs_ = 0;  // a climb's level reached, a landing's touchdown
    std::uint32_t groundSinceMs_ = 0;
    bool touchedDown_ = false;
    double touchdownG_ = 0;
    std::uint32_t warningSinceMs_ = 0;
    int nextZone_ = 0;
};
