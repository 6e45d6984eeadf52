// Writes the output template test00.xlsx: three empty sheets Sheet1 to Sheet3, the first active.
#include "spreadsheet/Error.h"
#include "spreadsheet/FileFormats.h"
#include "spreadsheet/Workbook.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_template OUTPUT.xlsx\n";
        return 2;
    }
    try {
        auto book = spreadsheet::Workbook::createNew("test00.xlsx", 3);
        spreadsheet::saveWorkbookXlsx(*book, argv[1]);
    } catch (const spreadsheet::Error& e) {
        std::cerr << "make_template: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
