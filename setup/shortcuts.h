// The shortcuts Setup makes and Uinstall removes: the Start-menu ones in one company subfolder and
// the desktop one.
#pragma once

// Below the shell's common Start-menu Programs folder.
constexpr const char* kMenuSubfolder = "LRK_PNW\\KES";

struct Shortcut {
    bool onDesktop;
    const char* link;
    const char* target;
    int systemProgressAfter;  // 0 to leave the bar
};

constexpr Shortcut kShortcuts[] = {
    {false, "KES-Server.lnk", "KES-Server.exe", 0}, {false, "Uinstall.lnk", "Uinstall.exe", 24},
    {false, "Server.lnk", "Server.pdf", 48},        {false, "Tab.lnk", "Tab.pdf", 72},
    {true, "KES-Server.lnk", "KES-Server.exe", 96},
};
