// The Board's Win32 host: routes the window's messages and the list view's notifications to its
// logic, keeps the list view filling the window, holds the cells' texts and draws the rows (the
// alerted ones in the alert colour), and moves the list's selection where the logic says.
#include "win32/board_host.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "board/board_columns.h"
#include "dialog/win32/dialog_host.h"
#include "dialog/win32/dialog_port_win32.h"
#include "res/resource.h"
#include "win32/window_record.h"

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr int kMinWidth = 320;
constexpr int kMinHeight = 120;
constexpr int kColumnMarginPx = 16;
constexpr int kCellMarginPx = kColumnMarginPx / 2 - 2;  // from the text to the column's edge
constexpr int kCellChars = kBoardCellSize;              // a cell's text and its end

static_assert(kCancelCommandId == IDCANCEL);

COLORREF colourOf(std::uint32_t c) {
    return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

class Win32BoardPort : public BoardPort {
  public:
    Win32BoardPort(HWND hwnd, HWND owner, HWND usersList)
        : hwnd_(hwnd),
          owner_(owner),
          usersList_(usersList),
          list_(GetDlgItem(hwnd, IDC_BOARD_LIST)) {}
    ~Win32BoardPort() override {
        if (pending_ != nullptr) DeleteObject(pending_);
    }
    Win32BoardPort(const Win32BoardPort&) = delete;
    Win32BoardPort& operator=(const Win32BoardPort&) = delete;

    HWND list() const { return list_; }
    bool alerted(int row) const {
        return row >= 0 && row < static_cast<int>(alerts_.size()) && alerts_[row];
    }
    int columns() const { return columns_; }
    bool rightAligned(int column) const { return right_[static_cast<std::size_t>(column)]; }
    // The text the list shows in a cell, or null outside the rows and columns.
    char* cellAt(int row, int column) {
        if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
        return &cells_[(static_cast<std::size_t>(row) * columns_ + column) * kCellChars];
    }

    void addColumn(int column, const char* heading, const char* widest,
                   bool rightAligned) override {
        // The cells and the heading keep a margin on either side.
        const int width = std::max(textWidth(heading), textWidth(widest)) + kColumnMarginPx;
        LVCOLUMNA c = {};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        // The first column of a list view always stands to the left.
        c.fmt = rightAligned && column > 0 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        c.cx = width;
        c.pszText = const_cast<char*>(heading);
        c.iSubItem = column;
        SendMessageA(list_, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&c));
        columns_ = std::max(columns_, column + 1);
        right_.resize(static_cast<std::size_t>(columns_), false);
        right_[static_cast<std::size_t>(column)] = rightAligned;
        natural_.resize(static_cast<std::size_t>(columns_), 0);
        natural_[static_cast<std::size_t>(column)] = width;
    }
    // The columns at their own widths, each widened by its share of the room the list has
    // beyond them, so that they stretch with the window (and never shrink below their own).
    void stretchColumns() {
        RECT client;
        GetClientRect(list_, &client);
        const std::vector<int> widths = stretchedColumnWidths(natural_, client.right);
        for (std::size_t c = 0; c < widths.size(); ++c)
            SendMessageA(list_, LVM_SETCOLUMNWIDTH, c, MAKELPARAM(widths[c], 0));
    }
    void setRowCount(int count) override {
        rows_ = count;
        cells_.resize(static_cast<std::size_t>(count) * columns_ * kCellChars, '\0');
        alerts_.resize(static_cast<std::size_t>(count), false);
        // The scroll stays: Wine's list would bring the focused row into view.
        SendMessageA(list_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOSCROLL);
    }
    void setCellText(int row, int column, const char* text) override {
        char* cell = cellAt(row, column);
        if (cell == nullptr) return;
        lstrcpynA(cell, text, kCellChars);
        // Only the cell is drawn again: the list asks for its text when it paints.
        RECT r = {};
        r.top = column;
        r.left = LVIR_LABEL;
        if (SendMessageA(list_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&r)))
            redraw(r);
    }
    void setRowAlert(int row, bool alert) override {
        if (row < 0 || row >= static_cast<int>(alerts_.size())) return;
        alerts_[static_cast<std::size_t>(row)] = alert;
        RECT r = {};
        r.left = LVIR_BOUNDS;
        if (SendMessageA(list_, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&r)))
            redraw(r);
    }
    void holdRedraw(bool hold) override {
        if (hold == (pending_ != nullptr)) return;
        if (hold) {
            pending_ = CreateRectRgn(0, 0, 0, 0);
            return;
        }
        // The changed cells of the refresh, drawn in one paint; not the whole list, whose paint
        // draws its headings too (about 25 ms under Wine, the rows alone well under one).
        InvalidateRgn(list_, pending_, FALSE);
        DeleteObject(pending_);
        pending_ = nullptr;
    }
    bool rowInView(int row) override {
        const int top = topRow();
        const int rows = static_cast<int>(SendMessageA(list_, LVM_GETCOUNTPERPAGE, 0, 0));
        return row >= top && row < top + rows;
    }
    void selectRow(int row, bool scrollIntoView) override {
        constexpr UINT kBoth = LVIS_SELECTED | LVIS_FOCUSED;
        if (row < 0) {
            // Only the rows that hold either: the list would otherwise visit every row.
            for (UINT which : {LVNI_SELECTED, LVNI_FOCUSED}) {
                const int at = static_cast<int>(
                    SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), which));
                if (at >= 0) setState(at, 0, kBoth);
            }
            return;
        }
        const int top = topRow();
        // One row at a time (LVS_SINGLESEL): the one selected before lets go of it.
        setState(row, kBoth, kBoth);
        SendMessageA(list_, LVM_SETSELECTIONMARK, 0, row);
        if (scrollIntoView) {
            SendMessageA(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
            return;
        }
        // Wine's list scrolls to the row that takes the focus; it goes back to where it was.
        const int moved = topRow() - top;
        RECT r = {};
        r.left = LVIR_BOUNDS;
        if (moved != 0 && SendMessageA(list_, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                                       reinterpret_cast<LPARAM>(&r)))
            SendMessageA(list_, LVM_SCROLL, 0, -moved * (r.bottom - r.top));
    }
    void startTimer(int periodMs) override {
        SetTimer(hwnd_, kRefreshTimer, static_cast<UINT>(periodMs), nullptr);
    }
    void selectUsersListRow(int row) override {
        SendMessageA(usersList_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    }
    void pressUserManager() override {
        SendMessageA(owner_, WM_COMMAND, MAKEWPARAM(IDC_USER_MANAGER, BN_CLICKED), 0);
    }
    void bringToFront(WindowHandle window) override { bringWindowToFront(toHwnd(window)); }
    void closeWindow(WindowHandle window) override {
        SendMessageA(toHwnd(window), WM_COMMAND, kCloseCommandId, 0);
    }
    void messageBox(const char* text, const char* caption, MessageIcon icon) override {
        MessageBoxA(hwnd_, text, caption, MB_OK | messageBoxIconFlag(icon));
    }
    void openFileDialog(char* path, int size) override { showOpenFileDialog(hwnd_, path, size); }
    void close() override { DestroyWindow(hwnd_); }
    WindowHandle openDialog(int resourceId, DialogLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        return ::openDialog(resourceId, hwnd_, logic, kindHandle);
    }
    bool runModalDialog(int resourceId, DialogLogic* logic) override {
        return ::runModalDialog(resourceId, hwnd_, logic);
    }

  private:
    // Draws the rectangle of the list again: soon, or with the rest of a held refresh.
    void redraw(const RECT& r) {
        if (pending_ == nullptr) {
            InvalidateRect(list_, &r, FALSE);
            return;
        }
        HRGN part = CreateRectRgnIndirect(&r);
        CombineRgn(pending_, pending_, part, RGN_OR);
        DeleteObject(part);
    }

    int topRow() const { return static_cast<int>(SendMessageA(list_, LVM_GETTOPINDEX, 0, 0)); }
    void setState(int row, UINT state, UINT mask) {
        LVITEMA item = {};
        item.state = state;
        item.stateMask = mask;
        SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
    }

    int textWidth(const char* text) const {
        return static_cast<int>(
            SendMessageA(list_, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text)));
    }

    HWND hwnd_;
    HWND owner_;
    HWND usersList_;
    HWND list_;
    int rows_ = 0;
    int columns_ = 0;
    // The cells' texts, row by row, kCellChars each: the list holds none of its own (its rows
    // are the window's data, LVS_OWNERDATA), so a changed text costs no message to the list.
    std::vector<char> cells_;
    std::vector<bool> alerts_;  // rows drawn in the alert colour
    std::vector<bool> right_;   // columns whose texts stand to the right
    std::vector<int> natural_;  // each column's own width, from its heading and widest text
    HRGN pending_ = nullptr;    // the cells a held refresh changed
};

using BoardRecord = WindowRecord<BoardLogic, Win32BoardPort>;

// The Board opens tall enough for this many rows.
constexpr int kOpeningRows = 20;

// Makes the window as wide as its columns (and a vertical scroll bar) and tall enough for
// kOpeningRows rows below its buttons, within the screen's work area.
void fitWindowToColumns(HWND hwnd, HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    const int columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    int width = GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE);
    for (int c = 0; c < columns; ++c)
        width += static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
    RECT outer, client, work;
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    width += (outer.right - outer.left) - client.right;
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        width = std::min(width, static_cast<int>(work.right - work.left));
    else
        work = {0, 0, 0, 0};
    SetWindowPos(hwnd, nullptr, 0, 0, std::max(width, kMinWidth), outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Taller by the rows missing, measured on the list as it stands (its rows' height is the
    // font's and the system's), until kOpeningRows fit or the work area is full.
    for (int tries = 0; tries < 3; ++tries) {
        const int perPage = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
        if (perPage >= kOpeningRows) break;
        RECT listClient, headerRect;
        GetClientRect(list, &listClient);
        GetWindowRect(header, &headerRect);
        const int rowsHeight = listClient.bottom - (headerRect.bottom - headerRect.top);
        const int rowHeight = perPage > 0 ? std::max(1, rowsHeight / perPage) : 16;
        GetWindowRect(hwnd, &outer);
        int height = (outer.bottom - outer.top) + (kOpeningRows - perPage) * rowHeight + 1;
        if (work.bottom > work.top)
            height = std::min(height, static_cast<int>(work.bottom - work.top));
        if (height <= outer.bottom - outer.top) break;
        SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The list fills the window below its button row.
void fitList(HWND hwnd, HWND list) {
    RECT client, button;
    GetClientRect(hwnd, &client);
    GetWindowRect(GetDlgItem(hwnd, IDC_BOARD_ALERT_LIMITS), &button);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&button), 2);
    const int top = static_cast<int>(button.bottom + button.top);  // the margin above, again below
    MoveWindow(list, 0, top, client.right, std::max(0, static_cast<int>(client.bottom) - top),
               TRUE);
}

INT_PTR onInitDialog(HWND hwnd, LPARAM lParam) {
    const auto& pending = takePending<BoardLogic>(lParam);
    auto* record =
        attachRecord(hwnd, new BoardRecord(pending, hwnd, pending.owner, pending.usersList));
    HWND list = record->port.list();
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP);
    fitList(hwnd, list);
    run(record, [](BoardLogic& logic, BoardPort& port) { logic.onInit(port); });
    fitWindowToColumns(hwnd, list);
    return TRUE;
}

// One row of the list, drawn by the window (LVS_OWNERDRAWFIXED): the cells' texts straight from
// the port, each clipped to its column, without the list's own drawing of each cell (which measures
// every text for its ellipsis and costs a millisecond a row under Wine). An alerted row is light
// text on the alert red, selected or not; the selected row otherwise in the system's highlight.
void drawRow(Win32BoardPort& port, const DRAWITEMSTRUCT& d) {
    const int row = static_cast<int>(d.itemID);
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    HDC dc = d.hDC;
    if (port.alerted(row)) {
        SetBkColor(dc, colourOf(kBoardAlertColour));
        SetTextColor(dc, colourOf(kBoardAlertText));
    } else {
        SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    }
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &d.rcItem, "", 0, nullptr);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    const int y = (d.rcItem.top + d.rcItem.bottom - metrics.tmHeight) / 2;
    int x = d.rcItem.left;
    for (int c = 0; c < port.columns(); ++c) {
        const int width = static_cast<int>(SendMessageA(port.list(), LVM_GETCOLUMNWIDTH, c, 0));
        RECT cell = {x, d.rcItem.top, x + width, d.rcItem.bottom};
        if (const char* text = port.cellAt(row, c); text != nullptr && text[0] != '\0') {
            const bool right = port.rightAligned(c);
            SetTextAlign(dc, right ? TA_RIGHT : TA_LEFT);
            ExtTextOutA(dc, right ? cell.right - kCellMarginPx : cell.left + kCellMarginPx, y,
                        ETO_CLIPPED, &cell, text, lstrlenA(text), nullptr);
        }
        x += width;
    }
    SetTextAlign(dc, TA_LEFT);
    if ((d.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &d.rcItem);
}

// The selection changed. The changes the logic makes itself (its selectRow, a row count that
// drops the selected row) come while one of its handlers runs, and are not told back to it; the
// rest are the operator's: a click, a key.
void selectionChanged(BoardRecord* record, UINT oldState, UINT newState) {
    if (record->running > 0 || ((oldState ^ newState) & LVIS_SELECTED) == 0) return;
    const int row = static_cast<int>(
        SendMessageA(record->port.list(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    run(record, [row](BoardLogic& logic, BoardPort&) { logic.onSelectionChange(row); });
}

INT_PTR onNotify(BoardRecord* record, NMHDR* header) {
    if (header->idFrom != IDC_BOARD_LIST) return FALSE;
    switch (header->code) {
        case LVN_GETDISPINFOA: {
            LVITEMA& item = reinterpret_cast<NMLVDISPINFOA*>(header)->item;
            const char* text = record->port.cellAt(item.iItem, item.iSubItem);
            if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0)
                lstrcpynA(item.pszText, text != nullptr ? text : "", item.cchTextMax);
            return TRUE;
        }
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
            const char* text = record->port.cellAt(item.iItem, item.iSubItem);
            if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0 &&
                MultiByteToWideChar(CP_ACP, 0, text != nullptr ? text : "", -1, item.pszText,
                                    item.cchTextMax) == 0)
                item.pszText[0] = L'\0';
            return TRUE;
        }
        case LVN_COLUMNCLICK: {
            const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
            run(record,
                [&](BoardLogic& logic, BoardPort& port) { logic.onColumnClick(port, column); });
            return TRUE;
        }
        case LVN_ITEMCHANGED: {
            const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
            if ((change->uChanged & LVIF_STATE) != 0)
                selectionChanged(record, change->uOldState, change->uNewState);
            return FALSE;
        }
        case LVN_ODSTATECHANGED: {
            const auto* change = reinterpret_cast<NMLVODSTATECHANGE*>(header);
            selectionChanged(record, change->uOldState, change->uNewState);
            return FALSE;
        }
        case NM_DBLCLK: {
            // The row under the double click (comctl32 4.71 and later, which Windows 98 has).
            const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
            run(record,
                [&](BoardLogic& logic, BoardPort& port) { logic.onDoubleClick(port, row); });
            return TRUE;
        }
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK boardProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return onInitDialog(hwnd, lParam);
    if (message == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {kMinWidth, kMinHeight};
        return TRUE;
    }
    auto* record = recordOf<BoardRecord>(hwnd);
    if (record == nullptr) return FALSE;  // before WM_INITDIALOG or after WM_DESTROY
    switch (message) {
        case WM_COMMAND: {
            bool handled = false;
            run(record, [&](BoardLogic& logic, BoardPort& port) {
                handled = logic.onCommand(port, LOWORD(wParam));
            });
            return handled;
        }
        case WM_NOTIFY:
            return onNotify(record, reinterpret_cast<NMHDR*>(lParam));
        case WM_DRAWITEM: {
            const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (draw->CtlType != ODT_LISTVIEW || draw->CtlID != IDC_BOARD_LIST) return FALSE;
            drawRow(record->port, *draw);
            return TRUE;
        }
        case WM_SIZE:
            fitList(hwnd, record->port.list());
            record->port.stretchColumns();
            return TRUE;
        case WM_TIMER:
            if (wParam != kRefreshTimer) return FALSE;
            run(record, [](BoardLogic& logic, BoardPort& port) { logic.onTimer(port); });
            return TRUE;
        case WM_DESTROY:
            return destroyRecord(hwnd, record, kRefreshTimer);
        default:
            return FALSE;
    }
}

}  // namespace

WindowHandle openBoardWindow(int resourceId, HWND owner, HWND usersList, BoardLogic* logic,
                             std::atomic<WindowHandle>* kindHandle) {
    return openRecordWindow(resourceId, boardProc,
                            PendingWindow<BoardLogic>{logic, kindHandle, owner, usersList, false});
}
