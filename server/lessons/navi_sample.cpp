// Reading the few values a lesson grades out of a "navi" body.
#include "lessons/navi_sample.h"

#include "base/little_endian.h"

void lessonSampleOfNavi(const unsigned char* b, std::uint32_t timeMs, LessonSample& s) {
    using le::getF64, le::getI32;
    constexpr double kFeetPerMetre = 1 / 0.3048;
    s.timeMs = timeMs;
    s.onGround = getI32(b + 0) == 0;
    s.altitudeFt = getF64(b + 24) * kFeetPerMetre;
    s.stallWarning = getI32(b + 40) != 0;
    s.speedKt = getF64(b + 48);
    s.verticalSpeedFtMin = getF64(b + 104) * 60;
    s.g = getF64(b + 160) / 624;
    s.bankDeg = getF64(b + 216);
    s.headingDeg = getF64(b + 240);
    // The ground's elevation comes in 256ths of a metre.
    s.heightFt = (getF64(b + 24) - getF64(b + 344) * 256) * kFeetPerMetre;
}
