// The Electrics view: the formatting of an "elec" body.
#include <gtest/gtest.h>

#include "intake/framing.h"
#include "resource.h"
#include "view_test_support.h"
#include "views/electrics_format.h"

namespace {

using ElecBody = SnapshotBody<kElecBodySize>;

struct Reading {
    int offset, controlId;
    bool amps;
};

const Reading kReadings[] = {
    {0, IDC_ELEC_BATTERY_LOAD, false},        {8, IDC_ELEC_BATTERY_VOLT, false},
    {16, IDC_ELEC_BUS_VOLT, false},           {24, IDC_ELEC_BUS_AMP, true},
    {32, IDC_ELEC_HOT_BUS_VOLT, false},       {40, IDC_ELEC_HOT_BUS_AMP, true},
    {48, IDC_ELEC_GEN1_VOLT, false},          {56, IDC_ELEC_GEN1_AMP, true},
    {64, IDC_ELEC_GEN2_VOLT, false},          {72, IDC_ELEC_GEN2_AMP, true},
    {80, IDC_ELEC_GEN3_VOLT, false},          {88, IDC_ELEC_GEN3_AMP, true},
    {96, IDC_ELEC_GEN4_VOLT, false},          {104, IDC_ELEC_GEN4_AMP, true},
    {112, IDC_ELEC_MAIN_BUS_VOLT, false},     {120, IDC_ELEC_MAIN_BUS_AMP, true},
    {128, IDC_ELEC_AVIONICS_BUS_VOLT, false}, {136, IDC_ELEC_AVIONICS_BUS_AMP, true},
    {144, IDC_ELEC_TOTAL_AMP, true},
};

const std::pair<int, int> kCircuits[] = {
    {152, IDC_ELEC_CIRCUIT_PANEL},    {156, IDC_ELEC_CIRCUIT_FLAPS},
    {160, IDC_ELEC_CIRCUIT_GEAR},     {164, IDC_ELEC_CIRCUIT_AUTOPILOT},
    {168, IDC_ELEC_CIRCUIT_AVIONICS}, {176, IDC_ELEC_CIRCUIT_GEAR_WARN},
    {180, IDC_ELEC_CIRCUIT_FEATHER},  {184, IDC_ELEC_CIRCUIT_AUTO_BRAKE},
    {188, IDC_ELEC_CIRCUIT_PITOT},    {192, IDC_ELEC_CIRCUIT_PROP_SYNC},
    {196, IDC_ELEC_CIRCUIT_HYD_PUMP}, {200, IDC_ELEC_CIRCUIT_STBY_VACUUM},
    {204, IDC_ELEC_MASTER_SWITCH},    {208, IDC_ELEC_MASTER_ALTERNATOR},
    {212, IDC_ELEC_CIRCUIT_MARKER},
};

TEST(ElectricsFormat, VoltsAndAmperesAsTheyArrive) {
    // Each reading gets its own value (its offset plus a fraction), so a field read from
    // another offset shows up.
    ElecBody b;
    for (const Reading& r : kReadings) b.real(r.offset, r.offset + 0.456);
    const auto texts = textMap(formatElectrics(b.bytes));
    for (const Reading& r : kReadings) {
        char expected[32];
        std::snprintf(expected, sizeof expected, r.amps ? "%d.46 A" : "%d.46 V", r.offset);
        EXPECT_EQ(texts.at(r.controlId), expected) << "offset " << r.offset;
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
    for (auto [word, shown] : {std::pair<std::int32_t, const char*>{1, "ON"},
                               {2, "OFF"},
                               {0, "OFF"},
                               {-1, "OFF"},
                               {0x101, "OFF"}}) {
        for (auto [offset, id] : kCircuits) {
            ElecBody b;
            b.int32(offset, word);
            const auto texts = textMap(formatElectrics(b.bytes));
            EXPECT_EQ(texts.at(id), shown) << "word " << word << " at " << offset;
            // The neighbours stay off: each circuit has its own word.
            for (auto [other, otherId] : kCircuits) {
                if (other != offset) {
                    EXPECT_EQ(texts.at(otherId), "OFF") << other;
                }
            }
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
