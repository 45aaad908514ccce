// A lesson's sample read from a "navi" body, with the Navigation view's conversions.
#pragma once

#include <cstdint>

#include "lessons/lesson_grader.h"

void lessonSampleOfNavi(const unsigned char* body, std::uint32_t timeMs, LessonSample& sample);
