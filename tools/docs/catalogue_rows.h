// The rows of the variable catalogue as the variable table (Tab.pdf) lists them.
#pragma once

#include <string>
#include <vector>

struct CatalogueRow {
    int row;              // the row in "Var list"
    int identifier;       // the identifier sent to the client; 0 for none
    std::string name;     // the row's text
    std::string reading;  // what "Use simple read" makes of the raw value
    std::string button;   // the type button to choose it with
    std::string unit;     // the unit of the value in the log after "Use simple read"
};

// The type button of a variable: "D" for the radio frequencies and the transponder (read as
// binary-coded decimal), "C" for the texts (identities, strings, station names), "N" for every
// other value; "any" for the two special rows, whose type is their own whichever button.
std::string typeButtonOf(int identifier, const std::string& name);
// The unit of a variable's value after "Use simple read", where the catalogue's reading or the
// variable's name tells it; "" where neither does.
std::string unitAfterSimpleRead(int identifier, const std::string& name);

// Every row of the catalogue compiled into the server's core.
std::vector<CatalogueRow> catalogueRows();

// The simple reading of a linear conversion, given what it makes of 0 and of 1: "as sent" for
// none, otherwise "value x F" (or "value x F + C").
std::string describeReading(double atZero, double atOne);
