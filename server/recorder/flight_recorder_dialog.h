// The "Flight recorder on file" window (dialog 109): the selected user's recording list and
// settings, Register and Stop register.
#pragma once

#include "dialog/dialog_port.h"

struct Preset;
struct ServerState;
struct UserSlot;

class FlightRecorderDialog : public DialogLogic {
  public:
    explicit FlightRecorderDialog(ServerState& state) : state_(state) {}

    // Registers the window in entry kFlightRecorderEntry of the selected slot (closing at once when
    // the user is gone) and shows the slot's settings in the state its recording is in.
    void onInit(DialogPort& port) override;
    // The window's buttons; Close (8) is the only way out, the close box and Escape do nothing.
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;
    // The client ended slot's recording: back to Ready, Fix number, when this window shows that
    // slot.
    bool onRecordingEnded(DialogPort& port, int slot) override;

  private:
    enum class View { ReadyFixNumber, ReadyCondition, Recording };

    UserSlot& slot();
    void show(DialogPort& port, View view);
    void addVariable(DialogPort& port, int code);
    void openPrecision(DialogPort& port);
    void removeVariable(DialogPort& port);
    void pickConditionVariable(DialogPort& port, int condition);
    void notClicked(DialogPort& port);
    void registerFlight(DialogPort& port);
    void stopRegister(DialogPort& port);
    // "Debrief preset" and "Load preset...": the preset's list, formats, delay and measure count
    // in the slot and on screen, Ready in Fix number.
    void showPreset(DialogPort& port, const Preset& preset);
    void loadPreset(DialogPort& port);
    // Ready, Fix number: after the recording ended.
    void showReady(DialogPort& port);
    void close(DialogPort& port);

    ServerState& state_;
    int slot_ = -1;
};

// The User Manager's "Flight recorder on file": opens the window unless it is open.
void openFlightRecorder(DialogOwner& owner, ServerState& state);
