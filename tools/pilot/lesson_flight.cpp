// The lesson's flight, step by step: a small autopilot flown through each manoeuvre, and the
// --off excursions laid over the instruments it shows.
#include "lesson_flight.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pilot {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKtToMps = 1852.0 / 3600.0;
// The steep turn's roll-out lead is worked out from this same rate, so step() and flyStep() must
// go on sharing it.
constexpr double kRollRateDps = 15;
// Quick enough that a step's speed is reached within the grace of the step before's end.
constexpr double kSpeedRateKtS = 15;
constexpr double kSlowFlightAboveKt = 3;  // slow flight is flown this much above its speed
constexpr double kCruiseVsFpm = 700;
constexpr double kTurnBankDeg = 20;  // the bank of a turn to a heading
constexpr double kSettleS = 3;       // held after a step's targets are reached
constexpr double kMarginS = 5;       // a timed step is flown this much longer than its time
// An --off excursion lasts the grace and this much more, and goes this far beyond the tolerance.
constexpr double kOffBeyondGraceS = 2.5;

double rad(double d) {
    return d * kPi / 180;
}

// The result lies above -180 and up to 180, so a heading difference takes the shorter way round:
// 350 becomes -10, and -180 becomes 180.
double wrap180(double d) {
    d = std::fmod(d, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// Within one step of the target it returns the target itself, not a value near it. The exact
// comparisons in settle() and in the climb and roll-out tests rely on this.
double toward(double v, double target, double step) {
    return std::fabs(target - v) <= step ? target : v + (target > v ? step : -step);
}

// The turn rate of a coordinated turn, degrees a second, right positive.
double turnRate(double bankDeg, double iasKt) {
    // At 100 kt, 20 degrees of bank give about 4 degrees a second and 45 degrees about 10.9. The
    // floor of 40 kt keeps the division sound when the aircraft is nearly stopped.
    return 1091 * std::tan(rad(bankDeg)) / std::max(iasKt, 40.0);
}

// An excursion to lay over the instruments from `fromS` to `toS`.
struct Overlay {
    LessonParameter parameter;
    double fromS, toS;
    double value;  // added to a two-sided parameter, set for a one-sided one
    // Read in lay() for the bank alone; the other parameters are each laid in one fixed way.
    bool set;
};

// Flies one simulated aircraft towards its targets. The orders (holdHeading, bank, altitude,
// speed, ground) only change targets or modes and take no time; run(), until() and settle() make
// the time pass, and each step of it appends one point. The targets begin at the start state, so
// without orders the flight goes straight and level.
class Autopilot {
  public:
    Autopilot(std::vector<LessonFlight::Point>& points, const LessonFlight::Point& start,
              double fieldFt)
        : points_(points), s_(start), fieldFt_(fieldFt) {
        altTarget_ = s_.altFt;
        iasTarget_ = s_.iasKt;
        headingTarget_ = s_.headingMagDeg;
    }

    // The number of points is the clock, so nothing but step() may append to points_.
    double now() const { return static_cast<double>(points_.size()) * LessonFlight::kStepS; }
    double height() const { return s_.altFt - fieldFt_; }
    LessonFlight::Point& state() { return s_; }

    void holdHeading(double deg) {
        headingTarget_ = deg;
        steering_ = true;
    }
    // Switches heading hold off: the aircraft keeps turning at this bank until holdHeading() is
    // called again.
    void bank(double deg) {
        bankTarget_ = deg;
        steering_ = false;
    }
    // The rate is a size without a sign, as toward() finds the direction. It goes back to the
    // cruise rate on each call that doesn't name one, so an approach's 600 ft/min does not carry
    // over into the next climb.
    void altitude(double ft, double vsFpm = kCruiseVsFpm) {
        altTarget_ = ft;
        vsRate_ = vsFpm;
    }
    void speed(double kt) { iasTarget_ = kt; }
    void ground(bool on) { s_.onGround = on; }

    void run(double seconds) {
        for (int n = static_cast<int>(std::lround(seconds / LessonFlight::kStepS)); n > 0; --n)
            step();
    }
    // Flies until the test holds, at most `limitS` seconds.
    template <class Test>
    void until(Test test, double limitS = 600) {
        // The test is asked before the first step, so a condition that already holds costs no
        // time. Running into the limit is not reported: the caller simply goes on from wherever
        // the aircraft is.
        const double end = now() + limitS;
        while (!test() && now() < end) step();
    }
    // Until the targets are reached, then a few seconds more.
    void settle() {
        // Altitude and speed land exactly on their targets and can be compared for equality.
        // Heading hold banks in proportion to the error and only creeps up on its target, hence
        // the half degree there.
        until([&] {
            return s_.altFt == altTarget_ && s_.iasKt == iasTarget_ &&
                   (!steering_ || std::fabs(wrap180(headingTarget_ - s_.headingMagDeg)) < 0.5) &&
                   std::fabs(s_.bankDeg - (steering_ ? 0 : bankTarget_)) < 0.5;
        });
        run(kSettleS);
    }

  private:
    // One time step. The order matters: the new bank and speed give the turn rate, that gives the
    // heading, and the position then moves along the new heading. On the ground, bank, climb and
    // turn are held at zero whatever the targets say.
    void step() {
        const double dt = LessonFlight::kStepS;
        // Two degrees of bank for each degree of heading error, up to the limit: 6 degrees off
        // asks for 12, and 10 or more for the full 20. The bank thus eases off as the heading
        // comes in.
        const double wanted = steering_ ? std::clamp(2 * wrap180(headingTarget_ - s_.headingMagDeg),
                                                     -kTurnBankDeg, kTurnBankDeg)
                                        : bankTarget_;
        s_.bankDeg = s_.onGround ? 0 : toward(s_.bankDeg, wanted, kRollRateDps * dt);
        s_.iasKt = toward(s_.iasKt, iasTarget_, kSpeedRateKtS * dt);
        if (s_.onGround) {
            s_.altFt = fieldFt_;
            s_.vsFpm = 0;
        } else {
            const double before = s_.altFt;
            s_.altFt = toward(s_.altFt, altTarget_, vsRate_ / 60 * dt);
            // Taken from the height really gained, so it reads zero once the target is reached.
            s_.vsFpm = (s_.altFt - before) / dt * 60;
        }
        const double rate = s_.onGround ? 0 : turnRate(s_.bankDeg, s_.iasKt);
        s_.headingMagDeg = std::fmod(s_.headingMagDeg + rate * dt + 360, 360.0);
        // The load of a level turn: 2 g at 60 degrees of bank.
        s_.g = s_.onGround ? 1 : 1 / std::cos(rad(s_.bankDeg));
        const double v = s_.iasKt * kKtToMps * dt;
        s_.north += v * std::cos(rad(s_.headingMagDeg));
        s_.east += v * std::sin(rad(s_.headingMagDeg));
        points_.push_back(s_);
    }

    std::vector<LessonFlight::Point>& points_;
    LessonFlight::Point s_;
    double fieldFt_;
    double altTarget_ = 0, iasTarget_ = 0, headingTarget_ = 0, bankTarget_ = 0;
    double vsRate_ = kCruiseVsFpm;
    bool steering_ = true;
};

// How far a step's --off excursion goes: beyond the tolerance's side by a fifth of it (at least
// a little), or, for a one-sided limit, to the limit and beyond.
double beyond(double tolerance, LessonParameter p = LessonParameter::altitude) {
    // A tolerance of 100 gives 120, and one of 10 gives 13, since a fifth would only be 2. For g,
    // a limit of 2 gives 2.5. The default parameter merely stands for anything but g.
    return tolerance + std::max(tolerance * 0.2, p == LessonParameter::g ? 0.5 : 3.0);
}

// Turns the lesson's steps into orders for the autopilot, one after the other. Excursions are only
// noted in overlays while flying and laid over the finished points afterwards, so the autopilot
// never sees them and does not correct them.
class Flyer {
  public:
    Flyer(const LessonFlightOptions& o, Autopilot& ap, double fieldFt)
        : o_(o), ap_(ap), fieldFt_(fieldFt) {}

    void fly() {
        const Lesson& lesson = *o_.lesson;
        ap_.run(o_.leadS);
        for (std::size_t k = 0; k < lesson.steps.size(); ++k) {
            step_ = static_cast<int>(k);
            const LessonStep& s = lesson.steps[k];
            const LessonStep* next = k + 1 < lesson.steps.size() ? &lesson.steps[k + 1] : nullptr;
            flyStep(s, next);
        }
        ap_.run(10);
    }

    std::vector<Overlay> overlays;

  private:
    // Whether this step is to be flown off in the parameter.
    const LessonOff* off(LessonParameter p) const {
        // The option counts steps from 1, step_ from 0. The pilot number is not compared here.
        for (const LessonOff& o : o_.offs)
            if (o.step == step_ + 1 && o.parameter == p) return &o;
        return nullptr;
    }
    double graceS() const { return o_.lesson->graceMs / 1000.0; }

    // Lays the excursion of the parameter over the next moments when this step flies it off.
    void offNow(const LessonStep& s, LessonParameter p, double lengthS = -1) {
        // A step without a matching entry notes nothing, so callers can offer every parameter they
        // could fly off.
        if (off(p) == nullptr) return;
        const Tolerance t = s.tolerance[static_cast<int>(p)];
        Overlay o{p, ap_.now(), ap_.now() + (lengthS >= 0 ? lengthS : graceS() + kOffBeyondGraceS),
                  0, false};
        if (t.above < kNoLimit && t.below < kNoLimit) {
            // Over the upper side; under a "+x/-0" one (slow flight's speed), where any is out.
            o.value = t.below == 0 ? -kSlowFlightAboveKt - 3 : beyond(t.above, p);
        } else if (t.above < kNoLimit) {
            o.value = beyond(t.above, p);
            o.set = true;
        }
        overlays.push_back(o);
    }

    void flyStep(const LessonStep& s, const LessonStep* next) {
        using P = LessonParameter;
        auto& st = ap_.state();
        switch (s.manoeuvre) {
            case Manoeuvre::hold:
                ap_.altitude(s.altitudeFt);
                ap_.speed(s.speedKt);
                ap_.holdHeading(s.headingDeg);
                // The first step needs no settling, because the constructor starts the flight on
                // its altitude, heading and speed.
                if (step_ > 0) ap_.settle();
                ap_.run(3);
                for (P p : {P::altitude, P::heading, P::speed}) offNow(s, p);
                ap_.run(s.timeS + kMarginS);
                break;
            case Manoeuvre::steepTurn: {
                const double entry = st.headingMagDeg;
                const double dir = s.side == TurnSide::right ? 1 : -1;
                ap_.holdHeading(entry);
                ap_.run(1);
                ap_.bank(dir * s.bankDeg);
                ap_.until([&] { return std::fabs(st.bankDeg) >= s.bankDeg; });
                ap_.run(3);
                for (P p : {P::bank, P::altitude, P::speed}) offNow(s, p);
                // Rolled out so that the roll-out ends on the entry heading (past it, by more
                // than the tolerance, when flown off).
                const double b = rad(s.bankDeg);
                const double rollOutS = s.bankDeg / kRollRateDps;
                // The heading still to be turned while rolling out. The turn rate follows the
                // tangent of the bank, whose mean from 0 to b is -ln(cos b) / b; dividing by tan b
                // makes that a share of the full rate. For 45 degrees at 100 kt: 10.9 degrees a
                // second, 3 seconds and a share of 0.44 give about 14 degrees, so the roll-out
                // begins near 346.
                const double lead = turnRate(s.bankDeg, st.iasKt) * rollOutS *
                                    (-std::log(std::cos(b)) / b / std::tan(b));
                const double late =
                    off(P::rollOut) ? beyond(s.tolerance[static_cast<int>(P::rollOut)].above) : 0;
                // Heading already turned since the entry, positive in the direction of the turn on
                // either side. wrap180 makes this right only up to half a circle.
                const double rolledIn = dir * wrap180(st.headingMagDeg - entry);
                double turned = 0, before = st.headingMagDeg;
                ap_.until([&] {
                    // Summed step by step, since a single heading difference could not tell a full
                    // circle from none. The test thus has a side effect and counts on being asked
                    // after each step.
                    turned += dir * wrap180(st.headingMagDeg - before);
                    before = st.headingMagDeg;
                    return rolledIn + turned >= 360 - lead + late;
                });
                ap_.bank(0);
                ap_.until([&] { return st.bankDeg == 0; });
                // Holds the heading reached, not the entry heading: turning back to that would
                // undo a roll-out flown off.
                ap_.holdHeading(st.headingMagDeg);
                ap_.run(5);
                break;
            }
            case Manoeuvre::slowFlight: {
                ap_.speed(s.speedKt + kSlowFlightAboveKt);
                // The step starts within 10 kt of its speed, and ends its time after that.
                ap_.until([&] { return st.iasKt <= s.speedKt + 10; });
                // The step's time is counted from here, while the aircraft may still be slowing
                // down.
                const double startS = ap_.now();
                ap_.until([&] { return st.iasKt <= s.speedKt + kSlowFlightAboveKt; });
                ap_.run(3);
                for (P p : {P::altitude, P::speed, P::heading}) offNow(s, p);
                if (off(P::stall)) {
                    // The tolerance is used as a time in seconds here: the stall warning stays on
                    // for 1.5 seconds longer than it.
                    Overlay o{P::stall, ap_.now(),
                              ap_.now() + s.tolerance[static_cast<int>(P::stall)].above + 1.5, 1,
                              true};
                    overlays.push_back(o);
                }
                ap_.until([&] { return ap_.now() >= startS + s.timeS + 0.25; });
                if (next != nullptr && next->hasSpeed) ap_.speed(next->speedKt);
                break;
            }
            case Manoeuvre::climb:
            case Manoeuvre::descend:
                ap_.speed(s.speedKt);
                ap_.altitude(s.altitudeFt);
                ap_.run(4);
                offNow(s, P::speed);
                // At the cruise rate, until()'s 600 seconds are enough for 7000 ft.
                ap_.until([&] { return st.altFt == s.altitudeFt; });
                ap_.run(1);
                offNow(s, P::levelOff);
                ap_.run(13);
                break;
            case Manoeuvre::approach: {
                const double from = st.altFt;
                ap_.speed(s.speedKt + 3);
                ap_.holdHeading(st.headingMagDeg);
                // The target lies below the 40 ft waited for further down, so that test can come
                // true before the aircraft levels off.
                ap_.altitude(fieldFt_ + 30, 600);
                ap_.until([&] { return ap_.height() < 950; });
                ap_.run(3);
                for (P p : {P::sink, P::bank, P::speed}) offNow(s, p);
                ap_.until([&] { return ap_.height() < 40; });
                // Before a landing the aircraft stays low and the next step goes on from there;
                // otherwise it climbs back to the height it came from.
                if (next == nullptr || next->manoeuvre != Manoeuvre::landing) {
                    ap_.altitude(from);
                    ap_.settle();
                }
                break;
            }
            case Manoeuvre::landing: {
                ap_.altitude(fieldFt_ + 45, 600);
                // After an approach the height is already below 40 ft, so this holds at once and
                // the target of 45 ft is replaced before a step is flown towards it.
                ap_.until([&] { return ap_.height() <= 45; });
                ap_.altitude(fieldFt_, 400);
                // The touchdown's readings, flown off around it.
                ap_.until([&] { return ap_.height() <= 400.0 / 60 * 1.0; });
                for (P p : {P::sink, P::bank, P::g}) offNow(s, p, 2.5);
                ap_.until([&] { return st.altFt <= fieldFt_; });
                ap_.ground(true);
                // Kept before the speed is ordered to zero, because st is the live state and will
                // have slowed down by the time of the take-off.
                const double cruise = st.iasKt;
                ap_.speed(0);
                ap_.run(8);
                if (next != nullptr) {
                    // At least 70 kt, so that the wait for 60 always ends in a take-off.
                    ap_.speed(std::max(cruise, 70.0));
                    ap_.until([&] { return st.iasKt >= 60; });
                    ap_.ground(false);
                    ap_.altitude(fieldFt_ + 1500);
                    ap_.settle();
                }
                break;
            }
            case Manoeuvre::zones:
                ap_.run(30);
                break;
        }
    }

    const LessonFlightOptions& o_;
    Autopilot& ap_;
    double fieldFt_;
    int step_ = 0;
};

// Changes the shown values of the points from fromS up to, but not including, toS; whatever
// reaches past the end of the flight is dropped. The position is left alone. Added values pile up
// where overlays of one parameter overlap, while set values replace each other.
void lay(std::vector<LessonFlight::Point>& points, const Overlay& o) {
    const auto first = static_cast<std::size_t>(std::max(0.0, o.fromS / LessonFlight::kStepS));
    const auto last = static_cast<std::size_t>(o.toS / LessonFlight::kStepS);
    for (std::size_t k = first; k < last && k < points.size(); ++k) {
        LessonFlight::Point& p = points[k];
        switch (o.parameter) {
            case LessonParameter::altitude:
            case LessonParameter::levelOff:
                p.altFt += o.value;
                break;
            case LessonParameter::heading:
                p.headingMagDeg = std::fmod(p.headingMagDeg + o.value + 360, 360.0);
                break;
            case LessonParameter::speed:
                p.iasKt += o.value;
                break;
            case LessonParameter::bank:
                // A set bank is shown to the right. An added one steepens the turn on its own
                // side: 8 more turns -45 into -53.
                if (o.set)
                    p.bankDeg = o.value;
                else
                    p.bankDeg += p.bankDeg < 0 ? -o.value : o.value;
                break;
            case LessonParameter::sink:
                // Sink is positive downwards, vertical speed positive upwards. The altitude does
                // not follow the excursion.
                p.vsFpm = -o.value;
                break;
            case LessonParameter::g:
                p.g = o.value;
                break;
            case LessonParameter::stall:
                p.stall = true;
                break;
            default:
                break;
        }
    }
}

}  // namespace

// Reads for example "3@2:speed" as step 3, pilot 2, speed; without "@2" the pilot keeps its
// default. out is written only on success and why only on failure.
bool parseLessonOff(const std::string& text, LessonOff& out, std::string& why) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        why = "expected STEP@PILOT:PARAMETER";
        return false;
    }
    const std::string head = text.substr(0, colon), name = text.substr(colon + 1);
    const std::size_t at = head.find('@');
    auto whole = [](const std::string& s, int& v) {
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The end pointer must reach the end of the text, which turns down "3x"; a number too
        // large for an int fails through the error code.
        return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && v >= 1;
    };
    LessonOff o;
    if (!whole(head.substr(0, at), o.step)) {
        why = "STEP is a step number from 1";
        return false;
    }
    if (at != std::string::npos && !whole(head.substr(at + 1), o.pilot)) {
        why = "PILOT is a pilot number from 1";
        return false;
    }
    int found = -1;
    for (int p = 0; p < kParameterCount; ++p)
        if (name == kParameterNames[p]) found = p;
    if (found < 0) {
        why =
            "PARAMETER is one of altitude, heading, speed, bank, sink, g, roll-out, level-off, "
            "stall";
        return false;
    }
    o.parameter = static_cast<LessonParameter>(found);
    out = o;
    return true;
}

bool canFlyOff(const Lesson& lesson, const LessonOff& off, std::string& why) {
    if (off.step > static_cast<int>(lesson.steps.size())) {
        why = "the lesson has " + std::to_string(lesson.steps.size()) + " steps";
        return false;
    }
    // Needs a step of 1 or more, as parseLessonOff() ensures; 0 would index far outside the list.
    const LessonStep& s = lesson.steps[static_cast<std::size_t>(off.step - 1)];
    bool graded = false;
    for (int k = 0; k < s.gradedCount; ++k) graded = graded || s.graded[k] == off.parameter;
    const Tolerance t = s.tolerance[static_cast<int>(off.parameter)];
    // Only a parameter the step grades and that has a limit on some side can be flown off; zones
    // have no excursion to lay.
    if (!graded || off.parameter == LessonParameter::zones ||
        (t.above >= kNoLimit && t.below >= kNoLimit)) {
        why = std::string("step ") + std::to_string(off.step) + " (" +
              kManoeuvreNames[static_cast<int>(s.manoeuvre)] + ") cannot be flown off in " +
              kParameterNames[static_cast<int>(off.parameter)];
        return false;
    }
    return true;
}

// Flies the whole lesson at once, so that at() only has to look points up. The lesson must have at
// least one step. The excursions come last, when all the points they touch exist.
LessonFlight::LessonFlight(const LessonFlightOptions& options, double startNorth, double startEast,
                           double fieldFt, double cruiseFt, double cruiseKt) {
    Point start;
    start.north = startNorth;
    start.east = startEast;
    start.altFt = cruiseFt;
    start.iasKt = cruiseKt;
    start.headingMagDeg = 90;
    const LessonStep& first = options.lesson->steps.front();
    if (first.hasAltitude) start.altFt = first.altitudeFt;
    if (first.hasHeading) start.headingMagDeg = first.headingDeg;
    // Only a hold starts at its own speed. The other manoeuvres begin at cruise speed and change
    // to theirs while being flown.
    if (first.hasSpeed && first.manoeuvre == Manoeuvre::hold) start.iasKt = first.speedKt;
    // Leaves height to descend through, as an approach waits to come below 950 ft above the field.
    if (first.manoeuvre == Manoeuvre::landing || first.manoeuvre == Manoeuvre::approach)
        start.altFt = std::max(start.altFt, fieldFt + 1500);
    Autopilot ap(points_, start, fieldFt);
    Flyer flyer(options, ap, fieldFt);
    flyer.fly();
    for (const Overlay& o : flyer.overlays) lay(points_, o);
}

const LessonFlight::Point& LessonFlight::at(double t) const {
    const double index = std::floor(t / kStepS);
    // Settled before the cast, since a negative double has no valid value as an unsigned index.
    // Times before the flight give the first point and times after it the last.
    if (index <= 0) return points_.front();
    const auto k = static_cast<std::size_t>(index);
    return k < points_.size() ? points_[k] : points_.back();
}

}  // namespace pilot
