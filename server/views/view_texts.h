// The texts one refresh of an instrument view sets: control ids, each with its text cut to fit
// the 32-character display buffer.
#pragma once

#include <array>
#include <cstdint>

#include "base/display_text.h"

struct ViewText {
    int controlId;
    char text[kDisplayTextSize];  // NUL-terminated, at most kDisplayTextSize - 1 characters
};

// Filled by a view's formatter in the order the view sets its controls. A control the refresh
// leaves as it was simply gets no entry.
class ViewTexts {
  public:
    static constexpr int kCapacity = 64;  // more than any view has controls

    // The text as it stands, cut to 31 characters.
    void set(int controlId, const char* text);
    // printf-style, bounded: a longer result is cut to 31 characters.
    void format(int controlId, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A fixed-size wire field up to its first NUL byte or its end.
    void wireText(int controlId, const unsigned char* field, int fieldSize);

    const ViewText* begin() const { return texts_.data(); }
    const ViewText* end() const { return texts_.data() + count_; }
    int size() const { return count_; }

  private:
    // The next entry, or nullptr when all are taken (a view with too many controls; its tests
    // see the missing texts).
    ViewText* next(int controlId);

    std::array<ViewText, kCapacity> texts_;
    int count_ = 0;
};

// The two-state words of the views: "ON" only for exactly 1.
inline const char* onOff(std::int32_t word) {
    return word == 1 ? "ON" : "OFF";
}
