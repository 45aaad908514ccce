// The user's folder name and the choice among ABC, ABC1 ... ABC9.
#include "net/user_folder.h"

#include <cctype>

#include "platform/files.h"

namespace {

// Turns a call-sign into one folder name, then claims a directory for it, with numbered variants
// as fallback. The device-name test uppercases a copy, so "com1" matches, while the five
// characters of "COM10" do not.
bool isReservedDeviceName(const std::string& name) {
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const kFixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* reserved : kFixed) {
        if (upper == reserved) return true;
    }
    return upper.size() == 4 &&
           (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
           upper[3] >= '0' && upper[3] <= '9';
}

}  // namespace

std::string userFolderName(const char* callsign) {
    std::string name;
    for (const char* p = callsign; *p != 0; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // Testing c < 0x80 first keeps the result for high bytes independent of the locale isalnum
        // uses.
        const bool kept = (c < 0x80 && std::isalnum(c)) || c == '-' || c == '_';
        name += kept ? static_cast<char>(c) : '_';
    }
    // An empty call-sign still gets a folder of its own inside UserData.
    if (name.empty() || isReservedDeviceName(name)) return "_" + name;
    return name;
}

std::string chooseUserFolder(const std::string& prefix, const std::string& name) {
    const std::string base = prefix + name;
    // Creating is itself the test for a free name: true means this call made the folder, so two
    // callers cannot both claim it.
    if (files::createDirectory(base)) return base;
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (files::createDirectory(base + digit)) return base + digit;
    }
    return base;
}
