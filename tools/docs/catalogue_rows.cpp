// catalogueRows from the server's variable catalogue and its simple reading.
#include "catalogue_rows.h"

#include <cstdio>

#include "recorder/flight_log.h"
#include "recorder/variable_catalogue.h"

// Builds the catalogue table's rows and words each conversion. catalogueRows samples the simple
// reading at raw 0 and raw 1, and describeReading turns the two results into a factor and a
// constant, which describes a linear conversion completely.
std::string describeReading(double atZero, double atOne) {
    // Results 32 and 33.8 give factor 1.8, written "value x 1.8 + 32"; nine significant digits
    // hide the subtraction's rounding.
    const double factor = atOne - atZero;
    if (atZero == 0 && factor == 1) return "as sent";
    char text[64];
    if (atZero == 0)
        std::snprintf(text, sizeof text, "value x %.9g", factor);
    else
        std::snprintf(text, sizeof text, "value x %.9g + %.9g", factor, atZero);
    return text;
}

std::vector<CatalogueRow> catalogueRows() {
    std::vector<CatalogueRow> rows;
    for (int row = 0; row < VariableCatalogue::kRows; ++row) {
        const char* text = VariableCatalogue::rowText(row);
        const int identifier = VariableCatalogue::identifierOfRow(row);
        std::string reading;
        if (identifier > 0)
            reading =
                describeReading(simpleReading(0.0, identifier), simpleReading(1.0, identifier));
        // A null text becomes an empty name, since std::string cannot be built from null.
        rows.push_back({row, identifier, text != nullptr ? text : "", reading});
    }
    return rows;
}
