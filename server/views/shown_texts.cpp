// Setting only the control texts that changed since the view set them.
#include "views/shown_texts.h"

#include <cstring>

// Compares each text with the copy kept for its control and sends only those that differ, in one
// batch. Searches resume after the last hit, so a steady order matches quickly.
ShownTexts::Shown* ShownTexts::find(int controlId) {
    for (int k = 0; k < count_; ++k) {
        // After a hit on the last entry next_ equals count_, and the modulo wraps it to 0.
        const int at = (next_ + k) % count_;
        if (shown_[at].controlId == controlId) {
            next_ = at + 1;
            return &shown_[at];
        }
    }
    return nullptr;
}

ShownTexts::Shown* ShownTexts::add(int controlId) {
    if (count_ == static_cast<int>(shown_.size())) return nullptr;
    Shown& s = shown_[count_++];
    s.controlId = controlId;
    return &s;
}

int ShownTexts::apply(DialogPort& port, const ViewTexts& texts) {
    // Large enough: texts holds at most kCapacity entries, each adding at most one change.
    ControlText changed[ViewTexts::kCapacity];
    int count = 0;
    for (const ViewText& t : texts) {
        Shown* shown = find(t.controlId);
        if (shown != nullptr && std::strcmp(shown->text, t.text) == 0) continue;
        changed[count++] = {t.controlId, t.text};
        if (shown == nullptr) shown = add(t.controlId);
        if (shown != nullptr) std::memcpy(shown->text, t.text, sizeof shown->text);
    }
    if (count > 0) port.setTexts(changed, count);
    return count;
}
