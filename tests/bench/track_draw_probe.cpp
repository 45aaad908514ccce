// track_draw_probe.exe: draws Track pane pictures with drawTrackPicture into a bitmap under Wine
// and checks its pixels: the background, the track's low and high ends in the ramp's colours, the
// marks, the legend, nothing outside the pane, and the device context left as it was. Then times
// the drawing of an hour's flight (track_flight.h). Prints each failed check and a summary, and
// ends with 1 when a check failed. `track_draw_probe.exe FILE.bmp` also writes that flight's
// picture to FILE.bmp, to look at.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "graph/track_picture.h"
#include "radar/radar_scope.h"
#include "track_flight.h"
#include "win32/track_draw.h"

namespace {

constexpr int kLeft = 20;  // where the pane is drawn in the bitmap
constexpr int kTop = 30;
constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr std::uint32_t kOutside = 0x123456;  // the bitmap before drawing

int failures = 0;
int checks = 0;

void check(bool ok, const char* what) {
    ++checks;
    if (ok) return;
    ++failures;
    std::printf("FAILED: %s\n", what);
}

// A 32-bit top-down bitmap selected into a memory device context; its pixels read as 0xRRGGBB.
struct Canvas {
    Canvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits),
                                  nullptr, 0);
        previous = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void fill(std::uint32_t c) { std::fill(bits, bits + width * height, c); }
    std::uint32_t at(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
    // A pane pixel.
    std::uint32_t pane(int x, int y) const { return at(kLeft + x, kTop + y); }
    // Whether the colour is within `reach` pixels of the pane pixel.
    bool around(int x, int y, std::uint32_t c, int reach = 1) const {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (pane(x + dx, y + dy) == c) return true;
        return false;
    }

    int width;
    int height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    std::uint32_t* bits = nullptr;
};

// A leg east climbing from 1000 to 7000 ft, then north at 7000 ft; the cursor on the first leg.
std::vector<TrackSample> climbingLegs() {
    std::vector<TrackSample> s;
    const GeoPoint base{47, 8};
    for (int i = 0; i <= 100; ++i) {
        const GeoPoint g = offsetPoint(base, {i * 0.1, 0});
        s.push_back({1.0 * i, g.latitudeDeg, g.longitudeDeg, 1000 + 60.0 * i});
    }
    for (int i = 1; i <= 40; ++i) {
        const GeoPoint g = offsetPoint(base, {10, i * 0.1});
        s.push_back({100.0 + i, g.latitudeDeg, g.longitudeDeg, 7000});
    }
    return s;
}

void probePixels() {
    const std::vector<TrackSample> s = climbingLegs();
    TrackPicture p;
    buildTrackPicture(s.data(), s.size(), kWidth, kHeight, 30, p);
    Canvas canvas(kLeft + kWidth + 20, kTop + kHeight + 20);
    canvas.fill(kOutside);

    // What the caller had selected and set must come back.
    HPEN callersPen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    SelectObject(canvas.dc, callersPen);
    SetTextAlign(canvas.dc, TA_BASELINE);
    SetTextColor(canvas.dc, RGB(4, 5, 6));
    drawTrackPicture(canvas.dc, kLeft, kTop, p);
    GdiFlush();

    check(canvas.pane(1, 1) == trackColour(TrackInk::Background), "the pane's background");
    check(canvas.pane(kWidth / 2, kTrackStripPx) == trackColour(TrackInk::Frame),
          "the frame's top edge");
    // The first leg is horizontal: its pixels lie on the start's row.
    check(canvas.pane(p.start.x + 8, p.start.y) == trackColour(rampInk(0)),
          "the track's lowest end in the ramp's first colour");
    const TrackPixel corner{p.start.x + static_cast<int>(10 * p.pxPerNm + 0.5), p.start.y};
    check(canvas.pane(corner.x - 8, corner.y) == trackColour(rampInk(kTrackRampSteps - 1)),
          "the track's highest part in the ramp's last colour");
    check(canvas.pane(p.end.x, p.end.y + 8) == trackColour(rampInk(kTrackRampSteps - 1)),
          "the second leg, at the top altitude, in the ramp's last colour");
    check(canvas.pane(p.end.x, p.end.y) == trackColour(TrackInk::End), "the end's square");
    check(canvas.around(p.start.x, p.start.y - kTrackMarkPx, trackColour(TrackInk::Start)),
          "the start's ring");
    check(p.hasCursor && canvas.pane(p.cursor.x + kTrackCursorPx + 2, p.cursor.y) ==
                             trackColour(TrackInk::Cursor),
          "the cursor's cross");
    check(canvas.around(p.cursor.x, p.cursor.y - kTrackCursorPx, trackColour(TrackInk::Cursor)),
          "the cursor's ring");
    int swatches = 0;
    for (const TrackBox& b : p.boxes) {
        if (!b.filled || b.ink < rampInk(0)) continue;
        ++swatches;
        check(canvas.pane((b.left + b.right) / 2, (b.top + b.bottom) / 2) == trackColour(b.ink),
              "a swatch of the legend in its band's colour");
    }
    check(swatches == kTrackRampSteps, "the legend's six swatches");
    // The legend's lowest altitude is dark text left of the swatches.
    int dark = 0;
    for (int y = 0; y < kTrackStripPx; ++y)
        for (int x = 0; x < 8 + 64; ++x) dark += (canvas.pane(x, y) & 0xFF) < 0x80 ? 1 : 0;
    check(dark > 10, "the legend's text");

    bool outsideKept = true;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const bool inPane = x >= kLeft && x < kLeft + kWidth && y >= kTop && y < kTop + kHeight;
            if (!inPane && canvas.at(x, y) != kOutside) outsideKept = false;
        }
    check(outsideKept, "nothing drawn outside the pane");

    check(GetCurrentObject(canvas.dc, OBJ_PEN) == callersPen, "the caller's pen selected again");
    check(GetTextAlign(canvas.dc) == TA_BASELINE, "the caller's text alignment");
    check(GetTextColor(canvas.dc) == RGB(4, 5, 6), "the caller's text colour");
    POINT origin;
    GetViewportOrgEx(canvas.dc, &origin);
    check(origin.x == 0 && origin.y == 0, "the caller's viewport origin");
    RECT clip;
    check(GetClipBox(canvas.dc, &clip) != ERROR && clip.left == 0 && clip.top == 0 &&
              clip.right == canvas.width && clip.bottom == canvas.height,
          "the caller's clipping");
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    DeleteObject(callersPen);

    // No positions: the background and the frame, and the text in the middle.
    TrackPicture none;
    buildTrackPicture(nullptr, 0, kWidth, kHeight, 0, none);
    canvas.fill(kOutside);
    drawTrackPicture(canvas.dc, kLeft, kTop, none);
    GdiFlush();
    dark = 0;
    for (int y = kHeight / 2 - 10; y < kHeight / 2 + 10; ++y)
        for (int x = kWidth / 2 - 40; x < kWidth / 2 + 40; ++x)
            dark += (canvas.pane(x, y) & 0xFF) < 0x80 ? 1 : 0;
    check(dark > 10, "\"No positions\" in the middle");
}

double nowMs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void writeBmp(const Canvas& c, const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) {
        std::printf("FAILED: %s could not be written\n", path);
        ++failures;
        return;
    }
    const unsigned size = static_cast<unsigned>(c.width * c.height * 4);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + size;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = c.width;
    info.biHeight = -c.height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    std::fwrite(&file, sizeof file, 1, f);
    std::fwrite(&info, sizeof info, 1, f);
    std::fwrite(c.bits, size, 1, f);
    std::fclose(f);
}

// The build and the drawing of an hour's flight at 800 x 600.
void timeTheFlight(const char* bmpPath) {
    constexpr int kRuns = 20;
    const std::vector<TrackSample> s = trackFlight();
    TrackPicture p;
    Canvas canvas(800, 600);
    std::vector<double> builds, draws;
    for (int k = 0; k < kRuns; ++k) {
        const double start = nowMs();
        buildTrackPicture(s.data(), s.size(), 800, 600, s[s.size() / 3].timeS, p);
        const double built = nowMs();
        drawTrackPicture(canvas.dc, 0, 0, p);
        GdiFlush();
        builds.push_back(built - start);
        draws.push_back(nowMs() - built);
    }
    std::sort(builds.begin(), builds.end());
    std::sort(draws.begin(), draws.end());
    std::printf(
        "an hour's flight (%u samples, %u points, %u runs) at 800x600: build median "
        "%.2f ms, draw median %.2f ms (n=%d)\n",
        static_cast<unsigned>(s.size()), static_cast<unsigned>(p.points.size()),
        static_cast<unsigned>(p.runs.size()), builds[kRuns / 2], draws[kRuns / 2], kRuns);
    if (bmpPath != nullptr) writeBmp(canvas, bmpPath);
}

}  // namespace

int main(int argc, char** argv) {
    probePixels();
    timeTheFlight(argc > 1 ? argv[1] : nullptr);
    std::printf("track_draw_probe: %d of %d checks passed\n", checks - failures, checks);
    return failures == 0 ? 0 : 1;
}
