// The wizard's seam: what its pages need from the system beyond their own dialog port.
#pragma once

#include <string>
#include <vector>

#include "dialog/window_handle.h"

class WizardShell {
  public:
    virtual ~WizardShell() = default;

    // The name of the logged-on user, "" when it cannot be read.
    virtual std::string loggedOnUser() = 0;

    // Ends the program at once: the main window is destroyed, which ends the message loop.
    virtual void endProgram() = 0;

    // Starts the install worker for the "Installing" page `page`, whose status label and progress
    // bars it fills; false when the thread cannot be started.
    virtual bool startInstall(WindowHandle page) = 0;

    // The names of the folders directly inside `path` (without "." and ".."); false when the
    // path cannot be listed.
    virtual bool listFolders(const std::string& path, std::vector<std::string>& names) = 0;

    // The letters of the drives present, in order, lower case ("acd").
    virtual std::string driveLetters() = 0;
};
