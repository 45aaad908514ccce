// Each user's lesson run and the class it belongs to: starting, grading, stopping, the sheets.
#include "lessons/lesson_runs.h"

#include <ctime>
#include <memory>
#include <vector>

#include "lessons/navi_sample.h"
#include "platform/files.h"
#include "shell/slots/server_state.h"

namespace {

// What the runs of one start share: the lesson, its file's name, when, and the class summary.
struct LessonClass {
    Lesson lesson;
    std::string lessonFile;
    SheetStamp stamp;
    LogStream summary;
};

// A name beside `folder` that no file holds yet: base, else base-2 ... base-99 (with the
// extension after it); a lesson started twice in one minute keeps both sheets.
std::string freshName(const std::string& folder, const std::string& base, const char* extension) {
    const char sep = files::pathSeparator();
    for (int k = 1; k < 100; ++k) {
        const std::string name =
            folder + sep + base + (k == 1 ? std::string() : formatNumber("-%d", k)) + extension;
        std::string none;
        std::uint64_t size = 0;
        if (!files::readFrom(name, 0, 0, none, size)) return name;
    }
    return folder + sep + base + extension;
}

class LessonRun : public SlotLesson {
  public:
    LessonRun(std::shared_ptr<LessonClass> c, const char* callsign) : class_(std::move(c)) {
        callsign_ = callsign;
        grader_.start(class_->lesson);
    }
    ~LessonRun() override { finish(grader_.stop()); }

    // Opens the sheets in the user's folder and writes their first lines; false (with the path)
    // when one cannot be created: the lesson is graded all the same.
    bool open(const std::string& userDir, std::string& failed) {
        const std::string base = lessonSheetName(class_->lessonFile, class_->stamp);
        std::string text = freshName(userDir, base, ".txt");
        const std::string csv = text.substr(0, text.size() - 4) + ".csv";
        bool ok = true;
        if (!text_.open(text.c_str())) {
            failed = text;
            ok = false;
        } else if (!csv_.open(csv.c_str())) {
            failed = csv;
            ok = false;
        }
        SheetHeader header;
        header.lessonFile = class_->lessonFile.c_str();
        header.callsign = callsign_.c_str();
        header.stamp = class_->stamp;
        writeSheetHeader(text_, csv_, class_->lesson, header);
        return ok;
    }

    bool navi(const unsigned char* body, std::uint32_t nowMs) override {
        if (finished_) return false;
        lessonSampleOfNavi(body, nowMs, sample_);
        const int ended = grader_.take(sample_);
        if (ended >= 0) stepEnded(ended);
        return !finished_;
    }
    bool crossing(int zone) override {
        if (finished_) return false;
        const int ended = grader_.crossing(zone);
        if (ended >= 0) stepEnded(ended);
        return !finished_;
    }
    void describe(LessonCells& cells) const override {
        cells.inLesson = true;
        cells.failing = lessonFailing(grader_);
        formatInto(cells.step, lessonStepText(grader_));
        formatInto(cells.grade, lessonGradeText(grader_));
    }

  private:
    static void formatInto(char (&cell)[kDisplayTextSize], const std::string& text) {
        const std::size_t n = text.size() < sizeof cell - 1 ? text.size() : sizeof cell - 1;
        text.copy(cell, n);
        cell[n] = '\0';
    }

    void stepEnded(int step) {
        writeSheetStep(text_, csv_, grader_, step);
        if (grader_.finished()) finish(-1);
    }

    // The sheets' last lines and the class row, once.
    void finish(int stoppedStep) {
        if (finished_) return;
        finished_ = true;
        writeSheetEnd(text_, csv_, grader_, stoppedStep);
        writeClassRow(class_->summary, callsign_.c_str(), grader_);
        text_.close();
        csv_.close();
    }

    std::shared_ptr<LessonClass> class_;
    std::string callsign_;
    LessonGrader grader_;
    LessonSample sample_;
    LogStream text_, csv_;
    bool finished_ = false;
};

// A user the lesson is started for, copied out under the record lock.
struct Pupil {
    int slot;
    std::uint32_t serial;
    char callsign[sizeof UserSlot::callsign];
    std::string userDir;
    std::unique_ptr<SlotLesson> run;
};

bool sameUser(SlotTable& table, int slot, std::uint32_t serial) {
    return table.isAllocated(slot) && table.slot(slot).serial == serial &&
           table.slot(slot).admitted.load() == kOn;
}

}  // namespace

LessonStart startLesson(ServerState& state, const Lesson& lesson, const std::string& lessonFile,
                        const SheetStamp& stamp, int slot, std::uint32_t serial) {
    SlotTable& table = state.slots;
    std::vector<Pupil> pupils;
    {
        SpinGuard guard(table.recordLock);
        for (int i = 0; i < table.slotCount; ++i) {
            if (slot >= 0 && i != slot) continue;
            if (!table.isAllocated(i) || table.slot(i).admitted.load() != kOn) continue;
            const UserSlot& s = table.slot(i);
            if (slot >= 0 && s.serial != serial) continue;
            Pupil& p = pupils.emplace_back();
            p.slot = i;
            p.serial = s.serial;
            std::memcpy(p.callsign, s.callsign, sizeof p.callsign);
            p.userDir = s.userDir;
        }
    }
    LessonStart result;
    if (pupils.empty()) return result;

    // The files are made with no lock held.
    auto shared = std::make_shared<LessonClass>();
    shared->lesson = lesson;
    shared->lessonFile = lessonFile;
    shared->stamp = stamp;
    const char sep = files::pathSeparator();
    const std::string summary =
        freshName(state.serverDir + sep + "UserData", lessonSheetName(lessonFile, stamp), ".csv");
    if (!shared->summary.open(summary.c_str())) result.unwritable = summary;
    writeClassHeader(shared->summary);
    for (Pupil& p : pupils) {
        auto run = std::make_unique<LessonRun>(shared, p.callsign);
        std::string failed;
        if (!run->open(p.userDir, failed) && result.unwritable.empty()) result.unwritable = failed;
        p.run = std::move(run);
    }

    // Handed to the users that are still there; what they flew before ends after the locks.
    {
        SpinGuard guard(table.recordLock);
        for (Pupil& p : pupils) {
            if (!sameUser(table, p.slot, p.serial)) continue;
            LessonSlotState& l = table.slot(p.slot).lesson;
            SpinGuard lessonGuard(l.lock);
            l.run.swap(p.run);
            l.active.store(kOn);
            ++result.started;
        }
    }
    return result;  // the replaced runs, and those of users gone meanwhile, end here
}

int stopLessons(ServerState& state, int slot, std::uint32_t serial) {
    SlotTable& table = state.slots;
    std::vector<std::unique_ptr<SlotLesson>> stopped;
    {
        SpinGuard guard(table.recordLock);
        for (int i = 0; i < table.slotCount; ++i) {
            if (slot >= 0 && i != slot) continue;
            if (!table.isAllocated(i)) continue;
            UserSlot& s = table.slot(i);
            if (slot >= 0 && s.serial != serial) continue;
            SpinGuard lessonGuard(s.lesson.lock);
            if (s.lesson.run == nullptr) continue;
            s.lesson.active.store(kOff);
            stopped.push_back(std::move(s.lesson.run));
        }
    }
    return static_cast<int>(stopped.size());  // each ends, its sheets written, here
}

void gradeLessonNavi(UserSlot& slot, const unsigned char* body, std::int64_t nowMs) {
    LessonSlotState& l = slot.lesson;
    if (l.active.load(std::memory_order_relaxed) != kOn) return;
    SpinGuard guard(l.lock);
    if (l.run != nullptr && !l.run->navi(body, static_cast<std::uint32_t>(nowMs)))
        l.active.store(kOff);
}

void gradeLessonCrossing(UserSlot& slot, int zone) {
    LessonSlotState& l = slot.lesson;
    if (l.active.load(std::memory_order_relaxed) != kOn) return;
    SpinGuard guard(l.lock);
    if (l.run != nullptr && !l.run->crossing(zone)) l.active.store(kOff);
}

void readLessonCells(UserSlot& slot, LessonCells& cells) {
    cells = LessonCells();
    SpinGuard guard(slot.lesson.lock);
    if (slot.lesson.run != nullptr) slot.lesson.run->describe(cells);
}

SheetStamp lessonStampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    if (const std::tm* p = std::localtime(&now)) local = *p;  // msvcrt's: one per thread
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}
