// The page hook: a window procedure put in front of the dialog's own, which paints the page's
// picture after the background, wakes the page loop when the page goes, and forwards the rest.
#include "platform/win32/page_painter.h"

#include "res/setup_resource.h"
#include "wizard_pages.h"

namespace {

// Subclasses a page's window so that its picture is painted and two of its events reach the rest
// of the wizard. Bitmaps are loaded once into a table shared by the pages, and painting looks them
// up by id, so loading has to come before the first paint. Attaching stores a heap record as a
// window property; the hook procedure fetches it for each message and frees it with the window's
// last one.
constexpr const char* kHookProperty = "KesPageHook";

struct PageHook {
    WNDPROC previous;
    const PagePicture* picture;
    UINT installEnd;
};

struct LoadedBitmap {
    int id;
    HBITMAP bitmap;
};
// Six page bitmaps take slots 0 to 5 and the symbol takes slot 6. An id that is not found, or
// whose load failed, yields nullptr, which drawBitmap skips.
LoadedBitmap loaded[8] = {};

HBITMAP bitmapOf(int id) {
    for (const LoadedBitmap& entry : loaded)
        if (entry.id == id) return entry.bitmap;
    return nullptr;
}

// The folder symbol, with the black of its colour table replaced by the page colour.
HBITMAP loadSymbol(HINSTANCE instance, int id) {
    // Loaded as a DIB section because only such a bitmap has a colour table that can be edited
    // through a device context.
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap == nullptr) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RGBQUAD colours[256];
    // The count is 0 for a bitmap without a colour table; the loop and the write-back are then
    // skipped and the symbol keeps its colours.
    const UINT count = GetDIBColorTable(dc, 0, 256, colours);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (UINT k = 0; k < count; ++k) {
        if (colours[k].rgbRed == 0 && colours[k].rgbGreen == 0 && colours[k].rgbBlue == 0) {
            colours[k].rgbRed = GetRValue(face);
            colours[k].rgbGreen = GetGValue(face);
            colours[k].rgbBlue = GetBValue(face);
        }
    }
    if (count != 0) SetDIBColorTable(dc, 0, count, colours);
    // The bitmap must leave this context before it is deleted: a bitmap can be selected into only
    // one context at a time, and drawBitmap selects it later.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

void drawBitmap(HDC target, HBITMAP bitmap, int x, int y, int width, int height) {
    if (bitmap == nullptr) return;
    BITMAP info = {};
    GetObjectA(bitmap, sizeof info, &info);
    HDC memory = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Plain dropping of pixels when shrinking, since the default mode would combine colours
    // bitwise and distort them.
    SetStretchBltMode(target, COLORONCOLOR);
    StretchBlt(target, x, y, width, height, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void paint(HWND page, const PagePicture& picture) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT,
    // as the dialog's own procedure is not called for this message.
    HDC dc = BeginPaint(page, &ps);
    if (picture.bitmap != 0)
        drawBitmap(dc, bitmapOf(picture.bitmap), picture.x, picture.y, picture.width,
                   picture.height);
    if (picture.symbol != 0)
        drawBitmap(dc, bitmapOf(picture.symbol), picture.symbolX, picture.symbolY,
                   picture.symbolSize, picture.symbolSize);
    HGDIOBJ oldFont =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(page, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    for (int k = 0; k < picture.textCount; ++k) {
        const PageText& text = picture.texts[k];
        SetTextColor(dc, text.red ? RGB(255, 0, 0) : RGB(0, 0, 0));
        TextOutA(dc, text.x, text.y, text.text, lstrlenA(text.text));
    }
    SelectObject(dc, oldFont);
    EndPaint(page, &ps);
}

LRESULT CALLBACK pageHookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* hook = static_cast<PageHook*>(GetPropA(hwnd, kHookProperty));
    if (hook == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Copied out because the hook is deleted before the final call below uses it.
    const WNDPROC previous = hook->previous;
    if (message == WM_PAINT && hook->picture != nullptr) {
        paint(hwnd, *hook->picture);
        return 0;
    }
    // An installEnd of 0 means no such message; the first test keeps WM_NULL, which is also 0,
    // from matching.
    if (hook->installEnd != 0 && message == hook->installEnd) {
        // Sent to the same window, so it comes back through this hook and reaches the dialog as an
        // ordinary command.
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(kInstallEndCommand, 0), 0);
        return 0;
    }
    if (message == WM_DESTROY) {
        // The message loop creates the next page after a message; a page closed by a sent
        // message (a click from another program) would otherwise leave it waiting.
        PostMessageA(GetWindow(hwnd, GW_OWNER), WM_NULL, 0, 0);
    }
    // The last message a window receives, so the record can be freed here; WM_DESTROY would be too
    // early.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(hwnd, kHookProperty);
        delete hook;
    }
    return CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

}  // namespace

void loadPageBitmaps(HINSTANCE instance) {
    const int ids[] = {IDB_WELCOME,        IDB_BANNER_LICENCE, IDB_BANNER_CUSTOMER,
                       IDB_BANNER_FOLDERS, IDB_BANNER_READY,   IDB_FINISH};
    int k = 0;
    for (int id : ids) loaded[k++] = {id, LoadBitmapA(instance, MAKEINTRESOURCEA(id))};
    loaded[k] = {IDB_FOLDER, loadSymbol(instance, IDB_FOLDER)};
}

void attachPagePainting(HWND page, const PagePicture* picture, UINT installEnd) {
    if (page == nullptr) return;
    auto* hook = new PageHook{nullptr, picture, installEnd};
    // The property is set before the procedure is swapped, so the hook finds its record from the
    // first message on.
    SetPropA(page, kHookProperty, hook);
    hook->previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pageHookProc)));
    InvalidateRect(page, nullptr, TRUE);
}
