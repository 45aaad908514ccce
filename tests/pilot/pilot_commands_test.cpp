// The pilot's command framing: the stream cut into commands, and the protocol guide's lengths.
#include <gtest/gtest.h>

#include <string>

#include "command_reader.h"
#include "options.h"
#include "pilot_test_support.h"

using namespace pilot;

// Eight commands and three stray bytes are joined into one stream, which is fed to a fresh reader
// in pieces of four different sizes. Tags, payloads and the stray count must come out the same
// each time.
TEST(PilotCommands, StreamIsCutIntoCommandsHoweverItArrives) {
    FlightOptions o;
    Bytes stream = bytesOf("radi");
    Bytes eng = bytesOf("eng2");
    // The resize zero-fills the eight bytes after the tag; the mode then goes to offset 4 and the
    // action to offset 8.
    eng.resize(12);
    putI32(eng.data() + 4, kModeForce);
    putI32(eng.data() + 8, kActionOpenValve);
    stream.insert(stream.end(), eng.begin(), eng.end());
    stream.insert(stream.end(), {'x', 'y', 'z'});  // three stray bytes
    Bytes regs = bytesOf("regs");
    const Bytes block = requestBlock({{73, kTypeN}}, 100, 5);
    // "navi" sits between the "regs" tag and its block, so it is complete first and comes before
    // "regs" in the expected order.
    regs.insert(regs.end(), {'n', 'a', 'v', 'i'});  // the poll thread's request between the cycles
    regs.insert(regs.end(), block.begin(), block.end());
    stream.insert(stream.end(), regs.begin(), regs.end());
    Bytes loat = bytesOf("loat");
    const Bytes upload = squareUpload(o);
    loat.insert(loat.end(), upload.begin(), upload.end());
    stream.insert(stream.end(), loat.begin(), loat.end());
    // The length 8 is given because the text contains zero bytes; without it the string would end
    // after \x03, at 5 bytes.
    for (const std::string& t :
         {std::string("actt\x03\0\0\0", 8), std::string("deat"), std::string("quit")})
        stream.insert(stream.end(), t.begin(), t.end());

    const std::vector<std::string> expected = {"radi", "eng2", "navi", "regs",
                                               "loat", "actt", "deat", "quit"};
    // Pieces of 1 and 3 bytes split the four-byte tags themselves, and the last piece may be
    // shorter than the rest.
    for (std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
        CommandReader reader;
        std::vector<Command> got;
        for (std::size_t at = 0; at < stream.size(); at += piece)
            reader.feed(stream.data() + at, std::min(piece, stream.size() - at), got);
        std::vector<std::string> tags;
        for (const auto& c : got) tags.push_back(c.tag);
        EXPECT_EQ(tags, expected) << "pieces of " << piece;
        EXPECT_EQ(reader.unknownBytes(), 3u);
        EXPECT_EQ(reader.pending(), 0u);
        // Stops here on a wrong count, since the lines below index up to got[5].
        ASSERT_EQ(got.size(), expected.size());
        // A payload starts after the four tag bytes.
        EXPECT_EQ(got[1].payload, Bytes(eng.begin() + 4, eng.end()));
        EXPECT_EQ(got[3].payload, block);
        EXPECT_EQ(got[4].payload, upload);
        EXPECT_EQ(getI32(got[5].payload.data()), 3);
    }
}

TEST(PilotDocs, ProtocolGuideListsEveryCommandWithItsLength) {
    const Bytes doc = readFile(std::string(KES_EXAMPLES_DIR) + "/../docs/protocol.md");
    const std::string text(doc.begin(), doc.end());
    for (const char* tag : kReceivedTags) {
        const int len = fixedCommandLength(reinterpret_cast<const std::uint8_t*>(tag));
        // The row is searched for character by character, so the guide's table must keep this
        // spacing, and a negative length must be written there as "variable".
        const std::string row = std::string("| \"") + tag + "\" | " +
                                (len < 0 ? std::string("variable") : std::to_string(len)) + " |";
        EXPECT_NE(text.find(row), std::string::npos) << row;
    }
}
