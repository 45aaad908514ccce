// What the wizard's pages and the install worker share while Setup runs.
#pragma once

#include <atomic>
#include <string>

class DialogPort;

constexpr int kPageCount = 8;
constexpr int kFirstPageDialog = 101;  // page k is dialog 101 + k
constexpr int kInstallingPage = 6;
constexpr int kFinishPage = 7;

constexpr const char* kDefaultInstallFolder = "C:\\Programmi";

struct InstallState {
    // The folder chosen on the destination page; the worker installs into its LRK_PNW\KES.
    std::string installFolder = kDefaultInstallFolder;
    std::string userName;
    std::string organisation;

    // The page that should be shown; written by the pages and the worker, read by the message loop.
    std::atomic<int> pageNumber{0};
    // The page last created by the message loop, -1 before the first.
    int currentPage = -1;

    // The path the folder chooser listed last; kept while the program runs.
    std::string chooserPath = "C:\\";
    // The folder Setup was started in, where Data.dat lies. The folder chooser's listing does not
    // move it.
    std::string sourceFolder;

    // The open destination page, whose label the folder chooser updates; nullptr while closed.
    DialogPort* destinationPage = nullptr;
};

// Joins a folder and a name with one backslash, also when the folder ends in one ("C:\").
std::string joinPath(const std::string& folder, const std::string& name);
