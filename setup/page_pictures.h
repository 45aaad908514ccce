// What each wizard page paints over its background: a bitmap, a symbol and texts.
#pragma once

struct PageText {
    const char* text;
    int x, y;
    bool red;  // pure red, otherwise pure black
};

struct PagePicture {
    int bitmap;  // 0: none
    int x, y, width, height;
    int symbol;  // a bitmap whose black background takes the page colour; 0: none
    int symbolX, symbolY, symbolSize;
    const PageText* texts;
    int textCount;
};

// The painting of page 0 to 7, or nullptr for a page that paints nothing (its pictures are
// controls of its template).
const PagePicture* pagePicture(int page);
