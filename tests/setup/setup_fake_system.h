// An in-memory file system, shell and registry for the install worker and the uninstaller.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "install_system.h"
#include "payload_layout.h"
#include "uninstall/uninstall_steps.h"

// A sound Data.dat: each file starts as its kind of file must ("MZ" and a PE header, a slot
// count, "%PDF-"), and every byte after those starts tells its entry and position apart; `seed`
// makes another one. A shorter size cuts it.
inline std::string soundPayload(std::size_t size = kPayloadSize, unsigned seed = 0) {
    // The payload is built at full size even when `size` is smaller, so the replacements at each
    // entry's offset stay in range; the cut comes last.
    std::string payload(kPayloadSize, '\0');
    // Without the k / 251 term the pattern would repeat after 256 bytes, and a piece copied from
    // the wrong place could look right. A seed one higher raises each pattern byte by 13, modulo
    // 256.
    for (std::size_t k = 0; k < payload.size(); ++k)
        payload[k] = static_cast<char>((k * 7 + k / 251 + seed * 13) & 0xFF);
    // "MZ" and 0x3A filler bytes reach 0x3C, where the four bytes 80 00 00 00 give the header's
    // offset in little-endian order; 0x40 more filler bytes reach 0x80, where "PE" stands. The
    // lengths 4 and 6 are passed because a plain C string would end at its first zero byte.
    const std::string program = std::string("MZ") + std::string(0x3A, '\x90') +
                                std::string("\x80\0\0\0", 4) + std::string(0x40, '\x90') +
                                std::string("PE\0\0\x4c\x01", 6);
    for (const PayloadEntry& entry : kPayloadEntries) {
        const std::string head = entry.kind == PayloadKind::Program     ? program
                                 : entry.kind == PayloadKind::SlotCount ? std::string("63\n")
                                                                        : std::string("%PDF-1.4\n");
        // As many bytes are taken out as are put in, so the later entries keep their offsets.
        payload.replace(entry.offset, head.size(), head);
    }
    // A size above kPayloadSize adds 0x5a bytes instead, which makes the payload that is too long.
    payload.resize(size, '\x5a');
    return payload;
}

struct FakeLink {
    std::string target, arguments, workingFolder;
};

// Both interfaces work on the same maps, so what the installer makes is what the uninstaller
// finds. The state is public: a test sets the failures beforehand and reads the results
// afterwards.
class FakeInstallSystem : public InstallSystem, public UninstallSystem {
  public:
    // C:\Common is not in the set, so a missing C:\Common\Desktop can be made only after C:\Common
    // has been made.
    FakeInstallSystem() { folders = {"C:\\", "C:\\Common\\Programs", "C:\\Common\\Desktop"}; }

    // Folders: created only under an existing parent, and not in `readOnly`.
    bool createFolder(const std::string& path) override {
        const std::size_t cut = path.rfind('\\');
        // A root keeps its backslash: for "C:\a" the cut is 2 and the parent "C:\", while for
        // "C:\a\b" the cut is 4 and the parent "C:\a".
        const std::string parent = cut <= 2 ? path.substr(0, 3) : path.substr(0, cut);
        // A folder that is already there gives false too, so a caller needs folderExists to tell
        // that from a real failure.
        if (folders.count(path) || !folders.count(parent) || readOnly.count(path)) return false;
        folders.insert(path);
        return true;
    }
    bool folderExists(const std::string& path) override { return folders.count(path) != 0; }

    bool openPayload(const std::string& path) override {
        // Noted before the presence check, so an empty value proves that no opening was even
        // tried.
        openedPayload = path;
        if (!payloadPresent) return false;
        position = 0;
        return true;
    }
    std::int64_t payloadSize() override { return static_cast<std::int64_t>(payload.size()); }
    std::int64_t readPayload(char* buffer, std::size_t size) override {
        // A read that ends exactly at `readError` still succeeds, since it does not touch the byte
        // at that offset.
        if (readError >= 0 && position + size > static_cast<std::size_t>(readError)) return -1;
        // At the end of the payload the read comes back short, and then with 0, which is not an
        // error.
        const std::size_t n = std::min(size, payload.size() - position);
        payload.copy(buffer, n, position);
        position += n;
        return static_cast<std::int64_t>(n);
    }
    void closePayload() override { payloadClosed = true; }

    // A full disk: writes fail once `diskRoom` bytes are used, leaving a truncated file.
    bool writeFile(const std::string& path, const char* data, std::size_t size) override {
        const std::size_t cut = path.rfind('\\');
        if (!folders.count(path.substr(0, cut))) return false;
        // The inner min keeps the unsigned subtraction from wrapping when `used` is already above
        // `diskRoom`. With 1000000 of room and 791378 used, 208622 bytes still fit.
        const std::size_t room = diskRoom - std::min(diskRoom, used);
        const std::size_t n = std::min(size, room);
        files[path] = std::string(data, n);
        // Overwriting or deleting a file gives no room back, so a limit set after an earlier
        // installation has to be counted from `used`.
        used += n;
        return n == size;
    }

    bool fileExists(const std::string& path) override { return files.count(path) != 0; }
    // A rename: refused onto an existing file, for a missing one, and from or to a path in
    // `failingMoves`.
    bool moveFile(const std::string& from, const std::string& to) override {
        if (!files.count(from) || files.count(to) || failingMoves.count(from) ||
            failingMoves.count(to))
            return false;
        // `from` and `to` differ here, because an existing `to` was refused above; otherwise the
        // erase would lose the file.
        files[to] = std::move(files[from]);
        files.erase(from);
        return true;
    }

    bool shellFolder(ShellFolder which, std::string& path) override {
        // A test clears `programs` or `desktop` to play a shell that has no such folder.
        path = which == ShellFolder::CommonPrograms ? programs : desktop;
        return !path.empty();
    }
    bool createShortcut(const std::string& target, const std::string& arguments,
                        const std::string& linkPath, const std::string& workingFolder) override {
        const std::size_t cut = linkPath.rfind('\\');
        if (failingLinks.count(linkPath) || !folders.count(linkPath.substr(0, cut))) return false;
        links[linkPath] = {target, arguments, workingFolder};
        return true;
    }

    bool openSoftware() override {
        if (!softwareOpens) return false;
        keyPath = "SOFTWARE";
        return true;
    }
    bool createKey(const char* name) override {
        // The new key becomes the open one: after openSoftware, creating "A" and then "B" leaves
        // "SOFTWARE\A\B" open, and values set next go there.
        keyPath += std::string("\\") + name;
        keys.insert(keyPath);
        return true;
    }
    bool setExpandString(const char* name, const std::string& value) override {
        strings[keyPath + "\\" + name] = value;
        return true;
    }
    bool setNumber(const char* name, std::uint32_t value) override {
        numbers[keyPath + "\\" + name] = value;
        return true;
    }
    void closeKeys() override { keyPath.clear(); }

    // The uninstaller's side.
    bool exists(const std::string& path) override {
        return folders.count(path) || files.count(path) || links.count(path);
    }
    bool deleteFile(const std::string& path) override {
        if (locked.count(path)) return false;
        // The two counts are added before the comparison, so a file or a shortcut at the path is
        // enough for success; a folder is not deleted here.
        return files.erase(path) + links.erase(path) != 0;
    }
    bool removeFolder(const std::string& path) override {
        // The closing backslash keeps C:\ab from counting as something inside C:\a.
        const std::string inside = path + "\\";
        for (const std::string& name : folders)
            if (name.rfind(inside, 0) == 0) return false;
        for (const auto& file : files)
            if (file.first.rfind(inside, 0) == 0) return false;
        for (const auto& link : links)
            if (link.first.rfind(inside, 0) == 0) return false;
        return folders.erase(path) != 0;
    }
    bool deleteMachineKey(const char* path) override {
        const std::string key = std::string("SOFTWARE\\") + path;
        // Erasing ends the iterator's life, so the loop goes on from the one that erase returns.
        for (auto it = strings.begin(); it != strings.end();)
            it = it->first.rfind(key + "\\", 0) == 0 ? strings.erase(it) : std::next(it);
        for (auto it = numbers.begin(); it != numbers.end();)
            it = it->first.rfind(key + "\\", 0) == 0 ? numbers.erase(it) : std::next(it);
        keys.erase(key);
        return true;
    }
    bool machineKeyEmpty(const char* path) override {
        const std::string inside = std::string("SOFTWARE\\") + path + "\\";
        for (const std::string& key : keys)
            if (key.rfind(inside, 0) == 0) return false;
        return true;
    }

    std::set<std::string> folders, readOnly;
    std::map<std::string, std::string> files;
    std::map<std::string, FakeLink> links;
    std::set<std::string> failingLinks, locked, failingMoves;
    std::string programs = "C:\\Common\\Programs", desktop = "C:\\Common\\Desktop";

    std::string payload;
    bool payloadPresent = true;
    std::int64_t readError = -1;  // a read that reaches this offset fails
    std::size_t position = 0;
    std::string openedPayload;
    bool payloadClosed = false;
    // SIZE_MAX stands for a disk without a limit.
    std::size_t diskRoom = SIZE_MAX, used = 0;

    bool softwareOpens = true;
    // Shared by createKey and the two setters, which build on it; empty while no key is open.
    std::string keyPath;
    std::set<std::string> keys;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::uint32_t> numbers;
};
