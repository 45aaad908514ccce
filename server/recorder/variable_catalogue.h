// The catalogue of simulator variables that can be recorded or reported: its rows, their
// identifiers, the value types and their widths, and the type buttons' choice of a row.
#pragma once

class DialogPort;
struct ServerState;

// Value-type codes, set by the type button that moved a variable into a list. The special code
// (System Time, Oriented Position) is 255 where a list keeps its codes as bytes and -1 where it
// keeps them as 32-bit integers.
enum ValueType : int {
    kValueN = 1,  // IEEE-754 double
    kValueB = 2,  // 32-bit integers: B, E and F are handled alike
    kValueE = 3,
    kValueF = 4,
    kValueD = 5,  // 32 bits, binary-coded decimal or unsigned
    kValueC = 6,  // 16 characters of text
};
constexpr int kSpecialTypeByte = 255;
constexpr int kSpecialTypeWord = -1;

constexpr bool isSpecialType(int code) {
    return code == kSpecialTypeByte || code == kSpecialTypeWord;
}

// Identifiers of the two special rows; 0 means no variable.
constexpr int kSystemTimeId = -1;
constexpr int kOrientedPositionId = -2;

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

// Bytes one value takes in a sample or crossing report, from its code and, for the special code,
// its identifier (-1: 16, -2: 24). 0 for a code or special identifier outside the table.
int valueWidth(int code, int identifier);

// Bytes of one sample of a list: the widths of its first `count` values added up in list order.
// `list` is anything with varId(k) and varType(k).
template <class List>
int sampleSize(const List& list, int count) {
    int size = 0;
    for (int k = 0; k < count; ++k) size += valueWidth(list.varType(k), list.varId(k));
    return size;
}
