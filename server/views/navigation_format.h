// The Navigation view's texts: every field of a "navi" snapshot body converted and formatted.
#pragma once

#include <array>
#include <string>

constexpr int kNavTextCount = 60;  // display controls of the view
constexpr int kNavTextSize = 32;   // each text is cut to kNavTextSize - 1 characters

struct NavText {
    int controlId;
    std::string text;
};

using NavTexts = std::array<NavText, kNavTextCount>;

// The text of each display control for a 424-byte "navi" body (read little-endian), in the order
// of the body's fields; the Zulu and local clocks come after "Zulu year:". A week-day word outside
// 0..6 keeps `previousWeekDay`, the text the control shows now.
NavTexts formatNavigation(const unsigned char* body, const std::string& previousWeekDay);
