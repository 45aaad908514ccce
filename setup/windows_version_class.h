// The Windows version classes that decide whether Setup runs and how it was classified.
#pragma once

enum class OsFamily { Windows9x, WindowsNT, Other };

// The operating system's version information; `known` is false when it could not be read.
struct OsVersion {
    bool known;
    OsFamily family;
    unsigned major;
    unsigned minor;
};

// Version classes: 950, 980, 999 (9x minor 0, 10, 90), 1351 (NT 3), 1400 (NT 4), 2000 (NT 5.0),
// 2010 (NT 5.x and every NT from 6.0, Vista, on), 800 for anything else or an unreadable version.
int classifyWindowsVersion(const OsVersion& version);

// The class of the running system (the Win32 adapter reads the version information).
int windowsVersionClass();
