// The score sheets' lines and the Board's lesson texts, numbers through the log stream's writer.
#include "lessons/score_sheet.h"

#include <cmath>

#include "base/display_text.h"

namespace {

// A number to one decimal, with its sign when asked; -0.0 written as 0.0.
void writeTenths(LogStream& out, double v, bool sign) {
    v = std::round(v * 10) / 10;
    // Negative zero compares equal to 0, so this assignment drops its minus: -0.04 gives
    // round(-0.4) = -0.0 and is written "0.0".
    if (v == 0) v = 0;
    // The sign is tested after rounding, so 0.04 gives "0.0" and not "+0.0"; a negative value
    // brings its own minus.
    if (sign && v > 0) out.write("+");
    out.setNotation(LogStream::Notation::Fixed);
    out.setPrecision(1);
    out.writeReal(v);
}

// A tolerance's number: whole numbers without decimals.
void writeLimit(LogStream& out, double v) {
    out.setNotation(LogStream::Notation::Fixed);
    // 100 gives "100" and 2.5 gives "2.5". Precision is set before the number because writeTenths
    // uses the same stream with one decimal.
    out.setPrecision(v == std::floor(v) ? 0 : 1);
    out.writeReal(v);
}

// A parameter's largest deviation: signed, the zones left out as a count, and the values read at
// a touchdown as they were.
void writeLargest(LogStream& out, const LessonStep& step, const ParameterGrade& p) {
    // The zones' figure is held as a double like the other parameters' but is a count, so it is
    // rounded to a whole number and gets neither sign nor decimals.
    if (p.parameter == LessonParameter::zones) {
        out.write(formatNumber("%d", static_cast<int>(std::lround(p.largest))));
        return;
    }
    // In a landing step 1.5 is written "1.5", in another manoeuvre "+1.5"; a negative value keeps
    // its minus in both.
    writeTenths(out, p.largest, step.manoeuvre != Manoeuvre::landing);
}

// Writes the bare number, so that the text can add " s" and the CSV cell stays numeric. Dividing
// by 1000.0 keeps the fraction: 4250 ms is 4.25 s, which rounds away from zero to "4.3".
void writeSeconds(LogStream& out, std::uint32_t ms) {
    writeTenths(out, ms / 1000.0, false);
}

// "+/-100 ft", "+10/-0 kt", "<= 1000 ft/min", ">= 60 kt", "-" when nothing is graded.
void writeTolerance(LogStream& out, const ParameterGrade& p) {
    const Tolerance& t = p.tolerance;
    const char* unit = kParameterUnits[static_cast<int>(p.parameter)];
    // A side at kNoLimit or more counts as having no limit; the branches below choose the form
    // from which sides are left.
    const bool above = t.above < kNoLimit, below = t.below < kNoLimit;
    if (p.parameter == LessonParameter::zones) {
        out.write("in order");
        return;
    }
    // Two-sided tolerances are written as margins and leave the reference out. One-sided ones are
    // written as the absolute bound: reference 70 with 10 below gives ">= 60". The equal case must
    // come before the general two-sided one, or 100 both ways would read "+100/-100".
    if (above && below && t.above == t.below) {
        out.write("+/-");
        writeLimit(out, t.above);
    } else if (above && below) {
        out.write("+");
        writeLimit(out, t.above);
        out.write("/-");
        writeLimit(out, t.below);
    } else if (above) {
        out.write("<= ");
        writeLimit(out, p.reference + t.above);
    } else if (below) {
        out.write(">= ");
        writeLimit(out, p.reference - t.below);
    } else {
        out.write("-");
        return;
    }
    out.write(" ");
    out.write(unit);
}

// A failed parameter reads "fail" even in a step whose outcome is ungraded, because that flag is
// tested first. One that had no sample reads "ungraded" even in a step that passed.
const char* resultOf(const StepGrade& step, const ParameterGrade& p) {
    if (p.failed) return "fail";
    return step.outcome == StepOutcome::ungraded || !p.seen ? "ungraded" : "pass";
}

const char* resultOf(const StepGrade& step) {
    return step.outcome == StepOutcome::pass   ? "pass"
           : step.outcome == StepOutcome::fail ? "fail"
                                               : "ungraded";
}

// Whether the parameter's value is a one-off reading (the roll-out, the touchdown, the zones).
bool isOneOff(const LessonStep& step, LessonParameter p) {
    return p == LessonParameter::rollOut || p == LessonParameter::zones ||
           step.manoeuvre == Manoeuvre::landing;
}

// A CSV field (RFC 4180): quoted, its quotes doubled, when it holds a comma, a quote or a line
// break.
void writeCsvField(LogStream& out, std::string_view text) {
    // Text with none of these characters goes out unquoted; otherwise A"B becomes "A""B" with its
    // outer quotes.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.write(text);
        return;
    }
    out.write("\"");
    // Each pass writes the text up to the next quote, then the doubled quote. When no quote is
    // left, the npos length makes substr take the remainder. Text ending in a quote leaves `at`
    // equal to the size, where substr is still valid and gives an empty piece.
    for (std::size_t at = 0;;) {
        const std::size_t quote = text.find('"', at);
        out.write(text.substr(at, quote == std::string_view::npos ? quote : quote - at));
        if (quote == std::string_view::npos) break;
        out.write("\"\"");
        at = quote + 1;
    }
    out.write("\"");
}

// A text written into a line: control bytes would break it, and are written as '_'.
std::string lineSafe(const char* text) {
    std::string s(text);
    // The cast matters where char is signed: without it bytes from 0x80 up would be negative,
    // compare below 0x20 and be replaced too.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = '_';
    return s;
}

// Zero-padded to four digits when `digits` is 4 and to two for any other value; a longer number is
// not cut.
void writePadded(LogStream& out, int v, int digits) {
    out.write(formatNumber(digits == 4 ? "%04d" : "%02d", v));
}

// `step` counts from 0 and is shown from 1, so index 2 of 5 steps starts "3/5 ". It must be a
// valid index of the lesson's steps, as nothing here checks it.
void writeStepTitle(LogStream& out, const LessonGrader& grader, int step) {
    out.write(formatNumber("%d", step + 1));
    out.write("/");
    out.write(formatNumber("%d", grader.stepCount()));
    out.write(" ");
    out.write(kManoeuvreNames[static_cast<int>(
        grader.lesson()->steps[static_cast<std::size_t>(step)].manoeuvre)]);
}

}  // namespace

std::string lessonSheetName(const std::string& lessonFile, const SheetStamp& s) {
    std::string name = lessonFile;
    // The extension is compared on a lower-cased copy, so "Circuit.TXT" gives "Circuit" and the
    // rest of the name keeps its case. A name of four characters or fewer is left whole, so ".txt"
    // alone does not become empty. A start at 9:05 ends the name in "-0905".
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail == ".txt") name.resize(name.size() - 4);
    }
    return "Lesson-" + name + "-" + formatNumber("%04d", s.year) + formatNumber("%02d", s.month) +
           formatNumber("%02d", s.day) + "-" + formatNumber("%02d", s.hour) +
           formatNumber("%02d", s.minute);
}

void writeSheetHeader(LogStream& text, LogStream& csv, const Lesson& lesson,
                      const SheetHeader& header) {
    // LessonRun::open calls this even when a sheet could not be created, so each sheet is written
    // only if its own beginLine succeeds; one failing does not hold back the other.
    if (text.beginLine()) {
        text.write("Lesson \"");
        text.write(lineSafe(lesson.name.c_str()));
        text.write("\" (");
        text.write(lineSafe(header.lessonFile));
        text.write("), pilot ");
        text.write(lineSafe(header.callsign));
        text.write(", started ");
        writePadded(text, header.stamp.year, 4);
        text.write("-");
        writePadded(text, header.stamp.month, 2);
        text.write("-");
        writePadded(text, header.stamp.day, 2);
        text.write(" ");
        writePadded(text, header.stamp.hour, 2);
        text.write(":");
        writePadded(text, header.stamp.minute, 2);
        text.write(", grace ");
        writeSeconds(text, lesson.graceMs);
        text.write(" s");
        text.endLine();
    }
    if (csv.beginLine()) {
        // These nine columns must stay in the order in which writeSheetStep writes its cells.
        csv.write(
            "step,manoeuvre,parameter,tolerance,seconds outside,largest deviation,at,longest "
            "excursion,result");
        csv.endLine();
    }
}

void writeSheetStep(LogStream& text, LogStream& csv, const LessonGrader& grader, int index) {
    const StepGrade& step = grader.grade(index);
    const LessonStep& lessonStep = grader.lesson()->steps[static_cast<std::size_t>(index)];
    if (text.beginLine()) {
        text.write("Step ");
        writeStepTitle(text, grader, index);
        text.write(": ");
        text.write(resultOf(step));
        // Seen when a lesson is stopped early: writeSheetEnd also writes the steps after the
        // stopped one.
        if (!step.started) text.write(" (not started)");
        if (step.offlineMs > 0) {
            text.write(", off-line ");
            writeSeconds(text, step.offlineMs);
            text.write(" s");
        }
        for (int k = 0; k < step.count; ++k) {
            const ParameterGrade& p = step.parameters[k];
            text.nextLine();
            text.write("  ");
            text.write(kParameterNames[static_cast<int>(p.parameter)]);
            // With no limit on either side the text leaves the tolerance out, while the CSV below
            // writes the cell regardless to keep its columns aligned.
            if (p.tolerance.above < kNoLimit || p.tolerance.below < kNoLimit) {
                text.write(" ");
                writeTolerance(text, p);
            }
            if (!p.seen) {
                text.write(": no sample");
            } else if (isOneOff(lessonStep, p.parameter)) {
                text.write(": ");
                writeLargest(text, lessonStep, p);
                text.write(" ");
                text.write(kParameterUnits[static_cast<int>(p.parameter)]);
                text.write(" at ");
                writeSeconds(text, p.largestAtMs);
                text.write(" s");
            } else {
                text.write(": outside ");
                writeSeconds(text, p.outsideMs);
                text.write(" s, largest ");
                writeLargest(text, lessonStep, p);
                text.write(" ");
                text.write(kParameterUnits[static_cast<int>(p.parameter)]);
                text.write(" at ");
                writeSeconds(text, p.largestAtMs);
                text.write(" s, longest excursion ");
                writeSeconds(text, p.longestMs);
                text.write(" s");
            }
            text.write(", ");
            text.write(resultOf(step, p));
        }
        text.endLine();
    }
    if (csv.beginLine()) {
        for (int k = 0; k < step.count; ++k) {
            const ParameterGrade& p = step.parameters[k];
            // beginLine has already opened the first row, so a break is needed only between rows,
            // one row a parameter.
            if (k > 0) csv.nextLine();
            csv.write(formatNumber("%d", index + 1));
            csv.write(",");
            csv.write(kManoeuvreNames[static_cast<int>(lessonStep.manoeuvre)]);
            csv.write(",");
            csv.write(kParameterNames[static_cast<int>(p.parameter)]);
            csv.write(",");
            writeTolerance(csv, p);
            csv.write(",");
            if (p.seen) {
                writeSeconds(csv, p.outsideMs);
                csv.write(",");
                writeLargest(csv, lessonStep, p);
                csv.write(",");
                writeSeconds(csv, p.largestAtMs);
                csv.write(",");
                writeSeconds(csv, p.longestMs);
            } else {
                // These three commas, with the one before and the one after, leave the four value
                // cells empty and keep the result in the ninth column.
                csv.write(",,,");
            }
            csv.write(",");
            csv.write(resultOf(step, p));
        }
        csv.endLine();
    }
}

StepCounts countSteps(const LessonGrader& grader) {
    StepCounts c;
    for (int k = 0; k < grader.stepCount(); ++k) {
        const StepOutcome o = grader.grade(k).outcome;
        // The conditional picks the counter itself, and ++ then raises it. An outcome that is
        // neither pass nor fail counts as ungraded, so the three counters add up to the step
        // count.
        ++(o == StepOutcome::pass ? c.passed : o == StepOutcome::fail ? c.failed : c.ungraded);
    }
    return c;
}

void writeSheetResult(LogStream& text, const LessonGrader& grader) {
    if (!text.beginLine()) return;
    const StepCounts c = countSteps(grader);
    text.write("Result: ");
    // The grade and the counts can show different numbers: "failed 2/5" names step 2 as the first
    // failure, while "1 failed" after it says how many failed.
    text.write(lessonGradeText(grader));
    text.write(" (");
    text.write(formatNumber("%d passed, ", c.passed));
    text.write(formatNumber("%d failed, ", c.failed));
    text.write(formatNumber("%d ungraded)", c.ungraded));
    text.endLine();
}

void writeClassHeader(LogStream& csv) {
    if (!csv.beginLine()) return;
    csv.write("call-sign,steps passed,failed,ungraded");
    csv.endLine();
}

void writeClassRow(LogStream& csv, const char* callsign, const LessonGrader& grader) {
    if (!csv.beginLine()) return;
    const StepCounts c = countSteps(grader);
    // lineSafe runs first and turns line breaks into '_', so here only a comma or a quote leads to
    // a quoted field.
    writeCsvField(csv, lineSafe(callsign));
    csv.write(formatNumber(",%d", c.passed));
    csv.write(formatNumber(",%d", c.failed));
    csv.write(formatNumber(",%d", c.ungraded));
    csv.endLine();
}

std::string lessonStepText(const LessonGrader& grader) {
    if (grader.lesson() == nullptr || grader.stepCount() == 0) return "";
    // Once the grader no longer runs, the last step is shown in place of a current one.
    const int step = grader.running() ? grader.current() : grader.stepCount() - 1;
    return formatNumber("%d/", step + 1) + formatNumber("%d ", grader.stepCount()) +
           kManoeuvreNames[static_cast<int>(
               grader.lesson()->steps[static_cast<std::size_t>(step)].manoeuvre)];
}

namespace {

// The first step that failed, or whose grading has failed already; -1 when none.
int firstFailedStep(const LessonGrader& grader) {
    // Steps after the current one are not looked at. For a step that has not ended, one failed
    // parameter is enough, so the failure shows before the step's outcome is settled.
    for (int k = 0; k < grader.stepCount() && k <= grader.current(); ++k) {
        const StepGrade& g = grader.grade(k);
        if (g.outcome == StepOutcome::fail) return k;
        if (g.ended) continue;  // an ungraded step fails nobody
        for (int p = 0; p < g.count; ++p)
            if (g.parameters[p].failed) return k;
    }
    return -1;
}

}  // namespace

std::string lessonGradeText(const LessonGrader& grader) {
    if (grader.lesson() == nullptr || grader.stepCount() == 0) return "";
    const std::string of = formatNumber("/%d", grader.stepCount());
    // A failure comes before the current deviation, so after failing step 2 of 5 the text stays
    // "failed 2/5" while later steps are flown. The number is the step's, not a count.
    if (const int failed = firstFailedStep(grader); failed >= 0)
        return formatNumber("failed %d", failed + 1) + of;
    if (grader.running()) {
        const ParameterGrade* off = grader.outsideNow();
        if (off == nullptr) return "ok";
        std::string text = "off: ";
        text += kParameterNames[static_cast<int>(off->parameter)];
        text += formatNumber(" %+d ", static_cast<int>(std::lround(off->deviation)));
        text += kParameterUnits[static_cast<int>(off->parameter)];
        // Whole seconds, cut and not rounded: 4900 ms outside shows "4 s".
        text += formatNumber(" %d s",
                             static_cast<int>((grader.nowMs() - off->excursionStartMs) / 1000));
        return text.substr(0, kDisplayTextSize - 1);
    }
    const StepCounts c = countSteps(grader);
    // Here the lesson is over without a failure. A single ungraded step is enough to withhold
    // "passed", and the number is how many steps were ungraded, not which one.
    if (c.ungraded > 0) return formatNumber("ungraded %d", c.ungraded) + of;
    return formatNumber("passed %d", c.passed) + of;
}

// A failed step keeps this true for the later steps, even while their parameters are within
// tolerance.
bool lessonFailing(const LessonGrader& grader) {
    return grader.outsideNow() != nullptr || firstFailedStep(grader) >= 0;
}

void writeSheetEnd(LogStream& text, LogStream& csv, const LessonGrader& grader, int stoppedStep) {
    // Steps before `stoppedStep` already have their lines, written as each ended, so starting
    // earlier would repeat them. Stopping at index 2 of 5 writes steps 3, 4 and 5; with -1 only
    // the result line is added.
    if (stoppedStep >= 0)
        for (int k = stoppedStep; k < grader.stepCount(); ++k) writeSheetStep(text, csv, grader, k);
    writeSheetResult(text, grader);
}
