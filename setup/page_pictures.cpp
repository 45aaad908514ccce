// The pages' painted bitmaps and texts, in pixels of the page's client area.
#include "page_pictures.h"

#include <iterator>

#include "res/setup_resource.h"

namespace {

// Constant tables say what is painted on each wizard page, and a lookup hands out a pointer into
// them by page number. Text arrays come first because the picture table points at them. All of it
// is static, so a returned pointer stays valid while the program runs.
constexpr PageText kWelcome[] = {
    {"Welcome to KES Server installer", 150, 25, true},
    {"The installer will install the KES Server on your computer", 80, 80, true},
    {"to continue click next", 80, 95, true},
    {"Larkfield & Pinewing software for flight schools", 110, 270, true},
};
constexpr PageText kLicence[] = {{"License agrement", 15, 30, false}};
constexpr PageText kCustomer[] = {{"Customer information", 15, 30, true}};
constexpr PageText kFolders[] = {{"Folders", 15, 30, false}};
constexpr PageText kReady[] = {{"Ready to install the program", 15, 30, true}};
constexpr PageText kFinish[] = {
    {"Installation completed", 185, 30, true},
    {"KES Server has been succefully installed", 130, 100, true},
    {"on your computer", 130, 115, true},
    {"Press finish to exit KES installer", 155, 295, true},
};

// N is deduced from the array, so the text count cannot drift from the texts.
template <int N>
constexpr PagePicture banner(int bitmap, const PageText (&texts)[N], int symbol = 0) {
    return {bitmap, 10, 10, 500, 59, symbol, 10, 90, 50, texts, N};
}

constexpr PagePicture kPictures[] = {
    {IDB_WELCOME, 10, 10, 500, 314, 0, 0, 0, 0, kWelcome, static_cast<int>(std::size(kWelcome))},
    banner(IDB_BANNER_LICENCE, kLicence),
    banner(IDB_BANNER_CUSTOMER, kCustomer),
    banner(IDB_BANNER_FOLDERS, kFolders, IDB_FOLDER),
    banner(IDB_BANNER_READY, kReady),
    {IDB_FINISH, 10, 10, 500, 313, 0, 0, 0, 0, kFinish, static_cast<int>(std::size(kFinish))},
};

}  // namespace

const PagePicture* pagePicture(int page) {
    // Pages 1 to 5 use entries 0 to 4 and page 7 uses entry 5, so the table's order matters. Pages
    // 0 and 6 get nullptr.
    if (page >= 1 && page <= 5) return &kPictures[page - 1];
    if (page == 7) return &kPictures[5];
    return nullptr;
}
