// The grader of each manoeuvre: when it starts, what it grades while it lasts, when it ends.
#include "lessons/lesson_grader.h"

#include <cmath>

namespace {

// Turns a stream of aircraft samples into a grade for each lesson step. A sample enters through
// take, which converts its time to a lesson clock without off-line gaps, lets a waiting manoeuvre
// start, then hands the sample to the grading for that manoeuvre. Deviations build up excursions
// that can fail a parameter, while one-off values such as a touchdown are judged at once. Zone
// steps advance through crossing instead. Both paths end a step through endStep, which settles
// open excursions before giving the outcome and begins the next step. start has to come first,
// since the step functions index the grades by current_.
constexpr double kTurnStartBankDeg = 30;  // a steep turn starts when its bank passes this
constexpr double kWingsLevelDeg = 5;      // and has rolled out when it is back under this
constexpr double kTurnGiveUpDeg = 450;    // turned this far without rolling out, it ends
constexpr double kSlowFlightWindowKt = 10;
constexpr double kApproachStartFt = 1000;
// The approach ends below the height at which a landing starts, so a landing step that follows an
// approach can start on the next sample below 50 ft.
constexpr double kApproachEndFt = 50;
constexpr double kLandingStartFt = 50;
constexpr std::uint32_t kLevelOffMs = 10000;
constexpr std::uint32_t kRollOutOnGroundMs = 3000;

// Brings an angle into the range above -180 up to and including 180, so that a heading difference
// goes the short way round: 5 - 355 = -350 becomes +10.
double wrap180(double deg) {
    deg = std::fmod(deg, 360.0);
    if (deg > 180) deg -= 360;
    if (deg <= -180) deg += 360;
    return deg;
}

// Both tolerances are positive sizes and a deviation equal to one is still inside. With above 100
// and below 50, +60 is inside and -60 is outside.
bool outside(const Tolerance& t, double deviation) {
    return deviation > t.above || -deviation > t.below;
}

// How far the deviation goes beyond its side's tolerance (below 0 while inside it): the largest
// deviation is the one that went furthest, on a side that is graded.
double reach(const Tolerance& t, double deviation) {
    // A side without a limit gives the lowest reach, so it can't displace a deviation on a graded
    // side. With above 100 and below 50, +120 reaches 20 but -80 reaches 30, so -80 counts as the
    // larger.
    if (deviation > 0) return t.above >= kNoLimit ? -kNoLimit : deviation - t.above;
    return t.below >= kNoLimit ? -kNoLimit : -deviation - t.below;
}

}  // namespace

void LessonGrader::start(const Lesson& lesson) {
    // Only the pointer is kept, and later samples read the steps, tolerances and grace through it.
    lesson_ = &lesson;
    grades_.assign(lesson.steps.size(), StepGrade());
    for (std::size_t k = 0; k < lesson.steps.size(); ++k) {
        const LessonStep& step = lesson.steps[k];
        StepGrade& g = grades_[k];
        g.count = step.gradedCount;
        for (int p = 0; p < step.gradedCount; ++p) {
            g.parameters[p].parameter = step.graded[p];
            // The step's tolerances are indexed by the parameter's enum value, while the grades
            // follow the order of the graded list.
            g.parameters[p].tolerance = step.tolerance[static_cast<int>(step.graded[p])];
        }
    }
    current_ = 0;
    haveSample_ = false;
    nowMs_ = 0;
    // A lesson without steps begins nothing: running() is false and finished() is true at once.
    if (!grades_.empty()) beginStep(0);
}

void LessonGrader::beginStep(std::uint32_t atMs) {
    StepGrade& g = grades_[static_cast<std::size_t>(current_)];
    // Provisional for a manoeuvre that has to wait: startManoeuvre replaces it with the time the
    // manoeuvre really starts.
    g.startMs = atMs;
    phase_ = Phase::waiting;
    haveLevel_ = false;
    const Manoeuvre m = lesson_->steps[static_cast<std::size_t>(current_)].manoeuvre;
    if (m == Manoeuvre::hold || m == Manoeuvre::climb || m == Manoeuvre::descend ||
        m == Manoeuvre::zones) {
        // These start with the step; their references are known before any sample.
        LessonSample none;
        // Only the time is filled in, because the four manoeuvres started here take their
        // references from the step and read nothing else from the sample.
        none.timeMs = atMs;
        startManoeuvre(none, none);
    }
}

// Searches the step under way only. Null means the step doesn't grade that parameter, which the
// reference setter, observe and once take as nothing to do.
ParameterGrade* LessonGrader::find(LessonParameter p) {
    StepGrade& g = grades_[static_cast<std::size_t>(current_)];
    for (int k = 0; k < g.count; ++k)
        if (g.parameters[k].parameter == p) return &g.parameters[k];
    return nullptr;
}

// s is the sample that met the start condition and entry the state before it. A steep turn refers
// to entry, because heading, altitude and speed may have changed while the bank built up; slow
// flight refers to s.
void LessonGrader::startManoeuvre(const LessonSample& s, const LessonSample& entry) {
    const LessonStep& step = lesson_->steps[static_cast<std::size_t>(current_)];
    StepGrade& g = grades_[static_cast<std::size_t>(current_)];
    g.started = true;
    g.startMs = s.timeMs;
    phase_ = Phase::graded;
    auto reference = [&](LessonParameter p, double value) {
        if (ParameterGrade* q = find(p)) q->reference = value;
    };
    switch (step.manoeuvre) {
        case Manoeuvre::hold:
            reference(LessonParameter::altitude, step.altitudeFt);
            reference(LessonParameter::heading, step.headingDeg);
            reference(LessonParameter::speed, step.speedKt);
            break;
        case Manoeuvre::steepTurn:
            // With no side given, the bank decides. startsNow has already required more than 30
            // degrees, so its sign is clear.
            direction_ = step.side == TurnSide::left    ? -1
                         : step.side == TurnSide::right ? 1
                         : s.bankDeg < 0                ? -1
                                                        : 1;
            entryHeadingDeg_ = entry.headingDeg;
            // Set to the entry heading, not that of s, so the first graded sample also counts the
            // degrees turned while rolling in.
            headingBefore_ = entry.headingDeg;
            turnedDeg_ = 0;
            established_ = false;
            reference(LessonParameter::bank, step.bankDeg);
            reference(LessonParameter::altitude,
                      step.hasAltitude ? step.altitudeFt : entry.altitudeFt);
            reference(LessonParameter::speed, step.hasSpeed ? step.speedKt : entry.speedKt);
            break;
        case Manoeuvre::slowFlight:
            reference(LessonParameter::altitude, step.hasAltitude ? step.altitudeFt : s.altitudeFt);
            reference(LessonParameter::speed, step.speedKt);
            reference(LessonParameter::heading, step.hasHeading ? step.headingDeg : s.headingDeg);
            warningSinceMs_ = 0;
            break;
        case Manoeuvre::climb:
        case Manoeuvre::descend:
            reference(LessonParameter::speed, step.speedKt);
            reference(LessonParameter::levelOff, step.altitudeFt);
            break;
        case Manoeuvre::approach:
            reference(LessonParameter::speed, step.speedKt);
            break;
        case Manoeuvre::zones:
            nextZone_ = 0;
            break;
        case Manoeuvre::landing:
            touchedDown_ = false;
            break;
    }
}

bool LessonGrader::startsNow(const LessonSample& s) {
    const LessonStep& step = lesson_->steps[static_cast<std::size_t>(current_)];
    switch (step.manoeuvre) {
        case Manoeuvre::steepTurn: {
            // Bank measured toward the required side: for a left turn -35 becomes 35 and starts
            // it, while +35 becomes -35 and doesn't. With no side given, either direction will do.
            const double toward = step.side == TurnSide::left    ? -s.bankDeg
                                  : step.side == TurnSide::right ? s.bankDeg
                                                                 : std::fabs(s.bankDeg);
            return toward > kTurnStartBankDeg;
        }
        case Manoeuvre::slowFlight:
            return std::fabs(s.speedKt - step.speedKt) <= kSlowFlightWindowKt;
        case Manoeuvre::approach:
            // An aircraft standing on the ground is also below 1000 ft, so it has to be airborne
            // for the approach to start.
            return s.heightFt < kApproachStartFt && !s.onGround;
        case Manoeuvre::landing:
            return s.heightFt < kLandingStartFt;
        default:
            // The other manoeuvres were started by beginStep and don't wait for a sample.
            return false;
    }
}

// Keeps the longest excursion. For a stall warning it also sets the largest value, in seconds, and
// where it began: a step started at 10000 ms with a warning from 12000 lasting 2500 gives 2.5 at
// 2000.
void LessonGrader::noteLasted(ParameterGrade& p, std::uint32_t lastedMs) {
    if (lastedMs <= p.longestMs) return;
    p.longestMs = lastedMs;
    if (p.parameter == LessonParameter::stall) {
        p.largest = lastedMs / 1000.0;
        p.largestAtMs = p.excursionStartMs - grades_[static_cast<std::size_t>(current_)].startMs;
    }
}

void LessonGrader::observe(ParameterGrade& p, double deviation, bool beyond, std::uint32_t atMs,
                           std::uint32_t onsetMs) {
    const PersistenceRule rule{onsetMs, 0};
    // The time between two samples belongs to the state of the earlier one. Outside at 1000 and
    // back inside at 2500 adds 1500 ms, though the later sample is inside.
    if (p.seen && p.beyond) {
        // The excursion lasted until this sample.
        p.outsideMs += atMs - p.lastMs;
        // The excursion is first carried up to this sample as still outside, and only then is the
        // new state given below. Without this step, one that outlasted its limit between two
        // samples would be ended by the second before it could fail.
        if (persist(p.persistence, rule, true, false, atMs) == PersistenceChange::started)
            p.failed = true;
        noteLasted(p, atMs - p.excursionStartMs);
    }
    // Only a change from inside to outside starts a new excursion; further outside samples keep
    // the first one's start.
    if (beyond && !(p.seen && p.beyond)) p.excursionStartMs = atMs;
    if (persist(p.persistence, rule, beyond, !beyond, atMs) == PersistenceChange::started)
        p.failed = true;
    const StepGrade& g = grades_[static_cast<std::size_t>(current_)];
    if (p.parameter == LessonParameter::stall) {
        // A stall warning's largest is its longest, given where it began.
        if (!p.seen) p.largest = 0;
    } else if (!p.seen || reach(p.tolerance, deviation) > reach(p.tolerance, p.largest)) {
        // Chosen by reach, not by size, so the value kept is the one furthest past its own side's
        // tolerance. The first sample is taken even when inside.
        p.largest = deviation;
        p.largestAtMs = atMs - g.startMs;
    }
    p.seen = true;
    p.beyond = beyond;
    p.lastMs = atMs;
    p.deviation = deviation;
}

void LessonGrader::observe(LessonParameter which, double deviation) {
    ParameterGrade* p = find(which);
    if (p == nullptr) return;
    // Parameters graded through here share the lesson's grace. The stall warning calls the other
    // overload, with a limit of its own.
    observe(*p, deviation, outside(p->tolerance, deviation), nowMs_, lesson_->graceMs);
}

// Settles an excursion still open when grading stops, counting the time since its last sample.
// Clearing beyond makes a second call do nothing, so the steep turn may close its bank repeatedly
// and endStep may close everything again.
void LessonGrader::close(ParameterGrade& p, std::uint32_t atMs) {
    if (!p.seen || !p.beyond) return;
    p.outsideMs += atMs - p.lastMs;
    // Has to match the limit used while observing: for a stall warning the upper tolerance is in
    // seconds, so 2 gives 2000 ms; the rest use the grace.
    const PersistenceRule rule{p.parameter == LessonParameter::stall
                                   ? static_cast<std::uint32_t>(p.tolerance.above * 1000)
                                   : lesson_->graceMs,
                               0};
    if (persist(p.persistence, rule, true, false, atMs) == PersistenceChange::started)
        p.failed = true;
    noteLasted(p, atMs - p.excursionStartMs);
    p.beyond = false;
    p.lastMs = atMs;
}

// Judges a single value with no grace. A later call replaces both value and verdict, which the
// zone count and the touchdown load rely on. beyond stays false, so close leaves the result alone.
void LessonGrader::once(LessonParameter which, double value) {
    ParameterGrade* p = find(which);
    if (p == nullptr) return;
    p->seen = true;
    p->largest = value - p->reference;
    p->deviation = p->largest;
    p->largestAtMs = nowMs_ - grades_[static_cast<std::size_t>(current_)].startMs;
    p->failed = outside(p->tolerance, p->largest);
}

bool LessonGrader::gradeSample(const LessonSample& s) {
    const LessonStep& step = lesson_->steps[static_cast<std::size_t>(current_)];
    const StepGrade& g = grades_[static_cast<std::size_t>(current_)];
    const std::uint32_t sinceStart = nowMs_ - g.startMs;
    using P = LessonParameter;
    auto reference = [&](P p) {
        const ParameterGrade* q = find(p);
        return q != nullptr ? q->reference : 0.0;
    };
    switch (step.manoeuvre) {
        case Manoeuvre::hold:
            // Checked before observing, so the sample that reaches the time isn't graded itself.
            // An excursion open until then is still counted by endStep's close.
            if (sinceStart >= static_cast<std::uint32_t>(step.timeS * 1000)) return true;
            observe(P::altitude, s.altitudeFt - reference(P::altitude));
            observe(P::heading, wrap180(s.headingDeg - reference(P::heading)));
            observe(P::speed, s.speedKt - reference(P::speed));
            return false;
        case Manoeuvre::steepTurn: {
            // Adds up the small heading changes, so the total can pass 360. In a left turn from
            // 010 to 350 the wrapped change is -20, times -1 gives +20. Samples have to be less
            // than 180 degrees of turn apart.
            turnedDeg_ += direction_ * wrap180(s.headingDeg - headingBefore_);
            headingBefore_ = s.headingDeg;
            const double bank = direction_ * s.bankDeg;
            ParameterGrade* bankGrade = find(P::bank);
            // Rolling in isn't held against the bank: for 45 degrees with 5 allowed below, grading
            // starts once the bank has reached 40.
            if (!established_ && bank >= step.bankDeg - bankGrade->tolerance.below)
                established_ = true;
            // The bank is graded from the turn's establishing to the roll-out's lead, half the
            // bank ahead of the entry heading.
            if (established_ && turnedDeg_ < 360 - step.bankDeg / 2)
                observe(P::bank, bank - step.bankDeg);
            else if (established_)
                close(*bankGrade, nowMs_);
            observe(P::altitude, s.altitudeFt - reference(P::altitude));
            observe(P::speed, s.speedKt - reference(P::speed));
            // Level wings count only near the end of the circle. With a 45 degree bank that is
            // from 315 degrees turned, so levelling off earlier doesn't end the step.
            const bool rolledOut =
                turnedDeg_ >= 360 - step.bankDeg && std::fabs(s.bankDeg) < kWingsLevelDeg;
            // A left turn entered at 090 and rolled out at 080 gives +10, ten degrees past. A turn
            // given up at 452 degrees gives 92.
            if (rolledOut || turnedDeg_ >= kTurnGiveUpDeg) {
                // Past the entry heading positive, short of it negative.
                once(P::rollOut, rolledOut ? direction_ * wrap180(s.headingDeg - entryHeadingDeg_)
                                           : turnedDeg_ - 360);
                return true;
            }
            return false;
        }
        case Manoeuvre::slowFlight: {
            if (sinceStart >= static_cast<std::uint32_t>(step.timeS * 1000)) return true;
            observe(P::altitude, s.altitudeFt - reference(P::altitude));
            observe(P::speed, s.speedKt - reference(P::speed));
            observe(P::heading, wrap180(s.headingDeg - reference(P::heading)));
            ParameterGrade* stall = find(P::stall);
            // beyond still holds the previous sample's state here, so this catches the first
            // sample of a warning. It has to come before observe, which updates beyond.
            if (s.stallWarning && !stall->beyond) warningSinceMs_ = nowMs_;
            const double lastedS = s.stallWarning ? (nowMs_ - warningSinceMs_) / 1000.0 : 0;
            // The warning itself counts as outside from its first sample; the tolerance only sets
            // how long it may last before it fails.
            observe(*stall, lastedS, s.stallWarning, nowMs_,
                    static_cast<std::uint32_t>(stall->tolerance.above * 1000));
            return false;
        }
        case Manoeuvre::climb:
        case Manoeuvre::descend: {
            // Speed is graded until the altitude is first reached. From then on the phase stays
            // levelling, even if the aircraft drifts back across the altitude.
            if (phase_ == Phase::graded) {
                const bool reached = step.manoeuvre == Manoeuvre::climb
                                         ? s.altitudeFt >= step.altitudeFt
                                         : s.altitudeFt <= step.altitudeFt;
                if (!reached) {
                    observe(P::speed, s.speedKt - step.speedKt);
                    return false;
                }
                // Ends a speed excursion here, or it would go on counting through the level-off,
                // where speed is no longer observed.
                close(*find(P::speed), nowMs_);
                phase_ = Phase::levelling;
                markMs_ = nowMs_;
            }
            // The sample that reached the altitude falls through to here with zero elapsed and is
            // the first one graded for the level-off. In a climb to 3000 ft, 3040 gives +40.
            if (nowMs_ - markMs_ >= kLevelOffMs) return true;
            observe(P::levelOff, s.altitudeFt - step.altitudeFt);
            return false;
        }
        case Manoeuvre::approach:
            // Sink is positive downward: a vertical speed of -700 gives 700. Nothing sets a
            // reference for it, so the tolerance is the limit itself.
            observe(P::sink, -s.verticalSpeedFtMin);
            observe(P::bank, std::fabs(s.bankDeg));
            observe(P::speed, s.speedKt - step.speedKt);
            // Tested after observing, so the last sample of the approach is graded too.
            return s.heightFt < kApproachEndFt || s.onGround;
        case Manoeuvre::landing:
            if (!touchedDown_) {
                if (!s.onGround) return false;
                // The touchdown: the sink it came down with, the bank and speed it had.
                touchedDown_ = true;
                markMs_ = nowMs_;
                groundSinceMs_ = nowMs_;
                // The first sample on the ground may already show the descent stopped, so the
                // sample before it is considered too: -300 then -40 gives 300. This needs last_ to
                // be updated only after grading.
                once(P::sink, std::fmax(-last_.verticalSpeedFtMin, -s.verticalSpeedFtMin));
                once(P::bank, std::fabs(s.bankDeg));
                // A landing sets no references, so the tolerances apply to the speed, bank, sink
                // and load themselves.
                once(P::speed, s.speedKt);
                touchdownG_ = s.g;
                once(P::g, touchdownG_);
                return false;
            }
            if (!s.onGround) {
                groundSinceMs_ = nowMs_;  // a bounce: the three seconds start again
                return false;
            }
            if (s.g > touchdownG_) {
                // The largest load of the ground roll's first seconds, at the touchdown's time.
                touchdownG_ = s.g;
                ParameterGrade* g = find(P::g);
                // once stamps the current time, so the touchdown's time is saved here and put back
                // afterwards.
                const std::uint32_t at = g->largestAtMs;
                once(P::g, touchdownG_);
                g->largestAtMs = at;
            }
            return nowMs_ - groundSinceMs_ >= kRollOutOnGroundMs;
        case Manoeuvre::zones:
            // Samples only move the clock in this step; crossing grades it and ends it.
            return false;
    }
    return false;
}

int LessonGrader::endStep(bool graded) {
    const int ended = current_;
    StepGrade& g = grades_[static_cast<std::size_t>(ended)];
    bool failed = false;
    for (int k = 0; k < g.count; ++k) {
        // Closing comes before reading failed, because an excursion may pass its limit only with
        // the time added here.
        close(g.parameters[k], nowMs_);
        failed = failed || g.parameters[k].failed;
    }
    g.ended = true;
    g.endMs = nowMs_;
    g.outcome = !graded ? StepOutcome::ungraded : failed ? StepOutcome::fail : StepOutcome::pass;
    ++current_;
    // The next step begins at the moment this one ended, and the sample that ended this one isn't
    // graded again. A stopped lesson begins no further step.
    if (graded && current_ < stepCount()) beginStep(nowMs_);
    return ended;
}

int LessonGrader::take(const LessonSample& raw) {
    if (!running()) return -1;
    const bool first = !haveSample_;
    // Makes the first gap zero, so lesson time starts at 0 whatever the raw clock shows.
    if (first) {
        haveSample_ = true;
        lastRawMs_ = raw.timeMs;
        last_ = raw;
    }
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x100 gives 512
    // ms.
    const std::uint32_t gap = raw.timeMs - lastRawMs_;
    lastRawMs_ = raw.timeMs;
    // A longer pause goes to the step as off-line time and the lesson clock stands still, so
    // neither step durations nor excursions grow over it. A gap of exactly 2000 ms still counts as
    // lesson time.
    if (gap > kOfflineGapMs) {
        grades_[static_cast<std::size_t>(current_)].offlineMs += gap;
    } else {
        nowMs_ += gap;
    }
    LessonSample s = raw;
    s.timeMs = nowMs_;
    if (phase_ == Phase::waiting) {
        // Remembers the latest level sample while waiting. Reaching 30 degrees of bank can take
        // several samples, and the one just before the start may already be turning.
        if (std::fabs(s.bankDeg) < kWingsLevelDeg) {
            level_ = s;
            haveLevel_ = true;
        }
        if (!startsNow(s)) {
            last_ = s;
            return -1;
        }
        // A manoeuvre's entry is the sample before it started (the sample itself for the first).
        startManoeuvre(s, haveLevel_ ? level_ : first ? s : last_);
    }
    const bool ends = gradeSample(s);
    // Updated after grading, since the touchdown needs the previous sample's vertical speed.
    last_ = s;
    return ends ? endStep(true) : -1;
}

int LessonGrader::crossing(int zone) {
    if (!running() || phase_ == Phase::waiting) return -1;
    const LessonStep& step = lesson_->steps[static_cast<std::size_t>(current_)];
    if (step.manoeuvre != Manoeuvre::zones) return -1;
    const int count = static_cast<int>(step.zones.size());
    int at = -1;
    // Only zones from nextZone_ on are searched, so one already passed or skipped is ignored when
    // crossed later.
    for (int k = nextZone_; k < count; ++k)
        if (step.zones[static_cast<std::size_t>(k)] == zone) at = k;
    if (at < 0) return -1;  // a zone not on the list, or crossed already
    ParameterGrade* p = find(LessonParameter::zones);
    // Adds to what earlier crossings skipped. For zones 4, 7, 9, crossing 4 and then 9 finds index
    // 2 where 1 was next, so one is skipped, and the step ends because 9 is the last.
    const double skipped = p->largest + (at - nextZone_);
    once(LessonParameter::zones, skipped);
    nextZone_ = at + 1;
    return nextZone_ == count ? endStep(true) : -1;
}

int LessonGrader::stop() {
    if (!running()) return -1;
    const int under = current_;
    endStep(false);
    // endStep moved on by one step only; this puts current_ past the last, so running() turns
    // false and the later steps keep their ungraded default.
    current_ = stepCount();
    return under;
}

// With several outside at once, the first in the step's graded order is returned. One-off values
// don't appear, as once leaves beyond unset.
const ParameterGrade* LessonGrader::outsideNow() const {
    if (!running()) return nullptr;
    const StepGrade& g = grades_[static_cast<std::size_t>(current_)];
    for (int k = 0; k < g.count; ++k)
        if (g.parameters[k].beyond) return &g.parameters[k];
    return nullptr;
}
