// The table of engine acknowledgement codes: groups of four, one code per engine or valve.
#include "console/engine_acknowledgement.h"

#include "resource.h"

namespace {

// Translates a numeric acknowledgement code into a status text and the control that shows it, and
// clears the forcing flags which that code ends. Codes 100 to 163 are computed from a table, four
// to a group, while 164 and 165 are handled on their own and clear nothing. The values here are
// single bits, so one group can release two kinds of forcing at once.
enum Clears : unsigned { kNone = 0, kFail = 1, kUnfail = 2, kOpen = 4, kClose = 8 };

struct CodeGroup {
    // The four status controls of a kind need consecutive ids, because the id is computed by
    // adding 0 to 3.
    int firstStatusId;  // status text of number 1; number n adds n - 1
    const char* text;
    unsigned clears;
};

// Codes 100 + 4 * g to 103 + 4 * g.
constexpr CodeGroup kGroups[] = {
    {IDC_EC_ENGINE_STATUS_1, "Failed", kNone},
    {IDC_EC_ENGINE_STATUS_1, "Forced Failed", kNone},
    {IDC_EC_ENGINE_STATUS_1, "Unforced Failed", kFail},
    {IDC_EC_ENGINE_STATUS_1, "Reactivated", kNone},
    {IDC_EC_ENGINE_STATUS_1, "Forced reactivated", kNone},
    {IDC_EC_ENGINE_STATUS_1, "Unforced reactivated", kUnfail},
    {IDC_EC_START_STATUS_1, "Started", kNone},
    {IDC_EC_ENGINE_STATUS_1, "No Engine", kFail | kUnfail},
    {IDC_EC_START_STATUS_1, "No Engine", kNone},
    {IDC_EC_VALVE_STATUS_1, "Opened", kNone},
    {IDC_EC_VALVE_STATUS_1, "Forced opened", kNone},
    {IDC_EC_VALVE_STATUS_1, "Unforced opened", kOpen},
    {IDC_EC_VALVE_STATUS_1, "Closed", kNone},
    {IDC_EC_VALVE_STATUS_1, "Forced closing", kNone},
    {IDC_EC_VALVE_STATUS_1, "Forced closing eliminated", kClose},
    {IDC_EC_VALVE_STATUS_1, "No Engine", kOpen | kClose},
};

constexpr long kFirstCode = 100;
constexpr long kAutoStarted = 164;
constexpr long kAutoNoEngine = 165;

}  // namespace

std::optional<EngineAcknowledgement> applyEngineAcknowledgement(ForcingTable& table, long code) {
    if (code == kAutoStarted) return EngineAcknowledgement{IDC_EC_AUTO_STATUS, "Started"};
    if (code == kAutoNoEngine)
        return EngineAcknowledgement{IDC_EC_AUTO_STATUS, "No engine to start"};
    // This keeps the index inside kGroups: code 163 gives group 15, the last of the 16. A new
    // group would run into the two automatic codes.
    if (code < kFirstCode || code >= kAutoStarted) return std::nullopt;
    // Code 110 is 10 past the first: 10 / 4 picks group 2, "Unforced Failed", and the remainder 2
    // picks the third engine, so failForced[2] is cleared.
    const CodeGroup& group = kGroups[(code - kFirstCode) / 4];
    const int i = static_cast<int>((code - kFirstCode) % 4);
    if (group.clears & kFail) table.failForced[i] = 0;
    if (group.clears & kUnfail) table.unfailForced[i] = 0;
    if (group.clears & kOpen) table.openForced[i] = 0;
    if (group.clears & kClose) table.closeForced[i] = 0;
    return EngineAcknowledgement{group.firstStatusId + i, group.text};
}
