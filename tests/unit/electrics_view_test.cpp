// The Electrics view: the formatting of an "elec" body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "intake/framing.h"
#include "resource.h"
#include "view_test_support.h"
#include "views/electrics_format.h"

namespace {

using ElecBody = SnapshotBody<kElecBodySize>;

// The readings are the nineteen doubles from offset 0 to 144; these are the amperes, the rest
// volts. The circuits are the words from 152 to 212, less the reserved word at 172.
constexpr int kLastReading = 144;
const int kAmpReadings[] = {24, 40, 56, 72, 88, 104, 120, 136, 144};
constexpr int kFirstCircuit = 152, kLastCircuit = 212, kReservedWord = 172;

bool isAmps(int offset) {
    return std::find(std::begin(kAmpReadings), std::end(kAmpReadings), offset) !=
           std::end(kAmpReadings);
}

// The controls whose texts differ from those of an all-zero body.
std::map<int, std::string> changedControls(const ElecBody& b) {
    const auto zero = textMap(formatElectrics(ElecBody{}.bytes));
    std::map<int, std::string> changed;
    for (const auto& [id, text] : textMap(formatElectrics(b.bytes)))
        if (zero.at(id) != text) changed.emplace(id, text);
    return changed;
}

TEST(ElectricsFormat, VoltsAndAmperesAsTheyArrive) {
    // Each reading alone changes one control of its own, to its own value (its offset plus a
    // fraction), so a field read from another offset or shown twice shows up.
    std::set<int> controls;
    for (int offset = 0; offset <= kLastReading; offset += 8) {
        ElecBody b;
        b.real(offset, offset + 0.456);
        const auto changed = changedControls(b);
        ASSERT_EQ(changed.size(), 1u) << "offset " << offset;
        char expected[32];
        std::snprintf(expected, sizeof expected, isAmps(offset) ? "%d.46 A" : "%d.46 V", offset);
        EXPECT_EQ(changed.begin()->second, expected) << "offset " << offset;
        EXPECT_TRUE(controls.insert(changed.begin()->first).second) << "offset " << offset;
    }

    const std::pair<double, const char*> volts[] = {
        {24.5, "24.50 V"}, {0.0, "0.00 V"}, {-1.234, "-1.23 V"}, {123.456, "123.46 V"}};
    for (auto [v, shown] : volts) {
        ElecBody one;
        one.real(8, v);
        EXPECT_EQ(textMap(formatElectrics(one.bytes)).at(IDC_ELEC_BATTERY_VOLT), shown);
    }
    ElecBody load;
    load.real(144, 3.456);
    EXPECT_EQ(textMap(formatElectrics(load.bytes)).at(IDC_ELEC_TOTAL_AMP), "3.46 A");
}

TEST(ElectricsFormat, ACircuitIsOnOnlyForExactlyOne) {
    // Every circuit shows "OFF" in an all-zero body.
    const auto zero = textMap(formatElectrics(ElecBody{}.bytes));
    EXPECT_EQ(
        std::count_if(zero.begin(), zero.end(), [](const auto& t) { return t.second == "OFF"; }),
        15);
    // A word of 1 turns exactly one control "ON", a control of its own: the neighbours stay off.
    // Any other word leaves every circuit off.
    std::set<int> controls;
    for (int offset = kFirstCircuit; offset <= kLastCircuit; offset += 4) {
        if (offset == kReservedWord) continue;
        ElecBody on;
        on.int32(offset, 1);
        const auto changed = changedControls(on);
        ASSERT_EQ(changed.size(), 1u) << "offset " << offset;
        EXPECT_EQ(changed.begin()->second, "ON") << "offset " << offset;
        EXPECT_EQ(zero.at(changed.begin()->first), "OFF") << "offset " << offset;
        EXPECT_TRUE(controls.insert(changed.begin()->first).second) << "offset " << offset;
        for (std::int32_t word : {2, 0, -1, 0x101}) {
            ElecBody off;
            off.int32(offset, word);
            EXPECT_TRUE(changedControls(off).empty()) << "word " << word << " at " << offset;
        }
    }
}

TEST(ElectricsFormat, EveryControlOnceAndTheReservedWordUnread) {
    ElecBody zero, filled;
    filled.fill(172, 176, 0xFF);
    filled.int32(172, 1);
    const ViewTexts texts = formatElectrics(filled.bytes);
    EXPECT_EQ(textMap(texts), textMap(formatElectrics(zero.bytes)));
    EXPECT_EQ(texts.size(), 34);
}

}  // namespace
