// Formats the fields of an "elec" body into the Electrics view's control texts.
#include "views/electrics_format.h"

#include "base/little_endian.h"
#include "resource.h"

namespace {

// Turns the raw bytes of one snapshot body into control texts by running through two tables. Each
// row pairs a byte offset with a control, and readings also carry their printf format.
// formatElectrics takes the 8-byte doubles first and then the 4-byte circuit words, collecting the
// texts in a ViewTexts. The last word ends at byte 216, and no length is checked, so the caller
// must supply a full body.
struct Reading {
    int offset;
    int control;
    const char* format;
};

// The width is only a minimum: 5 gives "5.00 V" and 115.257 gives "115.26 V".
constexpr const char* kVolts = "%3.2f V";
constexpr const char* kAmps = "%2.2f A";

// The doubles lie back to back, 8 bytes apart; the last, at 144, ends at 152, where the circuit
// words begin.
constexpr Reading kReadings[] = {
    {0, IDC_ELEC_BATTERY_LOAD, kVolts},        {8, IDC_ELEC_BATTERY_VOLT, kVolts},
    {16, IDC_ELEC_BUS_VOLT, kVolts},           {24, IDC_ELEC_BUS_AMP, kAmps},
    {32, IDC_ELEC_HOT_BUS_VOLT, kVolts},       {40, IDC_ELEC_HOT_BUS_AMP, kAmps},
    {48, IDC_ELEC_GEN1_VOLT, kVolts},          {56, IDC_ELEC_GEN1_AMP, kAmps},
    {64, IDC_ELEC_GEN2_VOLT, kVolts},          {72, IDC_ELEC_GEN2_AMP, kAmps},
    {80, IDC_ELEC_GEN3_VOLT, kVolts},          {88, IDC_ELEC_GEN3_AMP, kAmps},
    {96, IDC_ELEC_GEN4_VOLT, kVolts},          {104, IDC_ELEC_GEN4_AMP, kAmps},
    {112, IDC_ELEC_MAIN_BUS_VOLT, kVolts},     {120, IDC_ELEC_MAIN_BUS_AMP, kAmps},
    {128, IDC_ELEC_AVIONICS_BUS_VOLT, kVolts}, {136, IDC_ELEC_AVIONICS_BUS_AMP, kAmps},
    {144, IDC_ELEC_TOTAL_AMP, kAmps},
};

// The circuit words; bytes 172 to 175 are not read.
struct Circuit {
    int offset;
    int control;
};

constexpr Circuit kCircuits[] = {
    {152, IDC_ELEC_CIRCUIT_PANEL},    {156, IDC_ELEC_CIRCUIT_FLAPS},
    {160, IDC_ELEC_CIRCUIT_GEAR},     {164, IDC_ELEC_CIRCUIT_AUTOPILOT},
    {168, IDC_ELEC_CIRCUIT_AVIONICS}, {176, IDC_ELEC_CIRCUIT_GEAR_WARN},
    {180, IDC_ELEC_CIRCUIT_FEATHER},  {184, IDC_ELEC_CIRCUIT_AUTO_BRAKE},
    {188, IDC_ELEC_CIRCUIT_PITOT},    {192, IDC_ELEC_CIRCUIT_PROP_SYNC},
    {196, IDC_ELEC_CIRCUIT_HYD_PUMP}, {200, IDC_ELEC_CIRCUIT_STBY_VACUUM},
    {204, IDC_ELEC_MASTER_SWITCH},    {208, IDC_ELEC_MASTER_ALTERNATOR},
    {212, IDC_ELEC_CIRCUIT_MARKER},
};

}  // namespace

ViewTexts formatElectrics(const unsigned char* b) {
    ViewTexts t;
    for (const Reading& r : kReadings) t.format(r.control, r.format, le::getF64(b + r.offset));
    for (const Circuit& c : kCircuits) t.set(c.control, onOff(le::getI32(b + c.offset)));
    return t;
}
