#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace spreadsheet {
class Worksheet;
}

namespace core {

// The bottom row from which the last-row probes go up: 1048576 when the path contains ".xlsx" or ".XLSX"
// (case-sensitive, anywhere in the path), else 65536. The text of the path decides, not the file's format.
int64_t rowLimit(std::string_view path);
// The same as the decimal text the probe addresses are built from.
std::string_view rowLimitText(std::string_view path);

// Row of End(xlUp) from the cell of column `column` (1-based) in row `limit`.
int64_t columnEndRow(spreadsheet::Worksheet& sheet, int column, int64_t limit);

// Each rule probes upward from row `limit`, or from the sheet's last row when its cells reach below `limit`, so that
// no rows below the probe row are lost.

// Plain form: the greatest end row of the columns A to J, at least 1 (sum and fill merges).
int64_t lastRowFromColumnEnds(spreadsheet::Worksheet& sheet, int64_t limit);

// What the chaining form leaves behind: its result and the ten end rows it read.
struct ChainRowMeasure {
    int64_t rows = 1;                // the effective row count (the value `rowvalid` holds)
    int64_t usedRows = 1;            // U: the last row of the sheet's used range
    std::vector<int64_t> columnEnds; // `rowconfig`: end rows of the columns A to J, in column order
    int64_t columnMaximum = 0;       // the greatest of them
};

// Chaining form: the last row of the used range, replaced by the greatest end row of the columns A to J when the
// two differ by more than 2 (chaining merges).
ChainRowMeasure lastRowFromColumnEndsChaining(spreadsheet::Worksheet& sheet, int64_t limit);

// The greatest row over the columns A to E that shows a value other than the empty text, at least 1: each column
// is walked down from its end row to the first such cell. A column without one adds nothing.
int64_t lastRowFromColumnScan(spreadsheet::Worksheet& sheet, int64_t limit);

} // namespace core
