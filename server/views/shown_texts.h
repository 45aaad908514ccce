// What an instrument view's controls show, so that a refresh sets only the texts that changed:
// under Wine each control text set costs a fraction of a millisecond, and most of a view's
// fields stay the same from one snapshot to the next.
#pragma once

#include <array>

#include "dialog/dialog_port.h"
#include "views/view_texts.h"

class ShownTexts {
  public:
    // Sets each text of `texts` whose control does not show it already, in their order and in
    // one setTexts of the port; returns how many it set.
    int apply(DialogPort& port, const ViewTexts& texts);

  private:
    struct Shown {
        int controlId;
        char text[kDisplayTextSize];
    };

    // The entry of the control, or nullptr.
    Shown* find(int controlId);
    // A new entry for the control; nullptr when every entry is taken (its texts are then set
    // every time).
    Shown* add(int controlId);

    std::array<Shown, ViewTexts::kCapacity> shown_;
    int count_ = 0;
    int next_ = 0;  // where a search starts: refreshes set their controls in the same order
};
