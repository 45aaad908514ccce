// The install worker's steps. Every read, write and size of the payload is checked and every file
// of it looked at before anything is written, every folder of the path is created, each file is
// written beside its place and renamed into it only when all are written (a failed reinstall
// leaves the earlier installation whole), and the shortcuts go into the shell's common folders; a
// failure says which file or shortcut failed.
#include "install_worker.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "payload_check.h"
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

// What this run created, so that a refused installation leaves nothing behind.
struct MadeHere {
    std::vector<std::string> folders, files;
};

// Deletes the files and then the folders (deepest first) that this run created.
void undoInstall(InstallSystem& system, const MadeHere& made) {
    for (auto file = made.files.rbegin(); file != made.files.rend(); ++file)
        system.deleteFile(*file);
    for (auto folder = made.folders.rbegin(); folder != made.folders.rend(); ++folder)
        system.removeFolder(*folder);
}

// Reads the next entry into the buffer and checks that it is what that file must be; the error
// text when it cannot be read or is not.
std::string readEntry(InstallSystem& system, const PayloadEntry& entry, char* buffer) {
    if (!readExactly(system, buffer, entry.size)) return damagedPayload(entry);
    const std::string fault = payloadEntryFault(entry, buffer, entry.size);
    return fault.empty() ? "" : "The source file data.dat is damaged: " + fault;
}

// The payload's size and every entry, read through once before anything is written, so that a
// wrong Data.dat writes nothing.
bool checkPayload(InstallSystem& system, InstallView& view, char* buffer) {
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
        const std::string error = readEntry(system, entry, buffer);
        if (!error.empty()) {
            view.showError(error);
            return false;
        }
    }
    return true;
}

// Where a file is written before it takes its place, and where the file it replaces waits until
// the run has succeeded.
std::string besidePath(const std::string& path) {
    return path + ".kes-new";
}
std::string replacedPath(const std::string& path) {
    return path + ".kes-old";
}

// The program files of the payload as they take their places: each new one written beside, then
// the one it replaces set aside and the new one renamed into place, so that a failed run can put
// back what stood before.
struct Placing {
    struct File {
        std::string path;
        bool setAside = false;  // the file of an earlier installation is at replacedPath(path)
        bool placed = false;    // the new one is at path
    };
    std::vector<File> files;
};

// Takes back a failed placing: each new file out of its place, and the file it replaced put back.
void undoPlacing(InstallSystem& system, const Placing& placing) {
    for (auto f = placing.files.rbegin(); f != placing.files.rend(); ++f) {
        if (f->placed) system.moveFile(f->path, besidePath(f->path));
        if (f->setAside) system.moveFile(replacedPath(f->path), f->path);
    }
}

// The programs out of Data.dat, from its start again, each read, check and write checked; each
// written beside its place (the names in `made`, deleted on a failure).
bool copyPayload(InstallSystem& system, InstallView& view, const std::string& payloadPath,
                 const std::string& programFolder, char* buffer, MadeHere& made) {
    system.closePayload();
    if (!system.openPayload(payloadPath)) {
        view.showError("Cannot open source file data.dat");
        return false;
    }
    for (const PayloadEntry& entry : kPayloadEntries) {
        const std::string error = readEntry(system, entry, buffer);
        if (!error.empty()) {
            view.showError(error);
            return false;
        }
        const std::string path = joinPath(programFolder, entry.name);
        made.files.push_back(besidePath(path));  // also a file cut short by a failed write
        if (!system.writeFile(besidePath(path), buffer, entry.size)) {
            view.showError("Cannot write the file " + path);
            return false;
        }
        if (entry.fileProgressAfter != 0) view.setFileProgress(entry.fileProgressAfter);
    }
    return true;
}

// Renames the files written beside into their places, each earlier file set aside first; on a
// failure puts back what stood before and says which file could not be replaced. The files set
// aside are deleted once all are in place.
bool placeFiles(InstallSystem& system, InstallView& view, const std::string& programFolder) {
    Placing placing;
    for (const PayloadEntry& entry : kPayloadEntries) {
        Placing::File& f = placing.files.emplace_back();
        f.path = joinPath(programFolder, entry.name);
        bool ok = true;
        if (system.fileExists(f.path)) {
            // A file left set aside by an earlier run that did not end is ours to replace.
            if (system.fileExists(replacedPath(f.path))) system.deleteFile(replacedPath(f.path));
            ok = f.setAside = system.moveFile(f.path, replacedPath(f.path));
        }
        if (ok) ok = f.placed = system.moveFile(besidePath(f.path), f.path);
        if (!ok) {
            undoPlacing(system, placing);
            view.showError("Cannot replace the file " + f.path);
            return false;
        }
    }
    for (const Placing::File& f : placing.files)
        if (f.setAside) system.deleteFile(replacedPath(f.path));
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

bool createFolderPath(InstallSystem& system, const std::string& path,
                      std::vector<std::string>* created) {
    const std::size_t root = rootLength(path);
    for (std::size_t at = root; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '\\') continue;
        if (at == root) continue;  // an empty part: the root itself or a doubled separator
        const std::string folder = path.substr(0, at);
        if (folder.back() == '\\' || system.folderExists(folder)) continue;
        if (system.createFolder(folder) && created != nullptr) created->push_back(folder);
    }
    return path.size() <= root ? true : system.folderExists(path);
}

void runInstall(InstallState& state, InstallSystem& system, InstallView& view) {
    // A failure below that leaves no usable installation ends the installer and takes away what
    // this run made.
    MadeHere made;
    auto fail = [&](const std::string& error) {
        if (!error.empty()) view.showError(error);
        undoInstall(system, made);
        view.endInstaller();
    };

    // The program folder, with every missing folder above it.
    const std::string company = joinPath(state.installFolder, "LRK_PNW");
    const std::string programFolder = joinPath(company, "KES");
    if (!createFolderPath(system, programFolder, &made.folders)) {
        fail("Cannot create the program directory");
        return;
    }
    state.installFolder = programFolder;
    view.setFileProgress(5);

    // The payload, opened, checked whole and copied into the program folder.
    const std::string payloadPath = joinPath(state.sourceFolder, "Data.dat");
    if (!system.openPayload(payloadPath)) {
        fail("Cannot open source file data.dat");
        return;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
    if (buffer == nullptr) {
        system.closePayload();
        fail("Not enough memory to install the program files");
        return;
    }
    view.setFileProgress(20);
    view.setStatus("Installing File:");
    bool copied = checkPayload(system, view, buffer.get()) &&
                  copyPayload(system, view, payloadPath, programFolder, buffer.get(), made);
    system.closePayload();
    buffer.reset();
    copied = copied && placeFiles(system, view, programFolder);
    if (!copied) {
        fail("");
        return;
    }
    view.setFileProgress(100);
    view.setStatus("Completed");

    createShortcuts(system, view, programFolder);
    registerInstallation(system, view, programFolder);

    state.pageNumber.store(kFinishPage);
    view.finished();
}
