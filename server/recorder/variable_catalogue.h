// The catalogue of simulator variables that can be recorded or reported: its rows, their
// identifiers and the type buttons' choice of a row.
#pragma once

#include "wire/value_types.h"

class DialogPort;
struct ServerState;

// The fixed catalogue, compiled in. A row's listbox index is its row number.
class VariableCatalogue {
  public:
    static constexpr int kRows = 911;
    static constexpr int kSeparatorRow = 908;  // cannot be chosen
    static constexpr int kSystemTimeRow = 909;
    static constexpr int kOrientedPositionRow = 910;

    // The text of a row, as "Var list" shows it; nullptr for a row outside 0 to 910.
    static const char* rowText(int row);

    // Appends the 911 rows, in order, to a list box of the window: the "Var list" of the
    // recorder and transition windows, each time one opens.
    static void fill(DialogPort& port, int listId);

    // Row + 1 for the simulator rows 0 to 907, -1 and -2 for the two special rows; 0 (no variable)
    // for the separator and rows outside.
    static int identifierOfRow(int row);

    // The name shown for a stored identifier in a rebuilt list: the text of row identifier - 1,
    // "System Time" for -1, "Oriented Position" for -2; nullptr for 0 and identifiers outside.
    static const char* nameOfIdentifier(int identifier);
};

// A type button of a variable window: the catalogue row selected in list box varListId, for a
// list that holds listedCount variables; -1 when none can be added. A full list (128) gets the
// "Max parameter registration is 128" box; no selection, the separator row and an open "Special
// Var Options" add nothing. Choosing Oriented Position opens "Special Var Options".
int chooseCatalogueRow(DialogPort& port, ServerState& state, int varListId, int listedCount);
