// The Graph's Win32 host: routes the window's messages to its logic and draws each picture with
// GDI into a memory bitmap, copied to the window in one piece so that nothing flickers.
#include "win32/graph_host.h"

#include <new>

#include "dialog/win32/dialog_host.h"
// After <windows.h>, which it needs: GET_X_LPARAM and GET_Y_LPARAM.
#include <windowsx.h>

#include "dialog/win32/dialog_port_win32.h"
#include "graph/graph_picture.h"
#include "res/resource.h"
#include "win32/gdi_inks.h"
#include "win32/memory_bitmap.h"
#include "win32/track_draw.h"
#include "win32/window_record.h"

namespace {

constexpr UINT_PTR kFollowTimer = 1;
constexpr int kMinWidth = 560;  // the controls' column and a plot beside it
constexpr int kMinHeight = 440;
constexpr int kInkCount = static_cast<int>(GraphInk::CrossingMark) + 1;
constexpr int kPanelMarginPx = 6;

static_assert(sizeof kGraphColours / sizeof kGraphColours[0] == kInkCount);

COLORREF colourOf(GraphInk ink) {
    return colourRef(graphColour(ink));
}

class Win32GraphPort : public GraphPort {
  public:
    Win32GraphPort(HWND hwnd, HWND usersList)
        : hwnd_(hwnd), usersList_(usersList), controls_(hwnd, false) {}

    DialogPort& controls() override { return controls_; }
    // The picture's part left of the curves is the controls' flat background: only the part
    // right of it is painted again.
    void redraw() override {
        RECT r;
        GetClientRect(hwnd_, &r);
        r.left = panelWidth();
        InvalidateRect(hwnd_, &r, FALSE);
    }
    void startTimer(int periodMs) override {
        SetTimer(hwnd_, kFollowTimer, static_cast<UINT>(periodMs), nullptr);
    }
    int panelWidth() const override {
        RECT r;
        if (!GetWindowRect(GetDlgItem(hwnd_, IDC_GRAPH_COLUMNS), &r)) return 0;
        POINT corner = {r.right, r.bottom};
        ScreenToClient(hwnd_, &corner);
        return corner.x + kPanelMarginPx;
    }
    int usersListSelection() const override {
        const LRESULT row = SendMessageA(usersList_, LB_GETCURSEL, 0, 0);
        return row == LB_ERR ? -1 : static_cast<int>(row);
    }
    bool listIsSelected(int controlId, int index) const override {
        return SendDlgItemMessageA(hwnd_, controlId, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
    }
    void listSetSelected(int controlId, int index, bool selected) override {
        SendDlgItemMessageA(hwnd_, controlId, LB_SETSEL, selected ? TRUE : FALSE,
                            static_cast<LPARAM>(index));
    }
    bool saveFileDialog(char* path, int size, const std::string& filter,
                        int& filterIndex) override {
        OPENFILENAMEA ofn = {};
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // as Windows 98 and NT 4 know it
        ofn.hwndOwner = hwnd_;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
        ofn.lpstrFile = path;
        ofn.nMaxFile = static_cast<DWORD>(size);
        ofn.lpstrDefExt = "csv";
        // The process's current folder stays where it was, whichever folder the operator browses.
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
        if (!GetSaveFileNameA(&ofn)) return false;
        filterIndex = static_cast<int>(ofn.nFilterIndex);
        return true;
    }
    void close() override { DestroyWindow(hwnd_); }

  private:
    HWND hwnd_;
    HWND usersList_;
    Win32DialogPort controls_;
};

// What the host keeps per Graph: besides the logic and its port, the pens and brushes of the inks
// and the memory bitmap.
struct GraphRecord : WindowRecord<GraphLogic, Win32GraphPort> {
    using WindowRecord::WindowRecord;

    GdiInks<kInkCount> inks{kGraphColours};
    MemoryBitmap bitmap;
};

// Runs one handler; an operator action that runs out of memory fails with a message.
template <typename Handler>
void run(HWND hwnd, GraphRecord* record, Handler handler) {
    ::run(record, [&](GraphLogic& logic, Win32GraphPort& port) {
        try {
            handler(logic, port);
        } catch (const std::bad_alloc&) {
            showOutOfMemory(hwnd);
        }
    });
}

static_assert(sizeof(GraphPoint) == sizeof(POINT) && alignof(GraphPoint) == alignof(POINT));

void drawPicture(HDC dc, GraphRecord& r, const GraphPicture& p) {
    for (const GraphRect& g : p.rects) {
        RECT box = {g.left, g.top, g.right, g.bottom};
        // The controls' column in the dialog's own face colour, whatever the system's scheme.
        FillRect(dc, &box,
                 g.ink == GraphInk::Panel ? GetSysColorBrush(COLOR_BTNFACE)
                                          : r.inks.brush(static_cast<int>(g.ink)));
    }
    for (const GraphLine& l : p.lines) {
        if (l.count < 2) continue;
        SelectObject(dc, r.inks.pen(static_cast<int>(l.ink)));
        const POINT* points = reinterpret_cast<const POINT*>(&p.points[l.first]);
        Polyline(dc, points, l.count);
        // A wider line is the thin one again, a pixel down and right: a wide pen costs the
        // drawing several times as much.
        for (int k = 1; k < l.widthPx; ++k) {
            POINT origin;
            OffsetViewportOrgEx(dc, 1, 1, &origin);
            Polyline(dc, points, l.count);
            SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        }
    }
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    for (const GraphText& t : p.texts) {
        SetTextColor(dc, colourOf(t.ink));
        SetTextAlign(dc, (t.centred ? TA_CENTER : TA_LEFT) | TA_TOP);
        TextOutA(dc, t.at.x, t.at.y, t.text, lstrlenA(t.text));
    }
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    if (p.track) drawTrackPicture(dc, p.trackAt.x, p.trackAt.y, p.trackPicture);
}

void onPaint(HWND hwnd, GraphRecord* record) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    run(hwnd, record, [&](GraphLogic& logic, GraphPort& port) {
        const GraphPicture& p = logic.paint(port);
        // Only what needs painting goes to the screen.
        record->bitmap.paint(dc, p.width, p.height, ps.rcPaint,
                             [&](HDC memory) { drawPicture(memory, *record, p); });
    });
    EndPaint(hwnd, &ps);
}

INT_PTR onInitDialog(HWND hwnd, LPARAM lParam) {
    const auto& pending = takePending<GraphLogic>(lParam);
    auto* record = attachRecord(hwnd, new GraphRecord(pending, hwnd, pending.usersList));
    RECT client;
    GetClientRect(hwnd, &client);
    run(hwnd, record, [&](GraphLogic& logic, GraphPort& port) {
        logic.onInit(port, client.right, client.bottom);
    });
    return TRUE;
}

INT_PTR CALLBACK graphProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return onInitDialog(hwnd, lParam);
    if (message == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {kMinWidth, kMinHeight};
        return TRUE;
    }
    auto* record = recordOf<GraphRecord>(hwnd);
    if (record == nullptr) return FALSE;  // before WM_INITDIALOG or after WM_DESTROY
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_COMMAND: {
            bool handled = false;
            run(hwnd, record, [&](GraphLogic& logic, GraphPort& port) {
                handled = logic.onCommand(port, LOWORD(wParam), HIWORD(wParam));
            });
            return handled;
        }
        case WM_SIZE:
            run(hwnd, record, [&](GraphLogic& logic, GraphPort& port) {
                logic.onSize(port, LOWORD(lParam), HIWORD(lParam));
            });
            InvalidateRect(hwnd, nullptr, FALSE);  // the controls' column too
            return TRUE;
        case WM_ERASEBKGND:  // the paint covers everything
            SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 1);
            return TRUE;
        case WM_PAINT:
            onPaint(hwnd, record);
            return TRUE;
        case WM_TIMER:
            if (wParam != kFollowTimer) return FALSE;
            run(hwnd, record, [&](GraphLogic& logic, GraphPort& port) { logic.onTimer(port); });
            return TRUE;
        case WM_LBUTTONDOWN:
            SetCapture(hwnd);
            run(hwnd, record,
                [&](GraphLogic& logic, GraphPort& port) { logic.onMouseDown(port, x, y); });
            return TRUE;
        case WM_MOUSEMOVE:
            run(hwnd, record, [&](GraphLogic& logic, GraphPort& port) {
                if ((wParam & MK_LBUTTON) != 0)
                    logic.onMouseDrag(port, x, y);
                else
                    logic.onMouseMove(port, x, y);
            });
            return TRUE;
        case WM_LBUTTONUP:
            ReleaseCapture();
            run(hwnd, record,
                [&](GraphLogic& logic, GraphPort& port) { logic.onMouseUp(port, x, y); });
            return TRUE;
        case WM_DESTROY:
            return destroyRecord(hwnd, record, kFollowTimer);
        default:
            return FALSE;
    }
}

}  // namespace

WindowHandle openGraphWindow(int resourceId, HWND owner, HWND usersList, GraphLogic* logic,
                             std::atomic<WindowHandle>* kindHandle) {
    return openRecordWindow(resourceId, graphProc,
                            PendingWindow<GraphLogic>{logic, kindHandle, owner, usersList, false});
}
