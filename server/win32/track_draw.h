// The Track pane's picture drawn with GDI.
#pragma once

#include "dialog/win32/windows_headers.h"
#include "graph/track_picture.h"

// Draws `picture` with its top-left corner at (left, top) of `dc`: the background over the
// picture's width x height and its shapes, clipped to that rectangle. The device context's
// objects, colours, modes, origin and clipping are as they were when it returns.
void drawTrackPicture(HDC dc, int left, int top, const TrackPicture& picture);
