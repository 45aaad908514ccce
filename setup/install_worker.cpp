// The install worker's steps. Every read, write and size of the payload is checked, every folder
// of the path is created, and the shortcuts go into the shell's common folders; a failure says
// which file or shortcut failed.
#include "install_worker.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "payload_layout.h"
#include "shortcuts.h"

namespace {

// Length of the path's root ("C:\", "\\server\share\"), which is never created.
std::size_t rootLength(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && path[2] == '\\' ? 3 : 2;
    if (path.rfind("\\\\", 0) == 0) {
        const std::size_t share = path.find('\\', 2);
        if (share == std::string::npos) return path.size();
        const std::size_t end = path.find('\\', share + 1);
        return end == std::string::npos ? path.size() : end + 1;
    }
    return path.rfind('\\', 0) == 0 ? 1 : 0;
}

// Reads exactly size bytes; false on an error or an early end.
bool readExactly(InstallSystem& system, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::int64_t got = system.readPayload(buffer + done, size - done);
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::string damagedPayload(const PayloadEntry& entry) {
    return std::string("Cannot read ") + entry.name +
           " from data.dat: the file is damaged or incomplete";
}

// The programs out of Data.dat, each read and write checked: the payload's size first, so that a
// wrong Data.dat writes nothing.
bool copyPayload(InstallSystem& system, InstallView& view, const std::string& programFolder,
                 char* buffer) {
    const std::int64_t size = system.payloadSize();
    if (size >= 0 && size < std::int64_t{kPayloadSize}) {
        view.showError(damagedPayload(kPayloadEntries[payloadEntryAt(size)]));
        return false;
    }
    if (size > std::int64_t{kPayloadSize}) {
        view.showError("The source file data.dat is damaged: it is longer than the program files");
        return false;
    }
    for (const PayloadEntry& entry : kPayloadEntries) {
        if (!readExactly(system, buffer, entry.size)) {
            view.showError(damagedPayload(entry));
            return false;
        }
        const std::string path = joinPath(programFolder, entry.name);
        if (!system.writeFile(path, buffer, entry.size)) {
            view.showError("Cannot write the file " + path);
            return false;
        }
        if (entry.fileProgressAfter != 0) view.setFileProgress(entry.fileProgressAfter);
    }
    return true;
}

// The shortcut folder: the shell's folder with `below` under it, created where missing; "" when
// the shell has no such folder or it cannot be created.
std::string shortcutFolder(InstallSystem& system, ShellFolder which, const char* below) {
    std::string folder;
    if (!system.shellFolder(which, folder) || folder.empty()) return "";
    if (below != nullptr) folder = joinPath(folder, below);
    return createFolderPath(system, folder) ? folder : "";
}

// The shortcuts in the shell's common Start-menu and desktop folders; a failed shortcut is named,
// the others are still made.
void createShortcuts(InstallSystem& system, InstallView& view, const std::string& programFolder) {
    const std::string menu = shortcutFolder(system, ShellFolder::CommonPrograms, kMenuSubfolder);
    const std::string desktop = shortcutFolder(system, ShellFolder::CommonDesktop, nullptr);
    std::vector<std::string> failed;
    for (const Shortcut& shortcut : kShortcuts) {
        const std::string& folder = shortcut.onDesktop ? desktop : menu;
        const char* base = shortcut.onDesktop ? "the desktop" : "the Start menu";
        if (folder.empty()) {
            failed.push_back(std::string(shortcut.link) + " in " + base);
        } else {
            const std::string link = joinPath(folder, shortcut.link);
            if (!system.createShortcut(joinPath(programFolder, shortcut.target), kShortcutArguments,
                                       link, programFolder))
                failed.push_back(link);
        }
        if (shortcut.systemProgressAfter != 0) view.setSystemProgress(shortcut.systemProgressAfter);
    }
    if (failed.empty()) return;
    std::string text = "Cannot create the shortcut";
    text += failed.size() == 1 ? " " : "s:";
    for (const std::string& name : failed) text += (failed.size() == 1 ? "" : "\r\n") + name;
    view.showError(text);
}

// HKLM\SOFTWARE\LRK_PNW\KES with the program folder and the version.
void registerInstallation(InstallSystem& system, InstallView& view,
                          const std::string& programFolder) {
    const bool ok = system.openSoftware() && system.createKey("LRK_PNW") &&
                    system.createKey("KES") &&
                    system.setExpandString("Install_Dir", programFolder) &&
                    system.setNumber("VersionID", kVersionId);
    system.closeKeys();
    if (!ok) view.showError("Cannot update system registers");
}

}  // namespace

bool createFolderPath(InstallSystem& system, const std::string& path) {
    const std::size_t root = rootLength(path);
    for (std::size_t at = root; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '\\') continue;
        if (at == root) continue;  // an empty part: the root itself or a doubled separator
        const std::string folder = path.substr(0, at);
        if (folder.back() != '\\' && !system.folderExists(folder)) system.createFolder(folder);
    }
    return path.size() <= root ? true : system.folderExists(path);
}

void runInstall(InstallState& state, InstallSystem& system, InstallView& view) {
    // The program folder, with every missing folder above it.
    const std::string company = joinPath(state.installFolder, "LRK_PNW");
    const std::string programFolder = joinPath(company, "KES");
    if (!createFolderPath(system, programFolder)) {
        view.showError("Cannot create the program directory");
        view.endInstaller();
        return;
    }
    state.installFolder = programFolder;
    view.setFileProgress(5);

    // The payload, opened and copied into the program folder.
    if (!system.openPayload(joinPath(state.sourceFolder, "Data.dat"))) {
        view.showError("Cannot open source file data.dat");
        view.endInstaller();
        return;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
    if (buffer == nullptr) {
        system.closePayload();
        view.showError("Not enough memory to install the program files");
        view.endInstaller();
        return;
    }
    view.setFileProgress(20);
    view.setStatus("Installing File:");
    const bool copied = copyPayload(system, view, programFolder, buffer.get());
    system.closePayload();
    buffer.reset();
    if (!copied) {
        view.endInstaller();
        return;
    }
    view.setFileProgress(100);
    view.setStatus("Completed");

    createShortcuts(system, view, programFolder);
    registerInstallation(system, view, programFolder);

    state.pageNumber.store(kFinishPage);
    view.finished();
}
