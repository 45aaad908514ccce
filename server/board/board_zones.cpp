// The Board's "Zones..." dialog and the upload of one zone file to many users.
#include "board/board_zones.h"

#include <cstring>

#include "resource.h"
#include "shell/slots/server_state.h"
#include "transition/transition_commands.h"

namespace {

// Lets the operator choose a zone file, a check mode and either the selected user or all admitted
// ones, then uploads the file to them one after the other. The upload button gathers slot and
// serial pairs under the slot table's lock, hands them to uploadZonesToUsers once the lock is
// released, and shows the text boardZonesSummary makes of the results before the dialog closes.
// The chosen path lives in the caller's buffer, so it outlasts the dialog.
struct ModeButton {
    int id;
    std::int32_t mode;
};
constexpr ModeButton kModeButtons[] = {
    {IDC_BZ_SEMISPACE, kSemispace},
    {IDC_BZ_SEMISPACE_PRECHECK, kSemispacePrecheck},
    {IDC_BZ_COLLISION, kCollision},
    {IDC_BZ_COLLISION_PRECHECK, kCollisionPrecheck},
};

// Cuts after the last slash of either kind: "zones\north/a.txt" gives "a.txt". A path without a
// slash comes back whole, and one ending in a slash gives "".
std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class BoardZonesDialog : public DialogLogic {
  public:
    // `path` is kept as a pointer and the file dialog writes into it, so it must hold
    // kBoardZonesPathSize characters and outlive the dialog.
    BoardZonesDialog(ServerState& state, BoardZonesUser selected, char* path)
        : state_(state), selected_(selected), path_(path) {}

    void onInit(DialogPort& port) override {
        port.setText(IDC_BZ_PATH, path_);
        port.setReadOnly(IDC_BZ_PATH, true);
        port.setChecked(IDC_BZ_ALL, true);
        port.setEnabled(IDC_BZ_SELECTED, selected_.slot >= 0);
        port.setChecked(IDC_BZ_COLLISION, true);
    }

    bool onCommand(DialogPort& port, int commandId, int) override {
        switch (commandId) {
            case IDC_BZ_BROWSE:
                port.openFileDialog(path_, kBoardZonesPathSize);
                port.setText(IDC_BZ_PATH, path_);
                return true;
            case IDC_BZ_UPLOAD:
                upload(port);
                return true;
            case kCancelCommandId:
            case kCloseCommandId:
                port.close();
                return true;
            default:
                return false;
        }
    }

  private:
    void upload(DialogPort& port) {
        // Returns without closing, so the operator can browse for a file and press upload again.
        if (path_[0] == '\0') {
            port.messageBox("Choose a zone file first", "Warning", MessageIcon::Warning);
            return;
        }
        std::int32_t mode = kSemispace;  // no button checked
        for (const ModeButton& b : kModeButtons)
            if (port.isChecked(b.id)) mode = b.mode;
        std::vector<BoardZonesUser> users;
        if (port.isChecked(IDC_BZ_SELECTED)) {
            users.push_back(selected_);
        } else {
            SlotTable& table = state_.slots;
            // Held only while the pairs are gathered: the guard ends with this block, before the
            // first upload. A user may leave in between, which is why the serial is copied along
            // with the slot.
            SpinGuard guard(table.recordLock);
            for (int i = 0; i < table.slotCount; ++i)
                if (table.isAllocated(i) && table.slot(i).admitted.load() == kOn)
                    users.push_back({i, table.slot(i).serial});
        }
        const std::vector<BoardZonesResult> results =
            uploadZonesToUsers(state_, *this, port.handle(), path_, mode, users);
        // An empty list counts as refused: when nobody was admitted, or everyone left before their
        // turn, the box is a warning that says "0 of 0 users".
        bool refused = results.empty();
        for (const BoardZonesResult& r : results) refused = refused || !r.refusal.empty();
        port.messageBox(boardZonesSummary(path_, results).c_str(), refused ? "Warning" : "Info",
                        refused ? MessageIcon::Warning : MessageIcon::Information);
        port.close();
    }

    ServerState& state_;
    BoardZonesUser selected_;
    char* path_;
};

}  // namespace

// A user who cannot be registered is skipped without a result, so the returned list can be shorter
// than `users`.
std::vector<BoardZonesResult> uploadZonesToUsers(ServerState& state, DialogLogic& logic,
                                                 WindowHandle window, const std::string& path,
                                                 std::int32_t mode,
                                                 const std::vector<BoardZonesUser>& users) {
    std::vector<BoardZonesResult> results;
    for (const BoardZonesUser& u : users) {
        // Registered, the user's release closes this window first, and so waits for this turn.
        if (u.slot < 0 ||
            !registerSlotWindow(state.slots, u.slot, u.serial, kBoardZonesEntry, logic, window))
            continue;
        UserSlot& s = state.slots.slot(u.slot);
        BoardZonesResult r;
        // Copied while the registration holds the record, so the summary can still name a user who
        // leaves afterwards.
        r.callsign = s.callsign;
        r.refusal = uploadAndActivate(state, u.slot, path, mode).text;
        results.push_back(std::move(r));
        // Must come before the next turn: left registered, this user's release would close the
        // window during another user's upload.
        logic.clearRegistrations();
    }
    return results;
}

// The total is the number of results, not of users asked for. With three results, one of them
// refused, the first line ends in "2 of 3 users" and one line with the refused call-sign and its
// message follows.
std::string boardZonesSummary(const std::string& path, const std::vector<BoardZonesResult>& r) {
    std::size_t done = 0;
    for (const BoardZonesResult& x : r) done += x.refusal.empty();
    std::string text = baseName(path) + ": uploaded and activated for " + std::to_string(done) +
                       " of " + std::to_string(r.size()) + (r.size() == 1 ? " user" : " users");
    for (const BoardZonesResult& x : r)
        if (!x.refusal.empty()) text += "\n" + x.callsign + ": " + x.refusal;
    return text;
}

void openBoardZones(DialogOwner& owner, ServerState& state, BoardZonesUser selected, char* path) {
    owner.runModalDialog(IDD_BOARD_ZONES, new BoardZonesDialog(state, selected, path));
}
