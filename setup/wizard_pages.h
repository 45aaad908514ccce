// The logic of the wizard's eight pages.
#pragma once

#include "dialog/dialog_port.h"
#include "install_state.h"
#include "platform/wizard_shell.h"

// The command that the "Installing" page receives when the install worker has finished (the
// adapter turns the registered message "INSTALL_END" into it).
constexpr int kInstallEndCommand = 0x7E00;

// The logic of page 0 to 7, to be opened as dialog kFirstPageDialog + page; nullptr outside.
DialogLogic* makePage(int page, InstallState& state, WizardShell& shell);

// The page the message loop should create now, or -1: the page number when it differs from the
// current page and lies in 0 to 7.
int pageToCreate(const InstallState& state);
