// The eight pages: where "Next >", "< Back", "Cancel" and the close box lead, and what each page
// fills in or reads when it opens and leaves.
#include "wizard_pages.h"

#include "folder_chooser.h"
#include "licence_text.h"
#include "res/setup_resource.h"
#include "summary_text.h"

namespace {

// One page: its number and where its two buttons lead (-1: no such button).
class Page : public DialogLogic {
  public:
    Page(InstallState& state, WizardShell& shell, int page, int next, int back)
        : state_(state), shell_(shell), page_(page), next_(next), back_(back) {}

    // Handles the shared buttons first and offers a page only what is left over, so a subclass
    // adds its own commands in onOtherCommand. The result tells whether the command was used.
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override {
        // This filter comes before everything else, so kInstallEndCommand too reaches
        // InstallingPage only when it carries the notify code kClicked.
        if (notifyCode != kClicked) return false;
        if (commandId == IDC_CANCEL) {
            // The close box sends it too; pages 6 and 7 have no Cancel and ignore it.
            if (page_ >= kInstallingPage) return true;
            shell_.endProgram();
            return true;
        }
        if (commandId == IDC_NEXT && next_ >= 0) {
            if (leaving(port)) go(port, next_);
            return true;
        }
        if (commandId == IDC_BACK && back_ >= 0) {
            // Back does not ask leaving(), so nothing typed on the page is checked or stored on
            // this way out.
            go(port, back_);
            return true;
        }
        return onOtherCommand(port, commandId);
    }

  protected:
    // Whether "Next >" may leave the page; it reads the page's controls first.
    virtual bool leaving(DialogPort& port) {
        (void)port;
        return true;
    }
    virtual bool onOtherCommand(DialogPort& port, int commandId) {
        (void)port, (void)commandId;
        return false;
    }
    // The number is stored before the dialog closes, so that pageToCreate already finds the new
    // page once this one is gone. Next on page 2 stores 3, for instance; while currentPage is
    // still 2, pageToCreate returns 3.
    void go(DialogPort& port, int page) {
        state_.pageNumber.store(page);
        port.close();
    }

    // Held by reference: both must outlive the page.
    InstallState& state_;
    WizardShell& shell_;
    int page_, next_, back_;
};

class LicencePage : public Page {
  public:
    using Page::Page;
    void onInit(DialogPort& port) override {
        port.setText(IDC_LICENCE_TEXT, licenceText());
        port.setReadOnly(IDC_LICENCE_TEXT, true);
        // Neither choice is preset, so Next is refused until the user accepts, also after coming
        // back to this page.
        port.setChecked(IDC_ACCEPT, false);
        port.setChecked(IDC_REFUSE, false);
    }

  protected:
    bool leaving(DialogPort& port) override {
        if (port.isChecked(IDC_ACCEPT)) return true;
        port.messageBox("To continue you must accept the terms in the license", "Warning",
                        MessageIcon::Error);
        return false;
    }
};

class CustomerPage : public Page {
  public:
    using Page::Page;
    void onInit(DialogPort& port) override {
        // Filled afresh at each opening, so an edited name is not shown again after Back. The
        // prefill is cut to 64 characters, while leaving() keeps up to 128 of what was typed.
        port.setText(IDC_USER_NAME, shell_.loggedOnUser().substr(0, 64));
        port.setText(IDC_ORGANISATION, "");
    }

  protected:
    bool leaving(DialogPort& port) override {
        state_.userName = port.getText(IDC_USER_NAME).substr(0, 128);
        state_.organisation = port.getText(IDC_ORGANISATION).substr(0, 128);
        return true;
    }
};

class DestinationPage : public Page {
  public:
    using Page::Page;
    void onInit(DialogPort& port) override {
        // Each opening starts from the default again, so a folder chosen earlier is dropped when
        // the user returns here.
        state_.installFolder = kDefaultInstallFolder;
        state_.destinationPage = &port;
    }
    // The port is published only while the page is open; clearing it keeps others from using a
    // dialog that has gone.
    void onDestroy() override { state_.destinationPage = nullptr; }

  protected:
    bool onOtherCommand(DialogPort& port, int commandId) override {
        if (commandId != IDC_CHANGE) return false;
        port.openDialog(IDD_FOLDER_CHOOSER, new FolderChooser(state_, shell_), nullptr);
        return true;
    }
};

class ReadyPage : public Page {
  public:
    using Page::Page;
    void onInit(DialogPort& port) override {
        // Built at opening, after pages 3 and 4 have put their values into the state.
        port.setText(IDC_SUMMARY, summaryText(state_));
        port.setReadOnly(IDC_SUMMARY, true);
    }
};

class InstallingPage : public Page {
  public:
    using Page::Page;
    void onInit(DialogPort& port) override {
        port.setText(IDC_STATUS, "Initializing");
        if (!shell_.startInstall(port.handle())) {
            port.messageBox("Cannot start the installation", "Error", MessageIcon::Error);
            // This page has no button to leave by, so a failed start has to end the program here.
            shell_.endProgram();
        }
    }

  protected:
    bool onOtherCommand(DialogPort& port, int commandId) override {
        if (commandId != kInstallEndCommand) return false;
        port.close();  // the worker has set the page number to the finish page
        return true;
    }
};

class FinishPage : public Page {
  public:
    using Page::Page;

  protected:
    bool onOtherCommand(DialogPort& port, int commandId) override {
        (void)port;
        if (commandId != IDC_FINISH) return false;
        shell_.endProgram();
        return true;
    }
};

}  // namespace

// Returns a new object at each call, which the caller takes over. The last two arguments are the
// Next and Back targets.
DialogLogic* makePage(int page, InstallState& state, WizardShell& shell) {
    switch (page) {
        case 0:
            return new Page(state, shell, 0, 1, -1);
        case 1:
            return new Page(state, shell, 1, 2, 0);
        case 2:
            return new LicencePage(state, shell, 2, 3, 1);
        case 3:
            return new CustomerPage(state, shell, 3, 4, 2);
        case 4:
            return new DestinationPage(state, shell, 4, 5, 3);
        case 5:
            return new ReadyPage(state, shell, 5, 6, 4);
        case 6:
            return new InstallingPage(state, shell, 6, -1, -1);
        case 7:
            return new FinishPage(state, shell, 7, -1, -1);
        default:
            return nullptr;
    }
}

int pageToCreate(const InstallState& state) {
    // Read once, so the number tested is the number returned even if the install worker stores
    // another meanwhile.
    const int page = state.pageNumber.load();
    if (page == state.currentPage || page < 0 || page >= kPageCount) return -1;
    return page;
}
