// Shared by the view tests: a snapshot body built field by field, and lookups in a view's texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "base/little_endian.h"
#include "views/view_texts.h"

template <int N>
struct SnapshotBody {
    unsigned char bytes[N] = {};

    void real(int offset, double v) { le::putF64(bytes + offset, v); }
    void int32(int offset, std::int32_t v) { le::putI32(bytes + offset, v); }
    void int64(int offset, std::int64_t v) { le::putI64(bytes + offset, v); }
    void word(int offset, std::uint16_t v) { le::putU16(bytes + offset, v); }
    void text(int offset, const char* t) {
        for (int k = 0; t[k] != 0; ++k) bytes[offset + k] = static_cast<unsigned char>(t[k]);
    }
    void fill(int from, int to, unsigned char v) {
        for (int k = from; k < to; ++k) bytes[k] = v;
    }
};

// Control id to text; a control set twice in one refresh is a failure.
inline std::map<int, std::string> textMap(const ViewTexts& texts) {
    std::map<int, std::string> m;
    for (const ViewText& t : texts)
        EXPECT_TRUE(m.emplace(t.controlId, t.text).second) << "control " << t.controlId << " twice";
    return m;
}

// The text the refresh gives the control, or "(kept)" when it leaves the control as it was.
inline std::string shownText(const ViewTexts& texts, int controlId) {
    for (const ViewText& t : texts)
        if (t.controlId == controlId) return t.text;
    return "(kept)";
}
