// classifyWindowsVersion: the version table.
#include "windows_version_class.h"

int classifyWindowsVersion(const OsVersion& version) {
    if (!version.known) return 800;
    if (version.family == OsFamily::Windows9x) {
        if (version.minor == 0) return 950;
        if (version.minor == 10) return 980;
        if (version.minor == 90) return 999;
        return 800;
    }
    if (version.family == OsFamily::WindowsNT) {
        if (version.major == 3) return 1351;
        if (version.major == 4) return 1400;
        if (version.major == 5) return version.minor == 0 ? 2000 : 2010;
        // Vista and every later NT install like XP, through the shell's common folders. The
        // minor version is not looked at: without a compatibility section in the manifest,
        // Windows 8.1 and later report 6.2.
        if (version.major >= 6) return 2010;
    }
    return 800;
}
