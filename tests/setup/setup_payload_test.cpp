// The payload's layout and the payload tool that builds Data.dat from the five files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "payload_builder.h"
#include "payload_check.h"
#include "payload_layout.h"
#include "shell/slot_count.h"

namespace {

TEST(PayloadLayout, TheFiveFilesLieBackToBackWithTheirSizes) {
    // Written out as numbers rather than added up, so a changed size or order in the table shows.
    // Each offset is the one before plus its size: 610365 + 3 = 610368, and 610368 + 181010 =
    // 791378.
    const struct {
        const char* name;
        std::uint32_t offset, size;
    } expected[] = {
        {"Uinstall.exe", 0, 610365},          {"Vslot.dat", 610365, 3},
        {"Tab.pdf", 610368, 181010},          {"Server.pdf", 791378, 1303739},
        {"KES-Server.exe", 2095117, 1060864},
    };
    // Fatal, because the loop below indexes `expected` with the table's count.
    ASSERT_EQ(kPayloadEntries.size(), std::size(expected));
    for (std::size_t k = 0; k < kPayloadEntries.size(); ++k) {
        EXPECT_STREQ(kPayloadEntries[k].name, expected[k].name);
        EXPECT_EQ(kPayloadEntries[k].offset, expected[k].offset);
        EXPECT_EQ(kPayloadEntries[k].size, expected[k].size);
    }
}

TEST(PayloadLayout, EachByteBelongsToOneEntry) {
    // The cases stand on the borders: 610364 is the last byte of entry 0 and 610365 the first of
    // entry 1. 3155981 is 2095117 + 1060864, one past the last byte, and belongs to no entry.
    const struct {
        std::uint64_t offset;
        int entry;
    } cases[] = {{0, 0},       {610364, 0},  {610365, 1},  {610368, 2},
                 {2095116, 3}, {2095117, 4}, {3155980, 4}, {3155981, -1}};
    for (const auto& c : cases) EXPECT_EQ(payloadEntryAt(c.offset), c.entry) << c.offset;
}

// Gives each test a folder of its own holding five small input files, in the order of
// kPayloadEntries, and the path of an output that does not exist yet.
class PayloadBuilderTest : public ::testing::Test {
  protected:
    PayloadBuilderTest() {
        dir = std::filesystem::temp_directory_path() /
              ("kes-payload-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            inputs[k] = (dir / kPayloadEntries[k].name).string();
            // Half the slot plus one byte stays below the slot even for the smallest, 3 / 2 + 1 =
            // 2 of 3 bytes, so there is something to pad. A different letter for each file shows
            // one that lands in the wrong slot.
            write(inputs[k],
                  std::string(kPayloadEntries[k].size / 2 + 1, static_cast<char>('a' + k)));
        }
        output = (dir / "Data.dat").string();
    }
    ~PayloadBuilderTest() override { std::filesystem::remove_all(dir); }

    static void write(const std::string& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before buildPayload reads it. Binary mode keeps "\n" from becoming CR LF on Windows,
        // which would make "63\n" four bytes long.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir;
    std::array<std::string, kPayloadEntries.size()> inputs;
    std::string output;
};

TEST_F(PayloadBuilderTest, PadsEachFileToItsSlot) {
    // Fills its slot of 3 bytes exactly, so for this entry the padding compared below is an empty
    // string.
    write(inputs[1], "63\n");
    ASSERT_EQ(buildPayload(inputs, output), "");
    const std::string payload = read(output);
    ASSERT_EQ(payload.size(), kPayloadSize);
    EXPECT_EQ(payload.substr(610365, 3), "63\n");
    for (std::size_t k = 0; k < kPayloadEntries.size(); ++k) {
        const PayloadEntry& entry = kPayloadEntries[k];
        const std::string original = read(inputs[k]);
        EXPECT_EQ(payload.substr(entry.offset, original.size()), original) << entry.name;
        EXPECT_EQ(payload.substr(entry.offset + original.size(), entry.size - original.size()),
                  std::string(entry.size - original.size(), '\0'))
            << entry.name;
    }
}

TEST_F(PayloadBuilderTest, RefusesAFileLargerThanItsSlotAndKeepsTheOldPayload) {
    write(output, "old");
    // One byte more than the slot holds.
    write(inputs[3], std::string(1303740, 'x'));
    const std::string error = buildPayload(inputs, output);
    EXPECT_EQ(error,
              inputs[3] + " is 1303740 bytes, larger than Server.pdf's 1303739 bytes in Data.dat");
    EXPECT_EQ(read(output), "old");
}

TEST_F(PayloadBuilderTest, RefusesAMissingFile) {
    // The last input is the missing one: the four sound files before it must not leave a partial
    // output behind.
    std::filesystem::remove(inputs[4]);
    EXPECT_EQ(buildPayload(inputs, output), "cannot read " + inputs[4] + " (KES-Server.exe)");
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST(PayloadCheck, VslotDatPassesExactlyWhenTheServerReadsACountFromIt) {
    // `passes` and `slots` are separate because a count of 0 does not mean a refusal: "0", "-1"
    // and "0x" pass and give 0, while "abc" is refused. A prefix sets the base, so "010" is 8 and
    // "0x8" is 8.
    const struct {
        std::string text;  // padded with zero bytes to the entry's 3, as the payload tool does
        bool passes;
        std::int32_t slots;  // what the server makes of it
    } cases[] = {
        {"8", true, 8},
        {"63\n", true, 63},
        {" \n7", true, 7},
        {"0x8", true, 8},
        {"+8", true, 8},
        {"010", true, 8},
        {"8x", true, 8},
        {"0", true, 0},
        {"-1", true, 0},
        {"0x", true, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"x8", false, 0},
        {"+", false, 0},
        {"-x", false, 0},
        {"\n\t ", false, 0},
        {std::string("\0"
                     "8",
                     2),
         false, 0},
    };
    const PayloadEntry& vslot = kPayloadEntries[1];
    ASSERT_STREQ(vslot.name, "Vslot.dat");
    for (const auto& c : cases) {
        std::string bytes = c.text;
        bytes.resize(vslot.size, '\0');
        EXPECT_EQ(payloadEntryFault(vslot, bytes.data(), bytes.size()).empty(), c.passes)
            << '"' << c.text << '"';
        // c_str() adds the closing zero that "63\n" lacks, as its three characters fill the entry.
        EXPECT_EQ(parseSlotCount(bytes.c_str()), c.slots) << '"' << c.text << '"';
    }
}

}  // namespace
