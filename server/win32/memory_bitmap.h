// A window's memory bitmap: a picture is drawn into it and copied to the window in one piece, so
// that nothing flickers. It is made again when the picture's size changes.
#pragma once

#include "dialog/win32/windows_headers.h"

class MemoryBitmap {
  public:
    MemoryBitmap() = default;
    ~MemoryBitmap() {
        if (bitmap_ != nullptr) DeleteObject(bitmap_);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;

    // Calls draw(memoryDc) for a picture of width by height and copies the part `copy` of it to
    // the same place of dc; draws nothing if no bitmap of that size can be made.
    template <typename Draw>
    void paint(HDC dc, int width, int height, const RECT& copy, Draw draw) {
        if (bitmap_ == nullptr || width_ != width || height_ != height) {
            if (bitmap_ != nullptr) DeleteObject(bitmap_);
            bitmap_ = CreateCompatibleBitmap(dc, width, height);
            width_ = width;
            height_ = height;
        }
        if (bitmap_ == nullptr) return;
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(memory, bitmap_);
        draw(memory);
        BitBlt(dc, copy.left, copy.top, copy.right - copy.left, copy.bottom - copy.top, memory,
               copy.left, copy.top, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
    }

  private:
    HBITMAP bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};
