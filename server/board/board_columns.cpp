// stretchedColumnWidths.
#include "board/board_columns.h"

// Shares the list's spare room among the columns in one left-to-right pass, `given` adding up what
// has been handed out.
std::vector<int> stretchedColumnWidths(const std::vector<int>& natural, int listWidth) {
    long long total = 0;
    for (int w : natural) total += w > 0 ? w : 0;
    std::vector<int> widths(natural);
    if (total <= 0 || listWidth <= total) return widths;
    const long long room = listWidth - total;
    long long given = 0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        // Natural widths 10, 20, 3 in 40: room 7 gives 2, 4, then 7 - 6 = 1.
        const long long extra = c + 1 == widths.size()
                                    ? room - given
                                    : room * (natural[c] > 0 ? natural[c] : 0) / total;
        given += extra;
        widths[c] += static_cast<int>(extra);
    }
    return widths;
}
