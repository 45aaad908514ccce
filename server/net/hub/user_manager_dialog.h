// The User Manager panel (dialog 101) of the selected user.
#pragma once

#include <cstdint>

#include "dialog/dialog_port.h"

struct ServerState;

class UserManagerDialog : public DialogLogic {
  public:
    UserManagerDialog(ServerState& state, int slot, std::uint32_t serial)
        : state_(state), slot_(slot), serial_(serial) {}
    // Registers the panel in entry 0 of its slot and shows the user's data; closes at once when
    // the user was released since the row was picked.
    void onInit(DialogPort& port) override;
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;

  private:
    void goOut(DialogPort& port);
    void deleteUser(DialogPort& port);

    ServerState& state_;
    int slot_;
    std::uint32_t serial_;
};

// The main window's "User Manager" for the user of slot (record serial): opens the panel unless
// it is open.
void openUserManager(DialogOwner& owner, ServerState& state, int slot, std::uint32_t serial);
