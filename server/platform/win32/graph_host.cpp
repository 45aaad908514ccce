// The Graph's Win32 host: routes the window's messages to its logic and draws each picture with
// GDI into a memory bitmap, copied to the window in one piece so that nothing flickers.
#include "platform/win32/graph_host.h"

#include <new>

#include "dialog/win32/dialog_host.h"
#include "dialog/win32/dialog_port_win32.h"
#include "graph/graph_picture.h"
#include "platform/win32/gdi_inks.h"
#include "platform/win32/track_draw.h"
#include "res/resource.h"

namespace {

constexpr UINT_PTR kFollowTimer = 1;
constexpr int kMinWidth = 560;  // the controls' column and a plot beside it
constexpr int kMinHeight = 440;
constexpr int kInkCount = static_cast<int>(GraphInk::Series4) + 1;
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

// What the host keeps per Graph: the logic, its port, the pens and brushes of the inks and the
// memory bitmap. A handler may destroy the window, so the record is deleted only once no handler
// of it is running.
struct GraphRecord {
    GraphRecord(HWND hwnd, HWND usersList, GraphLogic* l, std::atomic<WindowHandle>* k)
        : logic(l), port(hwnd, usersList), kindHandle(k) {}
    ~GraphRecord() {
        if (bitmap != nullptr) DeleteObject(bitmap);
        delete logic;
    }
    GraphRecord(const GraphRecord&) = delete;
    GraphRecord& operator=(const GraphRecord&) = delete;

    GraphLogic* logic;
    Win32GraphPort port;
    std::atomic<WindowHandle>* kindHandle;
    GdiInks<kInkCount> inks{kGraphColours};
    HBITMAP bitmap = nullptr;
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    int running = 0;
    bool destroyed = false;
};

GraphRecord* recordOf(HWND hwnd) {
    return reinterpret_cast<GraphRecord*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}

void endHandler(GraphRecord* record) {
    if (--record->running == 0 && record->destroyed) delete record;
}

// Runs one handler; an operator action that runs out of memory fails with a message.
template <typename Handler>
void run(HWND hwnd, GraphRecord* record, Handler handler) {
    ++record->running;
    try {
        handler(*record->logic, record->port);
    } catch (const std::bad_alloc&) {
        showOutOfMemory(hwnd);
    }
    endHandler(record);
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
        if (record->bitmap == nullptr || record->bitmapWidth != p.width ||
            record->bitmapHeight != p.height) {
            if (record->bitmap != nullptr) DeleteObject(record->bitmap);
            record->bitmap = CreateCompatibleBitmap(dc, p.width, p.height);
            record->bitmapWidth = p.width;
            record->bitmapHeight = p.height;
        }
        if (record->bitmap == nullptr) return;
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, record->bitmap);
        drawPicture(memory, *record, p);
        const RECT& r = ps.rcPaint;  // only what needs painting goes to the screen
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top,
               SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
    });
    EndPaint(hwnd, &ps);
}

// The creation parameter: the logic, its kind's handle, the users list, and whether
// WM_INITDIALOG took them over.
struct PendingGraph {
    GraphLogic* logic;
    std::atomic<WindowHandle>* kindHandle;
    HWND usersList;
    bool taken;
};

INT_PTR onInitDialog(HWND hwnd, LPARAM lParam) {
    auto* pending = reinterpret_cast<PendingGraph*>(lParam);
    pending->taken = true;
    auto* record = new GraphRecord(hwnd, pending->usersList, pending->logic, pending->kindHandle);
    SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
    if (record->kindHandle != nullptr) record->kindHandle->store(toHandle(hwnd));
    RECT client;
    GetClientRect(hwnd, &client);
    run(hwnd, record, [&](GraphLogic& logic, GraphPort& port) {
        logic.onInit(port, client.right, client.bottom);
    });
    return TRUE;
}

INT_PTR onDestroy(HWND hwnd, GraphRecord* record) {
    KillTimer(hwnd, kFollowTimer);
    SetWindowLongPtrA(hwnd, DWLP_USER, 0);
    record->destroyed = true;
    ++record->running;
    record->logic->onDestroy();
    if (record->kindHandle != nullptr) {
        WindowHandle expected = toHandle(hwnd);
        record->kindHandle->compare_exchange_strong(expected, 0);
    }
    endHandler(record);
    return FALSE;
}

int xOf(LPARAM lParam) {
    return static_cast<short>(LOWORD(lParam));
}
int yOf(LPARAM lParam) {
    return static_cast<short>(HIWORD(lParam));
}

INT_PTR CALLBACK graphProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return onInitDialog(hwnd, lParam);
    if (message == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {kMinWidth, kMinHeight};
        return TRUE;
    }
    GraphRecord* record = recordOf(hwnd);
    if (record == nullptr) return FALSE;  // before WM_INITDIALOG or after WM_DESTROY
    const int x = xOf(lParam), y = yOf(lParam);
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
            return onDestroy(hwnd, record);
        default:
            return FALSE;
    }
}

}  // namespace

WindowHandle openGraphWindow(int resourceId, HWND owner, HWND usersList, GraphLogic* logic,
                             std::atomic<WindowHandle>* kindHandle) {
    PendingGraph pending{logic, kindHandle, usersList, false};
    HWND window = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId), owner,
                                     graphProc, reinterpret_cast<LPARAM>(&pending));
    if (!pending.taken) delete logic;  // the template could not be created
    if (window == nullptr || !IsWindow(window)) return 0;
    ShowWindow(window, SW_SHOW);
    return toHandle(window);
}
