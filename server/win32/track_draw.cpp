// Draws the Track pane's shapes as they stand, with one pen and one brush for each ink made for
// the drawing and deleted after it.
#include "win32/track_draw.h"

#include "win32/gdi_inks.h"

namespace {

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

static_assert(sizeof(TrackPixel) == sizeof(POINT) && alignof(TrackPixel) == alignof(POINT));

}  // namespace

void drawTrackPicture(HDC dc, int left, int top, const TrackPicture& p) {
    const GdiInks<kTrackInkCount> inks(kTrackColours);
    auto pen = [&inks](TrackInk ink) { return inks.pen(static_cast<int>(ink)); };
    auto brush = [&inks](TrackInk ink) { return inks.brush(static_cast<int>(ink)); };
    const int saved = SaveDC(dc);
    // Pane pixels from here on, and nothing drawn outside the pane.
    OffsetViewportOrgEx(dc, left, top, nullptr);
    IntersectClipRect(dc, 0, 0, p.width, p.height);
    RECT all = {0, 0, p.width, p.height};
    FillRect(dc, &all, brush(TrackInk::Background));
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));

    for (const TrackRun& r : p.runs) {
        SelectObject(dc, pen(r.ink));
        Polyline(dc, reinterpret_cast<const POINT*>(&p.points[static_cast<std::size_t>(r.first)]),
                 r.count);
    }
    for (const TrackBox& b : p.boxes) {
        RECT box = {b.left, b.top, b.right, b.bottom};
        if (b.filled) {
            FillRect(dc, &box, brush(b.ink));
        } else {
            FrameRect(dc, &box, brush(b.ink));
        }
    }
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (const TrackCircle& c : p.circles) {
        SelectObject(dc, pen(c.ink));
        Ellipse(dc, c.centre.x - c.radius, c.centre.y - c.radius, c.centre.x + c.radius + 1,
                c.centre.y + c.radius + 1);
    }
    for (const TrackLine& l : p.lines) {
        SelectObject(dc, pen(l.ink));
        MoveToEx(dc, l.from.x, l.from.y, nullptr);
        LineTo(dc, l.to.x, l.to.y);
    }
    for (const TrackText& t : p.texts) {
        SetTextAlign(dc, alignment(t.align));
        SetTextColor(dc, colourRef(trackColour(t.ink)));
        TextOutA(dc, t.at.x, t.at.y, t.text, lstrlenA(t.text));
    }
    // Puts the objects back, so that the pens and brushes can go.
    RestoreDC(dc, saved);
}
