// The folder chooser (dialog 109): drives and folders as the directory listing writes them.
#pragma once

#include <string>
#include <vector>

#include "dialog/dialog_port.h"
#include "install_state.h"
#include "platform/wizard_shell.h"

// The listing of path: "[..]" below a drive's root, "[name]" for each folder (in name order)
// and "[-x-]" for each drive. False when the path cannot be listed.
bool listChooserEntries(WizardShell& shell, const std::string& path,
                        std::vector<std::string>& entries);

// The path that selecting `entry` in the listing of `shown` leads to ("" for an entry that is
// neither a drive nor a folder); `isDrive` tells which it was.
std::string chooserTarget(const std::string& shown, const std::string& entry, bool& isDrive);

class FolderChooser : public DialogLogic {
  public:
    FolderChooser(InstallState& state, WizardShell& shell) : state_(state), shell_(shell) {}
    void onInit(DialogPort& port) override;
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;

  private:
    bool list(DialogPort& port, const std::string& path);

    InstallState& state_;
    WizardShell& shell_;
};
