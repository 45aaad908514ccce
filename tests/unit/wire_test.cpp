// What both ends of the wire agree on: the tag tables and the frequency rule read back as written.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "base/little_endian.h"
#include "wire/bcd.h"
#include "wire/tags.h"

namespace {

// Every tuneable frequency, written as the client writes it, reads back as itself; the digits
// are those after the leading 1.
TEST(WireBcd, EveryFrequencyReadsBackAsWritten) {
    for (int hundredths = 10000; hundredths <= 19999; ++hundredths) {
        const double mhz = hundredths / 100.0;
        const std::uint32_t bits = frequencyBcd(mhz);
        ASSERT_EQ(bcdNumber(bits), hundredths - 10000) << mhz;
        ASSERT_DOUBLE_EQ(bcdFrequencyMhz(bits), mhz);
    }
    EXPECT_EQ(frequencyBcd(122.70), 0x2270u);
    EXPECT_EQ(toBcd(-5), 0u);
    EXPECT_EQ(toBcd(12345), 0x9999u);  // held inside four digits
}

// A reader of either stream tells every tag from every other: each is four bytes without a NUL,
// none repeats, and its word is its bytes read little-endian.
TEST(WireTags, EachDirectionsTagsAreDistinctFourByteWords) {
    const WireTag inboundTags[] = {inbound::kQuit,         inbound::kRegs,
                                   inbound::kRege,         inbound::kRegd,
                                   inbound::kCont,         inbound::kTran,
                                   inbound::kSnapshots[0], inbound::kSnapshots[1],
                                   inbound::kSnapshots[2], inbound::kSnapshots[3]};
    std::set<std::uint32_t> seen;
    for (const WireTag& t : inboundTags) {
        EXPECT_EQ(std::strlen(t.text), 4u) << t.text;
        EXPECT_TRUE(seen.insert(tagWord(t.text)).second) << t.text;
        EXPECT_EQ(tagWord(t.text), le::getU32(reinterpret_cast<const unsigned char*>(t.text)));
    }
    seen.clear();
    for (const WireTag* t : outbound::kCommands) {
        EXPECT_EQ(std::strlen(t->text), 4u) << t->text;
        EXPECT_TRUE(seen.insert(tagWord(t->text)).second) << t->text;
    }
    EXPECT_EQ(seen.size(), 16u);
}

}  // namespace
