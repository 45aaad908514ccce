// catalogueRows from the server's variable catalogue and its simple reading.
#include "catalogue_rows.h"

#include <cstdio>
#include <initializer_list>

#include "recorder/flight_log.h"
#include "recorder/variable_catalogue.h"

// Builds the rows of the variable table out of the server's compiled-in catalogue. For each row
// with a positive identifier that is not binary-coded decimal, catalogueRows tries simpleReading
// on 0 and 1, and describeReading turns the two results into a factor and an offset. The button
// and the unit are then picked by tests on the identifier and the name, where the first match
// wins, so the order of the tests matters.
std::string describeReading(double atZero, double atOne) {
    // Two points fix a straight line: 0 read as 32 and 1 as 33.8 give "value x 1.8 + 32", the nine
    // digits rounding off the noise of the subtraction.
    const double factor = atOne - atZero;
    if (atZero == 0 && factor == 1) return "as sent";
    char text[64];
    if (atZero == 0)
        std::snprintf(text, sizeof text, "value x %.9g", factor);
    else
        std::snprintf(text, sizeof text, "value x %.9g + %.9g", factor, atZero);
    return text;
}

namespace {

bool has(const std::string& name, const char* part) {
    return name.find(part) != std::string::npos;
}

bool within(int id, std::initializer_list<int> ids) {
    for (int k : ids)
        if (k == id) return true;
    return false;
}

}  // namespace

std::string typeButtonOf(int identifier, const std::string& name) {
    if (identifier < 0) return "any";
    if (identifier == 0) return "";
    if (readsAsBcd(identifier)) return "D";
    // Parts of a name match anywhere in it; LSO_TEXT has to be the whole name.
    if (has(name, "IDENTITY") || has(name, "STRING") || has(name, "STATION_NAME") ||
        name == "LSO_TEXT")
        return "C";
    return "N";
}

std::string unitAfterSimpleRead(int id, const std::string& name) {
    if (id == -1) return "h:m:s.ms (client clock)";
    if (id == -2) return "metres from the reference";
    if (id <= 0) return "";
    // These and 38 are tested before readsAsBcd, which would give them MHz if it holds for them.
    if (id == 16 || id == 18) return "kHz";
    if (id == 38) return "squawk code";
    if (readsAsBcd(id)) return "MHz";
    if (id == 71 || id == 72 || within(id, {39, 48, 57, 85})) return "degrees";
    if (id == 73 || id == 830) return "feet";
    if (id == 65) return "m/s";
    if (id == 69) return "ball position";
    if (id == 64) return "Mach";
    if (id == 70) return "heading rate";
    if (id == 63 || id == 61 || id == 62) return "knots";
    if (id == 351) return "g";
    if (id == 342) return "mbar";
    if (id == 350) return "degrees C";
    if (id == 352) return "amperes";
    if (id == 366) return "hours";
    if (id == 306) return "pounds per gallon";
    if (id == 270) return "quarts";
    if (id == 349) return "angle of attack ratio";
    if (id == 41 || id == 882 || id == 850) return "needle deflection";
    // From here to the vibration line the lists are made of runs of four identifiers 35 apart, as
    // 142, 177, 212, 247.
    if (within(id, {142, 177, 212, 247})) return "pressure ratio";
    if (within(id, {144, 179, 214, 249, 147, 182, 217, 252})) return "degrees";
    if (within(id, {148, 183, 218, 253, 150, 185, 220, 255})) return "psi";
    if (within(id, {152, 187, 222, 257})) return "inHg";
    if (within(id, {161, 196, 231, 266})) return "RPM";
    if (within(id, {153, 188, 223, 258})) return "vibration";
    // The factor of the conversion, compared exactly below: the constants must come out as the
    // very doubles simpleReading yields, or the unit is lost.
    const double atOne = simpleReading(1.0, id) - simpleReading(0.0, id);
    // The readings in percent: x 100, x 100 / 16384, x 100 / 8388608, x 100 / 32768.
    for (double percent : {100.0, 100.0 / 16384, 100.0 / 8388608, 100.0 / 32768})
        if (atOne == percent) return "percent";
    if (atOne == 360 / 6.283185307) return "degrees";
    // The name is the last resort, so a name with HEADING in it does not override a unit given
    // above, such as 70's "heading rate".
    if (has(name, "DEGREES") || has(name, "HEADING") || has(name, "RADIAL") || has(name, "BEARING"))
        return "degrees";
    return "";
}

std::vector<CatalogueRow> catalogueRows() {
    std::vector<CatalogueRow> rows;
    for (int row = 0; row < VariableCatalogue::kRows; ++row) {
        const char* text = VariableCatalogue::rowText(row);
        const int identifier = VariableCatalogue::identifierOfRow(row);
        std::string reading;
        if (identifier > 0 && readsAsBcd(identifier))
            reading = "binary-coded decimal";  // a D value's reading
        else if (identifier > 0)
            reading =
                describeReading(simpleReading(0.0, identifier), simpleReading(1.0, identifier));
        // A std::string must not be made from a null pointer.
        const std::string name = text != nullptr ? text : "";
        // Filled by position: the reading comes before the button here, though the written table
        // has them the other way round.
        rows.push_back({row, identifier, name, reading, typeButtonOf(identifier, name),
                        unitAfterSimpleRead(identifier, name)});
    }
    return rows;
}
