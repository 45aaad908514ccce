// The widths of the Board's columns in a list of a given width: each column's own width (its
// heading's and widest text's), widened by its share of the room beyond them, so that the
// columns stretch with the window and never shrink below their own width.
#pragma once

#include <vector>

// `natural`: each column's own width, left to right; `listWidth`: the room the list has for them.
// The widths to give the columns: the room beyond the natural widths shared in proportion to
// them, the last column taking what rounding leaves; the natural widths when there is no room.
std::vector<int> stretchedColumnWidths(const std::vector<int>& natural, int listWidth);
