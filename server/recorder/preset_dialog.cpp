// The "Save preset" dialog: its name edit, OK and Cancel.
#include "recorder/preset_dialog.h"

#include <string>

#include "platform/files.h"
#include "recorder/number_reading.h"
#include "recorder/presets.h"
#include "resource.h"
#include "shell/slots/server_state.h"

namespace {

// Captures a slot's variable list with the numbers on screen as a Preset, then lets a modal dialog
// write it to a new file. The dialog holds its own Preset, so OK writes what was captured at
// opening; the server state supplies only the directory. OK checks the name, then that no such
// file exists, and then writes; a failure at any of these steps shows a message and leaves the
// dialog open. Cancel or a completed write closes it.
class SavePresetDialog : public DialogLogic {
  public:
    SavePresetDialog(ServerState& state, Preset preset)
        : state_(state), preset_(std::move(preset)) {}

    bool onCommand(DialogPort& port, int commandId, int) override {
        if (commandId == kCancelCommandId) {
            port.close();
            return true;
        }
        if (commandId != kOkCommandId) return false;
        const std::string name = port.getText(IDC_SP_NAME);
        if (!isPresetName(name)) {
            port.messageBox(
                "A preset name is 1 to 64 letters, digits, spaces, '-' and '_', with no space at "
                "either end",
                "Error", MessageIcon::Error);
            return true;
        }
        const std::string path = presetPath(state_.serverDir, name);
        std::string existing;
        // Only whether the file opens matters, hence the limit of one byte: any result but
        // CannotOpen counts as a taken name, so an existing preset is not overwritten.
        if (files::readWholeFile(path, 1, existing) != files::FileRead::CannotOpen) {
            port.messageBox(
                ("A preset named " + name + " exists already: choose another name").c_str(),
                "Error", MessageIcon::Error);
            return true;
        }
        files::createDirectory(presetsFolder(state_.serverDir));
        if (!writePresetFile(path, preset_)) {
            // A half-written preset would not read back; it goes again.
            files::removeFile(path);
            port.messageBox(("Cannot write the preset " + path).c_str(), "Error",
                            MessageIcon::Error);
            return true;
        }
        port.close();
        return true;
    }

  private:
    ServerState& state_;
    Preset preset_;
};

}  // namespace

void openSavePreset(DialogPort& owner, ServerState& state, int slot) {
    UserSlot& s = state.slots.slot(slot);
    if (s.recordVarCount == 0) {
        owner.messageBox("No variables to register are set", "ERROR", MessageIcon::Error);
        return;
    }
    Preset preset = presetOfSlot(s);
    // The numbers on screen, which Register would take.
    preset.delayMs = readWholeNumber(owner.getText(IDC_FR_DELAY));
    preset.measureCount = readWholeNumber(owner.getText(IDC_FR_MEASURE));
    // The edits can hold a negative number, but readCount refuses a sign: a file with "delay -5"
    // would not read back.
    if (preset.delayMs < 0) preset.delayMs = 0;
    if (preset.measureCount < 0) preset.measureCount = 0;
    owner.runModalDialog(IDD_SAVE_PRESET, new SavePresetDialog(state, std::move(preset)));
}
