// The Navigation view's texts: every field of a "navi" snapshot body converted and formatted.
#pragma once

#include "views/view_texts.h"
#include "wire/nav_position.h"

constexpr int kNavTextCount = 60;  // display controls of the view

// The text of each display control for a 424-byte "navi" body (read little-endian), in the order
// of the body's fields; the Zulu and local clocks come after "Zulu year:". A week-day word outside
// 0..6 gives "Week Day:" no entry, so that it keeps the day it shows.
ViewTexts formatNavigation(const unsigned char* body);
