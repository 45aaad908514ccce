// The Win32 dialog port: a dialog's own controls, message boxes and the open-file dialog, for
// the generic dialog host and for the hosts of windows with their own procedures (the Graph).
#pragma once

#include <string>
#include <vector>

#include "dialog/win32/dialog_host.h"
// After <windows.h>, which it needs.
#include <commdlg.h>

// The common open-file dialog as DialogPort::openFileDialog describes it, owned by `owner`.
inline void showOpenFileDialog(HWND owner, char* path, int size) {
    OPENFILENAMEA ofn = {};
    // The size that Windows 98 and NT 4 know; later versions accept it as well.
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = owner;
    ofn.lpstrFile = path;
    ofn.nMaxFile = static_cast<DWORD>(size);
    // The process's current folder stays where it was, whichever folder the operator browses.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_SHOWHELP | OFN_NOCHANGEDIR;
    GetOpenFileNameA(&ofn);
}

class Win32DialogPort : public DialogPort {
  public:
    Win32DialogPort(HWND hwnd, bool modal) : hwnd_(hwnd), modal_(modal) {}

    WindowHandle handle() const override { return toHandle(hwnd_); }

    std::string getText(int controlId) const override {
        char text[257] = {};
        GetDlgItemTextA(hwnd_, controlId, text, sizeof text);
        return text;
    }
    void setText(int controlId, const std::string& text) override {
        SetWindowTextA(control(controlId), text.c_str());
    }

    void setChecked(int controlId, bool checked) override {
        CheckDlgButton(hwnd_, controlId, checked ? BST_CHECKED : BST_UNCHECKED);
    }
    bool isChecked(int controlId) const override {
        return IsDlgButtonChecked(hwnd_, controlId) == BST_CHECKED;
    }

    void setEnabled(int controlId, bool enabled) override {
        EnableWindow(GetDlgItem(hwnd_, controlId), enabled);
    }
    void setReadOnly(int controlId, bool readOnly) override {
        SendDlgItemMessageA(hwnd_, controlId, EM_SETREADONLY, readOnly, 0);
    }

    void listAdd(int controlId, const std::string& text) override {
        SendDlgItemMessageA(hwnd_, controlId, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(text.c_str()));
    }
    void listDelete(int controlId, int index) override {
        SendDlgItemMessageA(hwnd_, controlId, LB_DELETESTRING, index, 0);
    }
    void listReset(int controlId) override {
        SendDlgItemMessageA(hwnd_, controlId, LB_RESETCONTENT, 0, 0);
    }
    int listCount(int controlId) const override {
        const LRESULT n = SendDlgItemMessageA(hwnd_, controlId, LB_GETCOUNT, 0, 0);
        return n == LB_ERR ? 0 : static_cast<int>(n);
    }
    int listSelection(int controlId) const override {
        const LRESULT row = SendDlgItemMessageA(hwnd_, controlId, LB_GETCURSEL, 0, 0);
        return row == LB_ERR ? -1 : static_cast<int>(row);
    }
    std::string listItemText(int controlId, int index) const override {
        const LRESULT length = SendDlgItemMessageA(hwnd_, controlId, LB_GETTEXTLEN, index, 0);
        if (length == LB_ERR) return "";
        std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
        SendDlgItemMessageA(hwnd_, controlId, LB_GETTEXT, index,
                            reinterpret_cast<LPARAM>(text.data()));
        return text.data();
    }

    void messageBox(const char* text, const char* caption, MessageIcon icon) override {
        MessageBoxA(hwnd_, text, caption, MB_OK | messageBoxIconFlag(icon));
    }

    WindowHandle openDialog(int resourceId, DialogLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        return ::openDialog(resourceId, hwnd_, logic, kindHandle);
    }
    bool runModalDialog(int resourceId, DialogLogic* logic) override {
        return ::runModalDialog(resourceId, hwnd_, logic);
    }

    void openFileDialog(char* path, int size) override { showOpenFileDialog(hwnd_, path, size); }

    // A modal dialog ends its own loop, which then destroys it.
    void close() override {
        if (modal_)
            EndDialog(hwnd_, IDOK);
        else
            DestroyWindow(hwnd_);
    }

  private:
    // The control's window, looked up once: under Wine each GetDlgItem asks the wineserver for
    // the dialog's children, a round trip that cost as much as the text set itself, and the
    // instrument views set their controls several times a second. A handle is taken again when
    // it no longer names that control of this dialog.
    HWND control(int controlId) {
        int at = 0;
        while (at < controlCount_ && controls_[at].id != controlId) ++at;
        if (at == controlCount_) {
            if (controlCount_ < kControlHandles)
                ++controlCount_;
            else
                at = 0;  // a dialog of more controls than that: their handles take turns here
        } else if (IsWindow(controls_[at].hwnd) && GetDlgCtrlID(controls_[at].hwnd) == controlId) {
            return controls_[at].hwnd;
        }
        controls_[at] = {controlId, GetDlgItem(hwnd_, controlId)};
        return controls_[at].hwnd;
    }

    struct ControlHandle {
        int id;
        HWND hwnd;
    };
    static constexpr int kControlHandles = 64;  // the texts of the largest view, and some

    HWND hwnd_;
    bool modal_;
    ControlHandle controls_[kControlHandles] = {};
    int controlCount_ = 0;
};
