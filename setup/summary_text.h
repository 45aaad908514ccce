// The "Ready to install" page's summary of the settings.
#pragma once

#include <string>

#include "install_state.h"

// Twelve lines separated by CR LF and a final CR LF: type, folder, user and company.
std::string summaryText(const InstallState& state);
