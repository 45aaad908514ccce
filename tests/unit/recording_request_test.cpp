// The recording request block: its fields at their wire offsets, and removal from its list.
#include "shell/slots/recording_request.h"

#include <gtest/gtest.h>

namespace {

// The ids are two-byte words from offset 0 and the types single bytes from 256, so entry 127 has
// its id at 2 * 127 = 254 and its type at 256 + 127 = 383.
TEST(RecordingRequest, FieldsLieAtTheirOffsets) {
    RecordingRequest r;
    r.setVar(0, -2, 255);
    r.setVar(127, 908, 6);
    // Four different bytes, so a wrong byte order would show.
    r.setVarCount(0x01020304);
    r.setDelayMs(100);
    r.setMeasureCount(50);
    r.setCondVar(0, 73, 1);
    r.setCondVar(1, -1, -1);
    r.setCondValue(0, -3.0);
    r.setCondValue(1, 1.0);
    r.setCondActive(0, 1);
    r.setCondActive(1, 1);
    r.setMode(1);
    r.setLogicOp(2);
    r.setCondCompare(0, 3);
    r.setCondCompare(1, 1);
    const unsigned char* b = r.bytes();
    const struct {
        int offset;
        std::int64_t value;
        int size;
    } fields[] = {
        {0, -2, 2},    {254, 908, 2}, {256, 255, 1}, {383, 6, 1}, {384, 0x01020304, 4},
        {388, 100, 4}, {392, 50, 4},  {396, 73, 4},  {400, 1, 4}, {404, -1, 4},
        {408, -1, 4},  {412, 0, 4},   {432, 1, 4},   {436, 1, 4}, {440, 1, 4},
        {444, 2, 4},   {448, 3, 4},   {452, 1, 4},
    };
    for (const auto& f : fields) {
        // Bytes are read unsigned and words signed, so that type 255 and id -2 come back as they
        // were set.
        std::int64_t v = f.size == 1   ? le::getU8(b + f.offset)
                         : f.size == 2 ? le::getI16(b + f.offset)
                                       : le::getI32(b + f.offset);
        EXPECT_EQ(v, f.value) << "offset " << f.offset;
    }
    EXPECT_EQ(le::getF64(b + 416), -3.0);
    EXPECT_EQ(le::getF64(b + 424), 1.0);
}

TEST(RecordingRequest, RemovingAnEntryMovesTheLaterOnesDown) {
    RecordingRequest r;
    for (int k = 0; k < 4; ++k) r.setVar(k, static_cast<std::int16_t>(10 + k), 1 + k);
    // The second argument is the number of entries in use: 12 and 13 move down one place and the
    // freed entry 3 is cleared.
    r.removeVar(1, 4);
    const int ids[] = {10, 12, 13, 0}, types[] = {1, 3, 4, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.varId(k), ids[k]) << k;
        EXPECT_EQ(r.varType(k), types[k]) << k;
    }
    // No entry follows index 2 of 3, so nothing moves and the entry is only cleared.
    r.removeVar(2, 3);  // the last one
    EXPECT_EQ(r.varId(1), 12);
    EXPECT_EQ(r.varId(2), 0);
    EXPECT_EQ(r.varType(2), 0);
}

}  // namespace
