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
    // A static control paints itself as soon as its text is set, through a DC of its own, and
    // under Wine each such DC costs a wineserver round trip for its visible region beside the one
    // that stores the text. So a static text control's text is stored as its own WM_SETTEXT
    // stores it, by the default window procedure, and the changed controls are then drawn as
    // they draw themselves (their parent's colours, their font, DrawText in their alignment)
    // through one DC of the dialog. Other controls get setText. The views' controls do not
    // overlap, but for one that lies below another and is never written.
    void setTexts(const ControlText* texts, int count) override {
        struct Changed {
            HWND hwnd;
            UINT format;
            const char* text;
        };
        Changed changed[kControlHandles];
        int shown = 0;
        for (int k = 0; k < count; ++k) {
            HWND c = control(texts[k].controlId);
            if (c == nullptr) continue;
            const int format = staticTextFormat(c);
            if (format < 0 || shown == kControlHandles) {
                SetWindowTextA(c, texts[k].text);
                continue;
            }
            DefWindowProcA(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(texts[k].text));
            if (IsWindowVisible(c))
                changed[shown++] = {c, static_cast<UINT>(format), texts[k].text};
        }
        if (shown == 0) return;  // a hidden dialog paints its controls when it shows
        HDC dc = GetDCEx(hwnd_, nullptr, DCX_CACHE);  // not clipped by the dialog's children
        if (dc == nullptr) {
            for (int k = 0; k < shown; ++k) InvalidateRect(changed[k].hwnd, nullptr, TRUE);
            return;
        }
        for (int k = 0; k < shown; ++k)
            drawStaticText(dc, changed[k].hwnd, changed[k].format, changed[k].text);
        ReleaseDC(hwnd_, dc);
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

    // The DrawText format of a static text control of a plain text style (left, centred or
    // right, wrapping), or -1 for any other control.
    static int staticTextFormat(HWND c) {
        if ((SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) == 0) return -1;
        const LONG style = GetWindowLongA(c, GWL_STYLE);
        UINT format = DT_EXPANDTABS | DT_WORDBREAK;
        switch (style & SS_TYPEMASK) {
            case SS_LEFT:
                format |= DT_LEFT;
                break;
            case SS_CENTER:
                format |= DT_CENTER;
                break;
            case SS_RIGHT:
                format |= DT_RIGHT;
                break;
            default:
                return -1;
        }
        if ((style & (SS_CENTERIMAGE | SS_ENDELLIPSIS | SS_PATHELLIPSIS | SS_EDITCONTROL)) != 0 ||
            (GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_RIGHT) != 0)
            return -1;
        if ((style & SS_NOPREFIX) != 0) format |= DT_NOPREFIX;
        return static_cast<int>(format);
    }

    // Draws static control c with `text` through dc, a DC of this dialog, as the control paints
    // itself: the brush and colours its parent gives for WM_CTLCOLORSTATIC, its font, grey text
    // when disabled.
    void drawStaticText(HDC dc, HWND c, UINT format, const char* text) {
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
            hwnd_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(c)));
        if (brush == nullptr)
            brush = reinterpret_cast<HBRUSH>(DefWindowProcA(hwnd_, WM_CTLCOLORSTATIC,
                                                            reinterpret_cast<WPARAM>(dc),
                                                            reinterpret_cast<LPARAM>(c)));
        auto font = reinterpret_cast<HFONT>(SendMessageA(c, WM_GETFONT, 0, 0));
        if (font != nullptr) SelectObject(dc, font);
        FillRect(dc, &r, brush);
        if (!IsWindowEnabled(c)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(dc, text, -1, &r, format);
        RestoreDC(dc, saved);
    }

    HWND hwnd_;
    bool modal_;
    ControlHandle controls_[kControlHandles] = {};
    int controlCount_ = 0;
};
