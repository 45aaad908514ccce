// Draws the Track pane's shapes as they stand: one pen and one brush for each ink, made for the
// drawing and deleted after it.
#include "platform/win32/track_draw.h"

namespace {

// Paints one TrackPicture into a device context at a given corner. drawTrackPicture makes the pens
// and brushes, shifts the origin and clips to the pane, then paints background, runs, boxes,
// circles, lines and texts in that order, so later shapes cover earlier ones. The context gets its
// former state back before the inks are deleted.
COLORREF colourOf(int ink) {
    const std::uint32_t c = kTrackColours[ink];
    // COLORREF keeps red in the lowest byte, so 0x112233 becomes 0x332211.
    return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

UINT alignment(TrackAlign a) {
    switch (a) {
        case TrackAlign::Centre:
            return TA_CENTER | TA_TOP | TA_NOUPDATECP;
        case TrackAlign::Right:
            return TA_RIGHT | TA_TOP | TA_NOUPDATECP;
        default:
            return TA_LEFT | TA_TOP | TA_NOUPDATECP;
    }
}

struct Inks {
    Inks() {
        for (int i = 0; i < kTrackInkCount; ++i) {
            pens[i] = CreatePen(PS_SOLID, 1, colourOf(i));
            brushes[i] = CreateSolidBrush(colourOf(i));
        }
    }
    ~Inks() {
        for (int i = 0; i < kTrackInkCount; ++i) {
            DeleteObject(pens[i]);
            DeleteObject(brushes[i]);
        }
    }
    // A copy would delete the same GDI objects a second time.
    Inks(const Inks&) = delete;
    Inks& operator=(const Inks&) = delete;

    HPEN pen(TrackInk ink) const { return pens[static_cast<int>(ink)]; }
    HBRUSH brush(TrackInk ink) const { return brushes[static_cast<int>(ink)]; }

    HPEN pens[kTrackInkCount];
    HBRUSH brushes[kTrackInkCount];
};

// Polyline reads the picture's points in place through a cast to POINT, which needs the same size
// and alignment.
static_assert(sizeof(TrackPixel) == sizeof(POINT) && alignof(TrackPixel) == alignof(POINT));

}  // namespace

void drawTrackPicture(HDC dc, int left, int top, const TrackPicture& p) {
    // Declared first so that it is destroyed last, after RestoreDC has deselected its pens; GDI
    // objects must not be deleted while selected.
    const Inks inks;
    const int saved = SaveDC(dc);
    // Pane pixels from here on, and nothing drawn outside the pane.
    OffsetViewportOrgEx(dc, left, top, nullptr);
    IntersectClipRect(dc, 0, 0, p.width, p.height);
    RECT all = {0, 0, p.width, p.height};
    FillRect(dc, &all, inks.brush(TrackInk::Background));
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));

    for (const TrackRun& r : p.runs) {
        SelectObject(dc, inks.pen(r.ink));
        Polyline(dc, reinterpret_cast<const POINT*>(&p.points[static_cast<std::size_t>(r.first)]),
                 r.count);
    }
    for (const TrackBox& b : p.boxes) {
        RECT box = {b.left, b.top, b.right, b.bottom};
        if (b.filled) {
            FillRect(dc, &box, inks.brush(b.ink));
        } else {
            FrameRect(dc, &box, inks.brush(b.ink));
        }
    }
    // Ellipse fills its inside with the current brush; the null brush leaves what lies under a
    // circle visible.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (const TrackCircle& c : p.circles) {
        SelectObject(dc, inks.pen(c.ink));
        // Ellipse leaves out the right and bottom edges of its box, hence the + 1: centre 10 and
        // radius 3 give 7 to 14, painting pixels 7 to 13, even on both sides.
        Ellipse(dc, c.centre.x - c.radius, c.centre.y - c.radius, c.centre.x + c.radius + 1,
                c.centre.y + c.radius + 1);
    }
    for (const TrackLine& l : p.lines) {
        SelectObject(dc, inks.pen(l.ink));
        MoveToEx(dc, l.from.x, l.from.y, nullptr);
        LineTo(dc, l.to.x, l.to.y);
    }
    for (const TrackText& t : p.texts) {
        SetTextAlign(dc, alignment(t.align));
        SetTextColor(dc, colourOf(static_cast<int>(t.ink)));
        TextOutA(dc, t.at.x, t.at.y, t.text, lstrlenA(t.text));
    }
    // Puts the objects back, so that the pens and brushes can go.
    RestoreDC(dc, saved);
}
