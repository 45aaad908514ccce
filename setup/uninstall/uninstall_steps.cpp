// removeInstallation: the files, the folders Setup created, the shortcuts and the registry key.
#include "uninstall/uninstall_steps.h"

#include "install_state.h"
#include "payload_layout.h"
#include "shortcuts.h"

namespace {

// Undoes an installation from the same tables of payload files and shortcuts that describe it.
// Each place is emptied file by file before its folder is removed, since only empty folders can
// go. A failure is noted in a shared list and the work continues, and uninstallReport turns that
// list into the closing message. Things already missing are not failures, so a second run can
// finish an incomplete one.
void removeFile(UninstallSystem& system, const std::string& path,
                std::vector<std::string>& notRemoved) {
    if (system.exists(path) && !system.deleteFile(path)) notRemoved.push_back(path);
}

// Removes `folder` (reported when it stays) and then its parent when that is empty.
void removeFolders(UninstallSystem& system, const std::string& folder,
                   std::vector<std::string>& notRemoved) {
    // A folder that is already gone passes on to its parent; one that stays keeps the parent from
    // being empty, so the work stops there.
    if (system.exists(folder) && !system.removeFolder(folder)) {
        notRemoved.push_back(folder);
        return;
    }
    const std::size_t cut = folder.rfind('\\');
    // Keeps a drive root out: "C:\KES" has its backslash at 2 and stops, while "C:\A\KES" has it
    // at 4 and tries "C:\A".
    if (cut != std::string::npos && cut > 2) {
        const std::string parent = folder.substr(0, cut);
        if (system.exists(parent)) system.removeFolder(parent);  // kept while it holds anything
    }
}

}  // namespace

std::vector<std::string> removeInstallation(UninstallSystem& system,
                                            const UninstallPlaces& places) {
    std::vector<std::string> notRemoved;
    // An empty place is unknown and is skipped without being reported.
    if (!places.programFolder.empty()) {
        for (const PayloadEntry& entry : kPayloadEntries)
            removeFile(system, joinPath(places.programFolder, entry.name), notRemoved);
        removeFolders(system, places.programFolder, notRemoved);
    }
    if (!places.programsMenu.empty()) {
        const std::string menu = joinPath(places.programsMenu, kMenuSubfolder);
        for (const Shortcut& shortcut : kShortcuts)
            if (!shortcut.onDesktop) removeFile(system, joinPath(menu, shortcut.link), notRemoved);
        removeFolders(system, menu, notRemoved);
    }
    if (!places.desktop.empty()) {
        for (const Shortcut& shortcut : kShortcuts)
            if (shortcut.onDesktop)
                removeFile(system, joinPath(places.desktop, shortcut.link), notRemoved);
    }
    // The inner key goes first, because the outer one can be deleted only without subkeys; it is
    // kept while it holds anything else.
    if (!system.deleteMachineKey("LRK_PNW\\KES"))
        notRemoved.push_back("HKEY_LOCAL_MACHINE\\SOFTWARE\\LRK_PNW\\KES");
    else if (system.machineKeyEmpty("LRK_PNW"))
        system.deleteMachineKey("LRK_PNW");
    return notRemoved;
}

std::string uninstallReport(const std::vector<std::string>& notRemoved) {
    if (notRemoved.empty()) return "KES Server has been removed from your computer";
    std::string text = "KES Server has been removed, except for what could not be removed:";
    for (const std::string& item : notRemoved) text += "\r\n" + item;
    return text;
}
