// The Radar's Win32 host: routes the window's messages to its logic and draws each picture with
// GDI into a memory bitmap, copied to the window in one piece so that nothing flickers.
#include "win32/radar_host.h"

#include "dialog/win32/dialog_host.h"
// After <windows.h>, which it needs: GET_X_LPARAM and GET_Y_LPARAM.
#include <windowsx.h>

#include "radar/radar_picture.h"
#include "win32/gdi_inks.h"
#include "win32/memory_bitmap.h"
#include "win32/window_record.h"

namespace {

// Hosts the Radar as a dialog window, turning its messages into calls on the RadarLogic and the
// resulting picture into GDI drawing. openRadarWindow passes the logic along in a pending record;
// WM_INITDIALOG turns that into a RadarRecord, which later messages look up by window. The logic
// answers through Win32RadarPort, whose redraw only marks the window, so drawing happens in
// WM_PAINT. WM_DESTROY takes the record down again.
constexpr UINT_PTR kRefreshTimer = 1;
constexpr int kMinWidth = 320;  // room for the buttons and a few rings
constexpr int kMinHeight = 240;
// ZoneSelected must stay the last ink: the pens and brushes are indexed by the enumerator's value,
// and an ink added after it would fall outside the count.
constexpr int kInkCount = static_cast<int>(RadarInk::ZoneSelected) + 1;

// Esc reaches the logic as a WM_COMMAND with IDCANCEL, sent by the dialog keyboard handling, so
// the logic's own constant must be equal to it.
static_assert(kCancelCommandId == IDCANCEL);

COLORREF colourOf(RadarInk ink) {
    return colourRef(radarColour(ink));
}

class Win32RadarPort : public RadarPort {
  public:
    Win32RadarPort(HWND hwnd, HWND usersList) : hwnd_(hwnd), usersList_(usersList) {}

    // Requests made before the next WM_PAINT merge into one. FALSE asks for no erasing, as the
    // picture covers the whole area.
    void redraw() override { InvalidateRect(hwnd_, nullptr, FALSE); }
    void startTimer(int periodMs) override {
        // Calling this again with the same id replaces the running timer and its period; it does
        // not add a second one.
        SetTimer(hwnd_, kRefreshTimer, static_cast<UINT>(periodMs), nullptr);
    }
    int usersListSelection() const override {
        const LRESULT row = SendMessageA(usersList_, LB_GETCURSEL, 0, 0);
        return row == LB_ERR ? -1 : static_cast<int>(row);
    }
    void selectUsersListRow(int row) override {
        // A row of -1 clears the selection.
        SendMessageA(usersList_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    }
    // WM_DESTROY is handled before DestroyWindow returns, so the record's teardown begins while
    // the caller of close is still running.
    void close() override { DestroyWindow(hwnd_); }

  private:
    HWND hwnd_;
    HWND usersList_;
};

// What the host keeps per Radar: besides the logic and its port, the pens and brushes of the inks
// and the memory bitmap.
struct RadarRecord : WindowRecord<RadarLogic, Win32RadarPort> {
    using WindowRecord::WindowRecord;

    GdiInks<kInkCount> inks{kRadarColours};
    MemoryBitmap bitmap;
};

// Relies on the font and the transparent background mode that drawPicture has set on the DC.
void text(HDC dc, RadarPoint at, RadarInk ink, const char* s) {
    SetTextColor(dc, colourOf(ink));
    TextOutA(dc, at.x, at.y, s, lstrlenA(s));
}

// LineTo leaves out the end point itself. The pen stays selected afterwards.
void line(HDC dc, HPEN pen, RadarPoint from, RadarPoint to) {
    SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
}

void circle(HDC dc, HPEN pen, RadarPoint c, int radius) {
    SelectObject(dc, pen);
    // Ellipse excludes the right and bottom edges, hence the + 1: a centre of 100 and a radius of
    // 10 give 90 to 111, which covers pixels 90 to 110. The inside stays clear because drawPicture
    // selected the null brush.
    Ellipse(dc, c.x - radius, c.y - radius, c.x + radius + 1, c.y + radius + 1);
}

// Later items cover earlier ones, so the order runs from the background through rings, zones and
// trails to the marks and the info text.
void drawPicture(HDC dc, RadarRecord& r, const RadarPicture& p) {
    auto pen = [&r](RadarInk ink) { return r.inks.pen(static_cast<int>(ink)); };
    auto brush = [&r](RadarInk ink) { return r.inks.brush(static_cast<int>(ink)); };
    RECT all = {0, 0, p.width, p.height};
    FillRect(dc, &all, brush(RadarInk::Background));
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SelectObject(dc, GetStockObject(NULL_BRUSH));

    const RadarPoint c = p.centre;
    // From -6 to +7 with the end left out makes 13 pixels, even on both sides of the centre.
    line(dc, pen(RadarInk::Ring), {c.x - 6, c.y}, {c.x + 7, c.y});
    line(dc, pen(RadarInk::Ring), {c.x, c.y - 6}, {c.x, c.y + 7});
    for (const RadarRing& ring : p.rings) {
        circle(dc, pen(RadarInk::Ring), ring.centre, ring.radius);
        text(dc, ring.labelAt, RadarInk::RingLabel, ring.label);
    }
    for (const RadarZone& z : p.zones) {
        SelectObject(dc, pen(z.ink));
        // The zones share one point array, and each names its run by first index and count.
        // Polyline does not close the shape, so an outline is closed only if its run ends on its
        // first point.
        Polyline(dc, reinterpret_cast<const POINT*>(&p.zonePoints[z.first]), z.count);
        text(dc, z.labelAt, z.ink, z.label);
    }
    SelectObject(dc, pen(RadarInk::Trail));
    for (const RadarTrail& t : p.trails) {
        // Polyline needs at least two points; a trail with a single one has no line yet.
        if (t.count < 2) continue;
        Polyline(dc, reinterpret_cast<const POINT*>(&p.trailPoints[t.first]), t.count);
    }
    for (const RadarMark& m : p.marks) {
        // Drawn before the square, which then covers the start of the heading line.
        line(dc, pen(m.labelInk), m.at, m.headingEnd);
        RECT square = {m.at.x - kSymbolHalfPx, m.at.y - kSymbolHalfPx, m.at.x + kSymbolHalfPx + 1,
                       m.at.y + kSymbolHalfPx + 1};
        FillRect(dc, &square, brush(m.symbolInk));
        if (m.selected) circle(dc, pen(RadarInk::Selected), m.at, kSelectedRingPx);
        text(dc, m.labelAt, m.labelInk, m.label);
    }
    text(dc, p.infoAt, RadarInk::Info, p.info);
}

// Lets the point arrays go to Polyline uncopied. The check covers size and alignment only; x must
// also stay ahead of y in RadarPoint.
static_assert(sizeof(RadarPoint) == sizeof(POINT) && alignof(RadarPoint) == alignof(POINT));

void onPaint(HWND hwnd, RadarRecord* record) {
    PAINTSTRUCT ps;
    // BeginPaint also marks the window as painted; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd, &ps);
    run(record, [&](RadarLogic& logic, RadarPort& port) {
        const RadarPicture& p = logic.paint(port);
        record->bitmap.paint(dc, p.width, p.height, {0, 0, p.width, p.height},
                             [&](HDC memory) { drawPicture(memory, *record, p); });
    });
    EndPaint(hwnd, &ps);
}

INT_PTR onInitDialog(HWND hwnd, LPARAM lParam) {
    const auto& pending = takePending<RadarLogic>(lParam);
    // Attached before onInit runs, so that messages caused by the logic's first calls already find
    // the record.
    auto* record = attachRecord(hwnd, new RadarRecord(pending, hwnd, pending.usersList));
    RECT client;
    GetClientRect(hwnd, &client);
    run(record, [&](RadarLogic& logic, RadarPort& port) {
        logic.onInit(port, client.right, client.bottom);
    });
    return TRUE;
}

INT_PTR CALLBACK radarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return onInitDialog(hwnd, lParam);
    // Answered ahead of the record lookup because it needs no record and can arrive before
    // WM_INITDIALOG. The limits apply to the whole window, frame included.
    if (message == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {kMinWidth, kMinHeight};
        return TRUE;
    }
    auto* record = recordOf<RadarRecord>(hwnd);
    if (record == nullptr) return FALSE;  // before WM_INITDIALOG or after WM_DESTROY
    switch (message) {
        case WM_COMMAND: {
            bool handled = false;
            run(record, [&](RadarLogic& logic, RadarPort& port) {
                handled = logic.onCommand(port, LOWORD(wParam));
            });
            return handled;
        }
        case WM_SIZE:
            run(record, [&](RadarLogic& logic, RadarPort& port) {
                logic.onSize(port, LOWORD(lParam), HIWORD(lParam));
            });
            return TRUE;
        case WM_ERASEBKGND:  // the paint covers everything
            // A dialog procedure's return value only says that the message was handled; the actual
            // answer, 1 for already erased, goes through DWLP_MSGRESULT.
            SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 1);
            return TRUE;
        case WM_PAINT:
            onPaint(hwnd, record);
            return TRUE;
        case WM_TIMER:
            if (wParam != kRefreshTimer) return FALSE;
            run(record, [&](RadarLogic& logic, RadarPort& port) { logic.onTimer(port); });
            return TRUE;
        case WM_LBUTTONDOWN:
            // With the capture, the drag and the button's release still arrive when the pointer
            // leaves the window. Coordinates can then be negative, which GET_X_LPARAM keeps: -5
            // stays -5, where LOWORD would give 65531.
            SetCapture(hwnd);
            run(record, [&](RadarLogic& logic, RadarPort& port) {
                logic.onMouseDown(port, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            });
            return TRUE;
        case WM_MOUSEMOVE:
            // Moves without the left button held are no drag and are left to the default handling.
            if ((wParam & MK_LBUTTON) == 0) return FALSE;
            run(record, [&](RadarLogic& logic, RadarPort& port) {
                logic.onMouseDrag(port, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            });
            return TRUE;
        case WM_LBUTTONUP:
            ReleaseCapture();
            run(record, [&](RadarLogic& logic, RadarPort& port) {
                logic.onMouseUp(port, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            });
            return TRUE;
        case WM_MOUSEWHEEL: {
            POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
            // The logic works in client coordinates, as for the other mouse messages, so the wheel
            // position is converted first.
            ScreenToClient(hwnd, &at);
            run(record, [&](RadarLogic& logic, RadarPort& port) {
                logic.onWheel(port, GET_WHEEL_DELTA_WPARAM(wParam), at.x, at.y);
            });
            return TRUE;
        }
        case WM_DESTROY:
            return destroyRecord(hwnd, record, kRefreshTimer);
        default:
            return FALSE;
    }
}

}  // namespace

WindowHandle openRadarWindow(int resourceId, HWND owner, HWND usersList, RadarLogic* logic,
                             std::atomic<WindowHandle>* kindHandle) {
    // The logic and handles travel to radarProc in this record, where onInitDialog takes them out
    // of lParam.
    return openRecordWindow(resourceId, radarProc,
                            PendingWindow<RadarLogic>{logic, kindHandle, owner, usersList, false});
}
