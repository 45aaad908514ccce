// The value types of sampled and reported variables and the bytes each takes on the wire, as
// both ends agree on them.
#pragma once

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

// Bytes one value takes in a sample or crossing report, from its code and, for the special code,
// its identifier (-1: 16, -2: 24). 0 for a code or special identifier outside the table.
constexpr int valueWidth(int code, int identifier) {
    if (isSpecialType(code)) {
        if (identifier == kSystemTimeId) return 16;
        return identifier == kOrientedPositionId ? 24 : 0;
    }
    switch (code) {
        case kValueN:
            return 8;
        case kValueB:
        case kValueE:
        case kValueF:
        case kValueD:
            return 4;
        case kValueC:
            return 16;
        default:
            return 0;
    }
}

// Bytes of one sample of a list: the widths of its first `count` values added up in list order.
// `list` is anything with varId(k) and varType(k).
template <class List>
int sampleSize(const List& list, int count) {
    int size = 0;
    for (int k = 0; k < count; ++k) size += valueWidth(list.varType(k), list.varId(k));
    return size;
}
