// The variable catalogue: its rows and identifiers, the names of stored identifiers, the value
// widths and the sample size of a list.
#include "recorder/variable_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the catalogue's two numberings and the sizes derived from its entries. A simulator
// variable's identifier is its row plus one, so PLANE_ALTITUDE with identifier 73 sits in row 72,
// while the special rows at the end have negative identifiers. Value widths depend on the type
// code and, for special variables, on the identifier too; a list's sample size is the sum of those
// widths.
TEST(VariableCatalogue, LandmarkRowsHaveTheirIdentifiers) {
    const struct {
        const char* name;
        int identifier;
    } cases[] = {
        {"TICK18", 1},
        {"ADF_FREQUENCY", 16},
        {"ADF_EXTENDED_FREQUENCY", 18},
        {"COM_FREQUENCY", 23},
        {"NAV1_FREQUENCY", 24},
        {"NAV2_FREQUENCY", 27},
        {"TRANSPONDER_CODE", 38},
        {"PLANE_ALTITUDE", 73},
        {"COM_STBY_FREQUENCY", 617},
        {"COM2_FREQUENCY", 870},
        {"COM2_STBY_FREQUENCY", 871},
        {"NAV1_STBY_FREQUENCY", 872},
        {"NAV2_STBY_FREQUENCY", 873},
        {"TRAILING_EDGE_FLAPS0_RIGHT_ANGLE", 908},
    };
    for (const auto& c : cases) {
        const int row = c.identifier - 1;
        EXPECT_STREQ(VariableCatalogue::rowText(row), c.name);
        EXPECT_EQ(VariableCatalogue::identifierOfRow(row), c.identifier) << c.name;
        EXPECT_STREQ(VariableCatalogue::nameOfIdentifier(c.identifier), c.name);
    }
}

TEST(VariableCatalogue, HasNineHundredElevenRowsEndingWithTheSpecialOnes) {
    EXPECT_STREQ(VariableCatalogue::rowText(908), "---Special-Var----------");
    EXPECT_STREQ(VariableCatalogue::rowText(909), "System Time");
    EXPECT_STREQ(VariableCatalogue::rowText(910), "Oriented position");
    EXPECT_EQ(VariableCatalogue::rowText(911), nullptr);
    EXPECT_EQ(VariableCatalogue::rowText(-1), nullptr);
    // Every simulator row is a name of its own.
    std::vector<std::string> names;
    for (int row = 0; row < 908; ++row) {
        const char* text = VariableCatalogue::rowText(row);
        // The null check must stop the test before strlen is given the pointer.
        ASSERT_NE(text, nullptr) << row;
        ASSERT_GT(std::strlen(text), 0u) << row;
        names.emplace_back(text);
    }
    // Sorting brings equal names together, so comparing neighbours is enough to find a duplicate.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(VariableCatalogue, SpecialRowsAndTheSeparator) {
    // The separator row gives 0, the same answer as a row outside the catalogue, so 0 means that
    // there is no variable to add.
    const std::pair<int, int> rowToId[] = {{908, 0}, {909, -1}, {910, -2}, {911, 0}, {-1, 0}};
    for (const auto& [row, id] : rowToId) EXPECT_EQ(VariableCatalogue::identifierOfRow(row), id);
    // Rebuilt lists spell Oriented Position with a capital P.
    EXPECT_STREQ(VariableCatalogue::nameOfIdentifier(-1), "System Time");
    EXPECT_STREQ(VariableCatalogue::nameOfIdentifier(-2), "Oriented Position");
    for (int id : {0, 909, -3}) EXPECT_EQ(VariableCatalogue::nameOfIdentifier(id), nullptr) << id;
}

// Codes 255 and -1 are the same byte read as unsigned and as signed, and both mark a special
// variable. System Time then takes four 4-byte integers, 16 bytes, and Oriented Position three
// 8-byte doubles, 24 bytes. An unknown code, or a special code with an ordinary identifier, has
// width 0.
TEST(VariableCatalogue, ValueWidths) {
    const struct {
        int code, identifier, width;
    } cases[] = {
        {kValueN, 73, 8},  {kValueB, 1, 4}, {kValueE, 1, 4}, {kValueF, 1, 4}, {kValueD, 23, 4},
        {kValueC, 10, 16}, {255, -1, 16},   {255, -2, 24},   {-1, -1, 16},    {-1, -2, 24},
        {255, 5, 0},       {0, 1, 0},       {7, 1, 0},       {254, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueWidth(c.code, c.identifier), c.width) << c.code << " " << c.identifier;
}

// A minimal list with just the two accessors that sampleSize calls.
struct List {
    std::vector<std::pair<int, int>> entries;  // identifier, code
    int varId(int k) const { return entries[k].first; }
    int varType(int k) const { return entries[k].second; }
};

TEST(VariableCatalogue, SampleSizeAddsTheWidthsOfTheFirstEntries) {
    List list{{{73, kValueN}, {-2, 255}}};
    // 8 bytes for the altitude plus 24 for Oriented Position make 32, and the kValueC entry added
    // next brings 16 more. The count limits the sum, so entries beyond it are ignored.
    EXPECT_EQ(sampleSize(list, 2), 32);
    list.entries.push_back({12, kValueC});
    EXPECT_EQ(sampleSize(list, 3), 48);
    EXPECT_EQ(sampleSize(list, 1), 8);
    EXPECT_EQ(sampleSize(list, 0), 0);
}

}  // namespace
