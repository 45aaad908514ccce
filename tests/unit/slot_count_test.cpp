// Reading the slot count from the text of Vslot.dat.
#include "shell/slot_count.h"

#include <gtest/gtest.h>

#include <climits>

// Runs parseSlotCount over a table of texts: the prefix sets the base, so 010 is 8 and 0x10 is 16,
// reading stops at the first foreign character, and negative or unreadable text gives 0.
TEST(SlotCount, ReadsLikeFormattedStreamInput) {
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"4", 4},
        {"  \n\t4\n", 4},
        {"010", 8},
        {"0x10", 16},
        {"0X1f", 31},
        {"+5", 5},
        {"12abc", 12},
        {"text", 0},
        {"", 0},
        {"-3", 0},
        {"0", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", 0},
        {"2147483647", INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSlotCount(c.text), c.expected) << '"' << c.text << '"';
}
