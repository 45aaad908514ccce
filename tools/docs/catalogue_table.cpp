// kes-catalogue-table: writes the catalogue's rows as tab-separated lines for the PDF generator.
#include <cstdio>

#include "catalogue_rows.h"

// Writes a heading and one line per catalogue row to the file named by its one argument.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kes-catalogue-table OUTPUT.tsv\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "kes-catalogue-table: cannot create %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out, "Row\tIdentifier\tName\tButton\tSimple reading\tUnit\n");
    for (const CatalogueRow& row : catalogueRows()) {
        // The empty fields keep their tabs, so that this line has six columns too.
        if (row.identifier == 0)
            std::fprintf(out, "%d\t-\t%s\t\t\t\n", row.row, row.name.c_str());
        else
            std::fprintf(out, "%d\t%d\t%s\t%s\t%s\t%s\n", row.row, row.identifier, row.name.c_str(),
                         row.button.c_str(), row.reading.c_str(), row.unit.c_str());
    }
    // Asked before fclose, which ends the stream; fclose writes out what is still buffered and can
    // itself fail.
    const bool failed = std::ferror(out) != 0;
    return std::fclose(out) != 0 || failed ? 1 : 0;
}
