// windowsVersionClass: the running system's version information, classified.
#include "dialog/win32/windows_headers.h"
#include "windows_version_class.h"

// Asks Windows for its version and passes the platform and the major and minor numbers on to
// classifyWindowsVersion, which picks the class.
int windowsVersionClass() {
    OSVERSIONINFOA info = {};
    // GetVersionExA fails unless the structure's size is set before the call.
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const bool known = GetVersionExA(&info) != 0;
#pragma GCC diagnostic pop
    OsFamily family = OsFamily::Other;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) family = OsFamily::Windows9x;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) family = OsFamily::WindowsNT;
    return classifyWindowsVersion({known, family, info.dwMajorVersion, info.dwMinorVersion});
}
