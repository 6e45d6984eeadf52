#pragma once

// Builds workbooks for tests from a compact description and compares workbooks cell by cell.
//
// A cell is written as text:
//   ""          empty (nothing stored)
//   "12.5"      a number (anything strtod reads whole)
//   "TRUE"      a boolean (TRUE / FALSE)
//   "#N/A"      an error (#NULL!, #DIV/0!, #VALUE!, #REF!, #NAME?, #NUM!, #N/A)
//   "=A1+1|5"   a formula with its cached value after "|" (also written as above; "=A1" alone caches empty)
//   "'0012"     text, forced (the apostrophe is dropped)
//   "abc"       anything else is text
// `describeCell` writes a stored cell back in the same form, so tests can compare grids with EXPECT_EQ.

#include "spreadsheet/Workbook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

using Grid = std::vector<std::vector<std::string>>;

struct SheetDef {
    std::string name;
    Grid rows; // rows[0] goes to row `top`, rows[i][0] to column `left`
    int top = 1;
    int left = 1;
};

// A detached workbook with the given sheets (the first active).
std::unique_ptr<spreadsheet::Workbook> makeWorkbook(const std::vector<SheetDef>& sheets,
                                                    const std::string& name = "Book1.xlsx");

// Writes `rows` into the sheet from (top, left); empty strings leave cells alone.
void fillSheet(spreadsheet::Worksheet& sheet, const Grid& rows, int top = 1, int left = 1);

// One cell in the notation above ("" for a missing or empty cell).
std::string describeCell(const spreadsheet::Worksheet& sheet, int row, int col);

// The cells of a block, row by row, in the notation above.
Grid sheetGrid(const spreadsheet::Worksheet& sheet, const spreadsheet::CellRect& rect);
// The block from A1 to the used range's bottom-right cell.
Grid sheetGrid(const spreadsheet::Worksheet& sheet);

// Same sheet names in order, and per sheet the same values, formulas and number formats in every cell.
::testing::AssertionResult sameCells(const spreadsheet::Worksheet& a, const spreadsheet::Worksheet& b);
::testing::AssertionResult sameCells(const spreadsheet::Workbook& a, const spreadsheet::Workbook& b);

// The number format code of a cell ("General" when unstyled).
std::string numberFormatOf(const spreadsheet::Worksheet& sheet, int row, int col);

// A style of the workbook that differs from the default only in its number format; its index.
uint32_t numberFormatStyle(spreadsheet::Workbook& book, const std::string& code);

} // namespace testsupport
