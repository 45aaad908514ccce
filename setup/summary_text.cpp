// summaryText: the summary, line by line.
#include "summary_text.h"

// Joins fixed headings, blank lines and the user's settings, ending each line with CR LF, the line
// break that a Windows edit control needs.
std::string summaryText(const InstallState& state) {
    std::string text;
    for (const std::string& line :
         {std::string("Type setup:"), std::string(), std::string("  Typical"), std::string(),
          std::string("Destination folders:"), std::string(), "  " + state.installFolder,
          std::string(), std::string("User information:"), std::string(),
          "  User: " + state.userName, "  Company info: " + state.organisation})
        text += line + "\r\n";
    return text;
}
