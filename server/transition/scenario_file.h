// A zone file's scenario: the text file beside it of the same name with ".scenario" ("class.bin"
// and "class.scenario"), one action a line, read with the zone file at Open, Add load and the
// Board's "Zones...".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/slots/scenario.h"
#include "shell/slots/zone_shape.h"

constexpr std::size_t kMaxScenarioBytes = 64 * 1024;

// The scenario's path beside the zone file: its name's extension, if any, replaced.
std::string scenarioPathFor(const std::string& zonePath);

// What a scenario file gave: its actions (zones as the file numbers them, from 1), or the first
// fault, as the operator is told it ("class.scenario line 3: ...").
struct ScenarioRead {
    std::vector<ScenarioAction> actions;
    std::string error;  // "" when read (or when there is no scenario)
    bool ok() const { return error.empty(); }
};

// The lines, for the zone file's `zones`; `name` names the file in the error.
//   zone N [face F]: fail engine E       E from 1 to 4
//   zone N [face F]: alert "TEXT"
//   zone N [face F]: start preset NAME   NAME of letters, digits, spaces, '-' and '_'
// N from 1 to the number of zones, F one of zone N's faces (0 to v - 1 its sides, v its floor,
// v + 1 its ceiling, for v vertices); a face left out means any. Blank lines and lines whose first
// character (after spaces) is '#' are left out.
ScenarioRead parseScenario(std::string_view text, const std::vector<ZoneShape>& zones,
                           const std::string& name);

// The scenario beside the zone file at zonePath; none (no actions, no error) when it has no
// scenario file.
ScenarioRead readScenarioFile(const std::string& zonePath, const std::vector<ZoneShape>& zones);
