// The rows of the variable catalogue as the variable table (Tab.pdf) lists them.
#pragma once

#include <string>
#include <vector>

struct CatalogueRow {
    int row;              // the row in "Var list"
    int identifier;       // the identifier sent to the client; 0 for none
    std::string name;     // the row's text
    std::string reading;  // what "Use simple read" makes of the raw value
};

// Every row of the catalogue compiled into the server's core.
std::vector<CatalogueRow> catalogueRows();

// The simple reading of a linear conversion, given what it makes of 0 and of 1: "as sent" for
// none, otherwise "value x F" (or "value x F + C").
std::string describeReading(double atZero, double atOne);
