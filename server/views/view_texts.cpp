// Filling a view's texts through bounded buffers.
#include "views/view_texts.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/fixed_text.h"

// The entry counts as soon as it is handed out, with its text still unwritten, so each caller must
// fill it.
ViewText* ViewTexts::next(int controlId) {
    if (count_ == kCapacity) return nullptr;
    ViewText& t = texts_[count_++];
    t.controlId = controlId;
    return &t;
}

void ViewTexts::set(int controlId, const char* text) {
    ViewText* t = next(controlId);
    if (t == nullptr) return;
    // Passing the text through "%s" keeps a percent sign in it from being taken as a conversion.
    std::snprintf(t->text, sizeof t->text, "%s", text);
}

void ViewTexts::format(int controlId, const char* format, ...) {
    ViewText* t = next(controlId);
    if (t == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(t->text, sizeof t->text, format, args);
    va_end(args);
}

void ViewTexts::wireText(int controlId, const unsigned char* field, int fieldSize) {
    ViewText* t = next(controlId);
    if (t == nullptr) return;
    // Leaves a byte for the NUL: a 12-byte field may be copied whole, a 40-byte one stops at 31.
    copyWireText(t->text, field, std::min<std::size_t>(fieldSize, kDisplayTextSize - 1));
}
