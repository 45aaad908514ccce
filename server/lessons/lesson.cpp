// The names of the manoeuvres and parameters, and what each manoeuvre reads of a sample.
#include "lessons/lesson.h"

// Gives manoeuvres and parameters their words and units in tables indexed by the enum values, and
// derives from a step's manoeuvre alone which sample values it reads. The lesson file's reader
// compares its words with the name tables, so a changed string changes what a lesson file may say.
const char* const kManoeuvreNames[kManoeuvreCount] = {
    "hold", "steep-turn", "slow-flight", "climb", "descend", "approach", "zones", "landing",
};

// In LessonParameter's order, like the units below: entry 4 is "sink", measured in "ft/min".
const char* const kParameterNames[kParameterCount] = {
    "altitude", "heading", "speed", "bank", "sink", "g", "roll-out", "level-off", "stall", "zones",
};

const char* const kParameterUnits[kParameterCount] = {
    "ft", "deg", "kt", "deg", "ft/min", "g", "deg", "ft", "s", "skipped",
};

std::uint32_t sampleNeeds(const LessonStep& step) {
    switch (step.manoeuvre) {
        case Manoeuvre::hold:
            return kNeedAltitude | kNeedHeading | kNeedSpeed;
        case Manoeuvre::steepTurn:
            return kNeedAltitude | kNeedHeading | kNeedSpeed | kNeedBank;
        case Manoeuvre::slowFlight:
            return kNeedAltitude | kNeedHeading | kNeedSpeed | kNeedStall;
        case Manoeuvre::climb:
        case Manoeuvre::descend:
            return kNeedAltitude | kNeedSpeed;
        case Manoeuvre::approach:
            return kNeedHeight | kNeedOnGround | kNeedVerticalSpeed | kNeedBank | kNeedSpeed;
        case Manoeuvre::zones:
            return kNeedCrossings;
        case Manoeuvre::landing:
            return kNeedHeight | kNeedOnGround | kNeedVerticalSpeed | kNeedBank | kNeedSpeed |
                   kNeedG;
    }
    // Reached just by a value outside the enum, as each manoeuvre returns above.
    return 0;
}
