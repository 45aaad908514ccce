// The folder chooser's listing, its moves between folders and drives, and its OK.
#include "folder_chooser.h"

#include <algorithm>
#include <cctype>

#include "res/setup_resource.h"

namespace {

// Lists a folder as bracketed rows and turns a clicked row back into a path, which is then listed
// in turn. One free function builds the rows; the other decodes the selected row against the path
// in the label. A listing replaces the rows, the label and the remembered chooser path together,
// and only once the folder could be read, so a failure leaves all three alone. OK copies the label
// into the install folder, while cancel closes without touching it.
bool isDriveRoot(const std::string& path) {
    return path.size() <= 3 && path.size() >= 2 && path[1] == ':';
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The folder above path ("C:\a\b" gives "C:\a", "C:\a" gives "C:\").
std::string parentOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 3 && trimmed.back() == '\\') trimmed.pop_back();
    const std::size_t cut = trimmed.rfind('\\');
    if (cut == std::string::npos) return trimmed;
    // A separator at index 2 or lower belongs to the root and is kept, because "C:" alone would
    // mean the drive's current folder. "C:\a" has it at 2 and gives "C:\"; "C:\a\b" has it at 4
    // and loses it.
    if (cut <= 2) return trimmed.substr(0, cut + 1);
    return trimmed.substr(0, cut);
}

}  // namespace

bool listChooserEntries(WizardShell& shell, const std::string& path,
                        std::vector<std::string>& entries) {
    std::vector<std::string> names;
    if (!shell.listFolders(path, names)) return false;
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return lowerCase(a) < lowerCase(b);
    });
    // Cleared only after the folder was read, so on false the caller's entries are unchanged.
    entries.clear();
    if (!isDriveRoot(path)) entries.push_back("[..]");
    for (const std::string& name : names) entries.push_back("[" + name + "]");
    for (char drive : shell.driveLetters()) entries.push_back(std::string("[-") + drive + "-]");
    return true;
}

std::string chooserTarget(const std::string& shown, const std::string& entry, bool& isDrive) {
    isDrive = false;
    if (entry.size() < 3 || entry.front() != '[' || entry.back() != ']') return "";
    const std::string inner = entry.substr(1, entry.size() - 2);
    // Drives are told from folders by the dashes: "[-d-]" leaves "-d-" and gives "D:\".
    if (inner.size() == 3 && inner[0] == '-' && inner[2] == '-') {
        isDrive = true;
        return std::string(1,
                           static_cast<char>(std::toupper(static_cast<unsigned char>(inner[1])))) +
               ":\\";
    }
    if (inner == "..") return parentOf(shown);
    return joinPath(shown, inner);
}

void FolderChooser::onInit(DialogPort& port) {
    // The remembered folder may no longer be readable; the list then starts at C:\.
    if (!list(port, state_.chooserPath)) list(port, "C:\\");
}

bool FolderChooser::list(DialogPort& port, const std::string& path) {
    std::vector<std::string> entries;
    if (!listChooserEntries(shell_, path, entries)) return false;
    port.listReset(IDC_CHOOSER_LIST);
    for (const std::string& entry : entries) port.listAdd(IDC_CHOOSER_LIST, entry);
    port.setText(IDC_CHOOSER_PATH, path);
    state_.chooserPath = path;
    return true;
}

bool FolderChooser::onCommand(DialogPort& port, int commandId, int notifyCode) {
    if (commandId == IDC_CHOOSER_LIST) {
        if (notifyCode != kSelectionChanged) return false;
        const int row = port.listSelection(IDC_CHOOSER_LIST);
        if (row < 0) return true;
        const std::string remembered = port.getText(IDC_CHOOSER_PATH);
        bool isDrive = false;
        const std::string target =
            chooserTarget(remembered, port.listItemText(IDC_CHOOSER_LIST, row), isDrive);
        if (target.empty()) return true;
        if (!list(port, target)) {
            port.messageBox(isDrive ? "Error opening the drive" : "Error opening the folder",
                            "Error", MessageIcon::Error);
            // Lists the earlier path afresh, so the rows again match the label.
            list(port, remembered);
        }
        return true;
    }
    if (commandId == kOkCommandId) {
        state_.installFolder = port.getText(IDC_CHOOSER_PATH).substr(0, 256);
        // The label exists only while the destination page is open; the state holds the folder
        // either way.
        if (state_.destinationPage != nullptr)
            state_.destinationPage->setText(IDC_DESTINATION, state_.installFolder);
        port.close();
        return true;
    }
    if (commandId == IDC_CANCEL) {
        port.close();
        return true;
    }
    return false;
}
