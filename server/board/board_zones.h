// The Board's "Zones...": one zone file uploaded and activated, with the chosen check mode, for
// every admitted user or the selected row's user, and a summary of what each user got.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialog/dialog_port.h"

struct ServerState;

// The file chosen last, kept by the Board from one "Zones..." to the next.
constexpr int kBoardZonesPathSize = 260;

// The user of the Board's selected row: slot -1 for none.
struct BoardZonesUser {
    int slot = -1;
    std::uint32_t serial = 0;
};

// What one user got: its call-sign and, when the upload was refused, the message the Transition
// window would show for it.
struct BoardZonesResult {
    std::string callsign;
    std::string refusal;  // "" when uploaded and activated
};

// Uploads and activates the file for each user (slot and serial), one after the other, each as
// the Transition window's Add load and Activate would (transition/transition_commands.h,
// uploadAndActivate); a user that has left is left out. `logic` and `window` register in each
// user's kBoardZonesEntry while its turn lasts, so that its release waits for it.
std::vector<BoardZonesResult> uploadZonesToUsers(ServerState& state, DialogLogic& logic,
                                                 WindowHandle window, const std::string& path,
                                                 std::int32_t mode,
                                                 const std::vector<BoardZonesUser>& users);

// The summary box's text: the file's name and how many of the users got it, then one line for
// each user refused.
std::string boardZonesSummary(const std::string& path, const std::vector<BoardZonesResult>& r);

// Opens the "Zones" dialog modal over the Board; `path` keeps the file chosen.
void openBoardZones(DialogOwner& owner, ServerState& state, BoardZonesUser selected, char* path);
