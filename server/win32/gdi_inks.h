// One solid pen and one brush for each colour of a picture's table, made together and deleted
// together: the Radar's host keeps them for its window, the Track pane's drawing for one drawing.
#pragma once

#include <cstdint>

#include "dialog/win32/windows_headers.h"

// A colour of 0xRRGGBB as GDI takes it.
inline COLORREF colourRef(std::uint32_t rrggbb) {
    return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

template <int N>
class GdiInks {
  public:
    explicit GdiInks(const std::uint32_t (&colours)[N]) {
        for (int i = 0; i < N; ++i) {
            pens_[i] = CreatePen(PS_SOLID, 1, colourRef(colours[i]));
            brushes_[i] = CreateSolidBrush(colourRef(colours[i]));
        }
    }
    ~GdiInks() {
        for (int i = 0; i < N; ++i) {
            DeleteObject(pens_[i]);
            DeleteObject(brushes_[i]);
        }
    }
    GdiInks(const GdiInks&) = delete;
    GdiInks& operator=(const GdiInks&) = delete;

    HPEN pen(int i) const { return pens_[i]; }
    HBRUSH brush(int i) const { return brushes_[i]; }

  private:
    HPEN pens_[N];
    HBRUSH brushes_[N];
};
