// The inbound framing: sections split at every kind of place, stray bytes, "quit", and the
// property that cutting a stream anywhere changes nothing.
#include "intake/framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "recording_intake.h"
#include "wire_bytes.h"

namespace {

using Calls = std::vector<std::string>;
using Bytes = std::string;

constexpr int kSampleSize = 12;
constexpr int kZone = 3, kZoneSize = 16, kEmptyZone = 5, kWideZone = 7;

// A body of n bytes that differs with the seed.
Bytes body(int n, int seed) {
    Bytes b(static_cast<std::size_t>(n), '\0');
    for (int k = 0; k < n; ++k) b[k] = static_cast<char>((k * 7 + seed * 13) & 0xFF);
    return b;
}

Bytes navi(int seed = 1) {
    return "navi" + body(kNavBodySize, seed);
}
Bytes cont(std::uint32_t v) {
    return "cont" + wire::u32(v);
}
Bytes regd(int seed = 1) {
    return "regd" + body(kSampleSize, seed);
}
Bytes tran(int zone, int dataSize, int seed = 1) {
    return "tran" + wire::u32(static_cast<std::uint32_t>(zone)) + body(32 - 4, seed) +
           body(dataSize, seed + 1);
}

// One stream's framing, with its own sample and zone sizes and recording handlers.
struct Framer {
    explicit Framer(int sampleSize = kSampleSize) : sampleSize(sampleSize) {
        zones[kZone].zoneSampleSize = kZoneSize;
        zones[kEmptyZone].zoneSampleSize = 0;
        zones[kWideZone].zoneSampleSize = kMaxSampleBytes;
    }

    // Frames one block; false when it was "quit".
    bool frame(const Bytes& b) {
        return frameBlock(framing, sizes, 0, reinterpret_cast<const unsigned char*>(b.data()),
                          static_cast<int>(b.size()), handlers, errors);
    }
    // Feeds the blocks one by one; stops after "quit" released the slot.
    Calls feed(const std::vector<Bytes>& blocks) {
        for (const Bytes& b : blocks) {
            if (!frame(b)) break;
        }
        return handlers.calls;
    }

    bool idle() const { return framing.start == framing.end; }

    FramingState framing;
    std::atomic<std::int32_t> sampleSize;
    ZoneFormat zones[kMaxZones] = {};
    const SectionSizes sizes{sampleSize, zones};
    RecordingIntake handlers;
    std::atomic<std::int32_t> errors{0};
};

// What the whole stream gives in one block, with a fresh slot.
Calls whole(const Bytes& stream) {
    return Framer().feed({stream});
}

TEST(Framing, SectionsSplitAnywhereAreHandledOnceWhenComplete) {
    const Bytes n = navi(), t = tran(kZone, kZoneSize), z = tran(kEmptyZone, 0);
    const struct {
        const char* name;
        std::vector<Bytes> blocks;
        Bytes stream;
    } cases[] = {
        {"tag 1+3", {n.substr(0, 1), n.substr(1)}, n},
        {"tag 2+2", {n.substr(0, 2), n.substr(2)}, n},
        {"tag 3+1", {n.substr(0, 3), n.substr(3)}, n},
        {"tag 1+1+2", {n.substr(0, 1), n.substr(1, 1), n.substr(2)}, n},
        {"navi 100+328", {n.substr(0, 100), n.substr(100)}, n},
        {"tran inside header", {t.substr(0, 20), t.substr(20)}, t},
        {"tran tag split", {t.substr(0, 2), t.substr(2)}, t},
        {"tran at byte 36", {t.substr(0, 36), t.substr(36)}, t},
        {"tran inside data", {t.substr(0, 41), t.substr(41)}, t},
        {"tran every byte", {}, t},
        {"cont value later",
         {cont(0x12345678).substr(0, 6), cont(0x12345678).substr(6)},
         cont(0x12345678)},
        {"cont tag split", {"co", "nt" + wire::u32(7)}, cont(7)},
        {"regd split", {regd().substr(0, 9), regd().substr(9)}, regd()},
        {"regs split", {"r", "egs"}, "regs"},
    };
    for (const auto& c : cases) {
        Framer f;
        std::vector<Bytes> blocks = c.blocks;
        if (blocks.empty())
            for (char ch : c.stream) blocks.push_back(Bytes(1, ch));
        // Nothing is handled before the last byte arrives.
        const std::vector<Bytes> allButLast(blocks.begin(), blocks.end() - 1);
        EXPECT_TRUE(f.feed(allButLast).empty()) << c.name;
        EXPECT_EQ(f.feed({blocks.back()}), whole(c.stream)) << c.name;
        EXPECT_EQ(f.feed({}).size(), 1u) << c.name;
        EXPECT_EQ(f.errors, 0) << c.name;
        EXPECT_TRUE(f.idle()) << c.name;
    }
    // A zone without data is written as soon as its header is complete.
    Framer f;
    EXPECT_EQ(f.feed({z.substr(0, 35)}), Calls{});
    EXPECT_EQ(f.feed({z.substr(35)}).size(), 1u);
}

TEST(Framing, OneBlockWithAcknowledgementSnapshotAndQuit) {
    Framer f;
    const Calls calls = f.feed({cont(0x00030401) + navi() + "quit" + regd()});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "cont 00030401");
    EXPECT_EQ(calls[1].substr(0, 8), "navi 424");
    EXPECT_EQ(calls[2], "quit");  // the rest of the block is not looked at
}

TEST(Framing, QuitSplitAcrossBlocksReleasesWhenComplete) {
    Framer f;
    EXPECT_TRUE(f.feed({"qu"}).empty());
    const Bytes rest = "it" + navi();
    EXPECT_FALSE(f.frame(rest));
    EXPECT_EQ(f.handlers.calls, Calls{"quit"});
}

TEST(Framing, StrayBytesAreSkippedAndCounted) {
    Framer f;
    EXPECT_EQ(f.feed({cont(1) + "xyz" + "regs" + "\x01\x02" + "rege"}),
              (Calls{"cont 00000001", "regs", "rege"}));
    EXPECT_EQ(f.errors, 5);
    // Tags are case-sensitive and need all four bytes.
    f.feed(
        {"NAVIregsnav"
         "regs"});
    EXPECT_EQ(f.errors, 5 + 7);
}

TEST(Framing, StrayBytesAtABlockEndMakeABadCommandAndTheNextBlockIsScannedWhole) {
    Framer f;
    EXPECT_EQ(f.feed({"regs" + Bytes("ab")}), Calls{"regs"});
    EXPECT_EQ(f.framing.end - f.framing.start, 2);  // held as the start of a tag
    EXPECT_EQ(f.feed({"regs" + cont(9)}), (Calls{"regs", "bad", "regs", "cont 00000009"}));
    EXPECT_EQ(f.errors, 0);  // the dropped tag bytes are not counted
    EXPECT_TRUE(f.idle());
    // The same with the start of the tag in two receives.
    Framer g;
    EXPECT_EQ(g.feed({"regs" + Bytes("a"), "b", "regs" + cont(9)}),
              (Calls{"regs", "bad", "regs", "cont 00000009"}));
    EXPECT_EQ(g.errors, 0);
}

TEST(Framing, TranOutsideTheZoneTableIsSkippedAsUnreadable) {
    for (std::uint32_t zone : {128u, 0xFFFFFFFFu, 1000000u}) {
        Framer f;
        const Bytes bad = "tran" + wire::u32(zone) + body(28, 1);
        EXPECT_EQ(f.feed({bad + "regs"}), Calls{"regs"}) << zone;
        EXPECT_EQ(f.errors, 36) << zone;
        // The same across blocks, the header completed in the second one.
        EXPECT_EQ(f.feed({bad.substr(0, 10), bad.substr(10) + "rege"}), (Calls{"regs", "rege"}));
        EXPECT_EQ(f.errors, 72) << zone;
    }
}

TEST(Framing, TheLargestSectionsAreAssembledWhole) {
    const Bytes sample = "regd" + body(kMaxSampleBytes, 4);
    const Bytes crossing = tran(kWideZone, kMaxSampleBytes, 5);
    Framer split(kMaxSampleBytes), one(kMaxSampleBytes);
    const Calls calls =
        split.feed({sample.substr(0, 1000), sample.substr(1000, 1500),
                    sample.substr(2500) + crossing.substr(0, 3000), crossing.substr(3000)});
    EXPECT_EQ(calls, one.feed({sample + crossing}));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].substr(0, 9), "regd 3072");
    EXPECT_EQ(calls[1].substr(0, 9), "tran 3108");
}

// A stream of random sections of every kind but "quit".
Bytes randomStream(std::mt19937& random, int sections) {
    Bytes stream;
    for (int k = 0; k < sections; ++k) {
        switch (random() % 9) {
            case 0:
                stream += navi(k);
                break;
            case 1:
                stream += "radi" + body(kRadioBodySize, k);
                break;
            case 2:
                stream += "elec" + body(kElecBodySize, k);
                break;
            case 3:
                stream += "gpsd" + body(kGpsBodySize, k);
                break;
            case 4:
                stream += cont(static_cast<std::uint32_t>(random()));
                break;
            case 5:
                stream += regd(k);
                break;
            case 6:
                stream += tran(kZone, kZoneSize, k);
                break;
            case 7:
                stream += tran(kEmptyZone, 0, k);
                break;
            case 8:
                stream += random() % 2 ? "regs" : "rege";
                break;
        }
    }
    return stream;
}

TEST(Framing, CuttingAStreamAnywhereGivesTheSameCalls) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 200; ++round) {
        const Bytes stream = randomStream(random, 1 + static_cast<int>(random() % 12));
        const Calls expected = whole(stream);
        std::vector<Bytes> blocks;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t piece = 1 + random() % (round % 2 ? 8 : 600);
            blocks.push_back(stream.substr(at, piece));
            at += piece;
        }
        Framer f;
        ASSERT_EQ(f.feed(blocks), expected) << "round " << round;
        EXPECT_EQ(f.errors, 0);
    }
}

// Received in place, as the connection thread does, many times past the area's end: the start of
// a cut section moves back to the area's start, and every receive has its room.
TEST(Framing, AStreamManyAreasLongIsReceivedInPlaceAsAWhole) {
    std::mt19937 random(20261225);
    const Bytes stream = randomStream(random, 4000);
    ASSERT_GT(stream.size(), 4u * kReceiveAreaSize);
    Framer f;
    for (std::size_t at = 0; at < stream.size();) {
        int room = 0;
        unsigned char* to = receiveRoom(f.framing, room);
        ASSERT_EQ(room, kRecvBlockMax);
        ASSERT_LE(to + room, f.framing.area + kReceiveAreaSize);
        // Mostly small receives, now and then one that fills the room.
        std::size_t piece = random() % 8 ? 1 + random() % 300 : static_cast<std::size_t>(room);
        piece = std::min(piece, stream.size() - at);
        std::memcpy(to, stream.data() + at, piece);
        ASSERT_TRUE(
            frameReceived(f.framing, f.sizes, 0, static_cast<int>(piece), f.handlers, f.errors));
        at += piece;
    }
    EXPECT_EQ(f.handlers.calls, whole(stream));
    EXPECT_EQ(f.errors, 0);
    EXPECT_TRUE(f.idle());
}

// A sample's length is the recorder's sample size when its tag came, whenever its end comes.
TEST(Framing, ACutSampleKeepsTheLengthItsTagFixed) {
    const Bytes sample = regd(3);
    Framer f;
    EXPECT_EQ(f.feed({sample.substr(0, 6)}), Calls{});
    f.sampleSize = kSampleSize + 8;
    EXPECT_EQ(f.feed({sample.substr(6) + "regs"}), whole(sample + "regs"));
}

}  // namespace
