// Painting a wizard page's bitmaps and texts, and handing INSTALL_END to its logic.
#pragma once

#include "dialog/win32/windows_headers.h"
#include "page_pictures.h"

// The bitmaps that the pages paint, loaded once at start.
void loadPageBitmaps(HINSTANCE instance);

// Hooks the page's window: at every repaint it draws `picture` (nullptr: nothing), and the
// registered message `installEnd` (0: none) reaches its logic as the install-end command; when
// it is destroyed its owner gets a WM_NULL, so that the page loop looks at the page number.
void attachPagePainting(HWND page, const PagePicture* picture, UINT installEnd);
