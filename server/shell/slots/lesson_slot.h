// A lesson being flown by a slot's user, as the slot holds it: the run behind a small interface
// (its grading lives above the slot table), the lock that hands it between the threads, and the
// flag the poll thread reads to ask for "navi" at the lesson's rate.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/display_text.h"
#include "base/spin_lock.h"
#include "shell/slots/slot_states.h"

// What the Board shows of a user's lesson.
struct LessonCells {
    bool inLesson = false;  // a lesson was started for the user and not stopped
    bool failing = false;   // a parameter outside its tolerance now, or a failed step
    char step[kDisplayTextSize] = {};
    char grade[kDisplayTextSize] = {};
};

class SlotLesson {
  public:
    // Destroying a run that has not finished ends it with its steps left ungraded (the user quit,
    // was deleted, or the lesson was stopped or replaced), its sheets and class row written.
    virtual ~SlotLesson() = default;
    // The connection thread, with the lock held: one "navi" body of the user, arrived at nowMs.
    // Returns false once the lesson is over. Allocates nothing unless a step ends.
    virtual bool navi(const unsigned char* body, std::uint32_t nowMs) = 0;
    // The connection thread, with the lock held: the user crossed a transition zone.
    virtual bool crossing(int zone) = 0;
    // The GUI thread, with the lock held: the Board's texts.
    virtual void describe(LessonCells& cells) const = 0;
};

struct LessonSlotState {
    SpinLock lock;  // held by whoever uses `run`, for a sample or a step's lines at most
    std::unique_ptr<SlotLesson> run;
    std::atomic<std::int32_t> active{kOff};  // kOn while `run` still grades
};
