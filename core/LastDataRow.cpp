#include "core/LastDataRow.h"

#include "spreadsheet/CellRef.h"
#include "spreadsheet/Range.h"
#include "spreadsheet/Worksheet.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace core {

namespace {
constexpr int64_t kXlsxRowLimit = 1048576;
constexpr int64_t kXlsRowLimit = 65536;

bool hasXlsxText(std::string_view path) {
    return path.find(".xlsx") != std::string_view::npos || path.find(".XLSX") != std::string_view::npos;
}

int clampRow(int64_t row) {
    return static_cast<int>(std::clamp<int64_t>(row, 1, spreadsheet::kMaxRows));
}

// A cell counts for the column scan when it shows something other than the empty text.
bool showsValue(const spreadsheet::Worksheet& sheet, int row, int col) {
    const spreadsheet::Value v = sheet.value(row, col);
    return !(v.isEmpty() || (v.kind == spreadsheet::Value::Kind::Text && v.text.empty()));
}
// The row the probes start from. A sheet whose cells reach below `limit` (a csv or a book.Xlsx path of more than
// 65536 rows) is probed from the sheet's last row instead: from `limit`, an unbroken column would give the top of
// its run and every row below would be lost. Sheets that end at or above `limit` are measured as the rules say.
int64_t probeRow(spreadsheet::Worksheet& sheet, int64_t limit) {
    const std::optional<spreadsheet::CellRect> used = sheet.usedRect();
    return used && used->bottom > limit ? spreadsheet::kMaxRows : limit;
}
} // namespace

int64_t rowLimit(std::string_view path) {
    return hasXlsxText(path) ? kXlsxRowLimit : kXlsRowLimit;
}

std::string_view rowLimitText(std::string_view path) {
    return hasXlsxText(path) ? "1048576" : "65536";
}

int64_t columnEndRow(spreadsheet::Worksheet& sheet, int column, int64_t limit) {
    return sheet.cells(clampRow(limit), column).end(spreadsheet::XlDirection::Up).row();
}

int64_t lastRowFromColumnEnds(spreadsheet::Worksheet& sheet, int64_t limit) {
    limit = probeRow(sheet, limit);
    int64_t lastDataRow = 1;
    for (int c = 1; c <= 10; ++c)
        lastDataRow = std::max(lastDataRow, columnEndRow(sheet, c, limit));
    return lastDataRow;
}

ChainRowMeasure lastRowFromColumnEndsChaining(spreadsheet::Worksheet& sheet, int64_t limit) {
    ChainRowMeasure m;
    limit = probeRow(sheet, limit);
    // The used range's last row, not its row count: a used range that begins below row 1 would otherwise cut
    // off as many rows at the bottom as lie empty above it.
    const spreadsheet::Range used = sheet.usedRange();
    m.usedRows = static_cast<int64_t>(used.row()) + used.rowsCount() - 1;
    m.rows = m.usedRows;
    m.columnEnds.reserve(10);
    for (int c = 1; c <= 10; ++c)
        m.columnEnds.push_back(columnEndRow(sheet, c, limit));
    m.columnMaximum = *std::max_element(m.columnEnds.begin(), m.columnEnds.end());
    if (std::llabs(m.usedRows - m.columnMaximum) > 2)
        m.rows = m.columnMaximum;
    return m;
}

int64_t lastRowFromColumnScan(spreadsheet::Worksheet& sheet, int64_t limit) {
    limit = probeRow(sheet, limit);
    int64_t rowvalid = 1;
    for (int c = 1; c <= 5; ++c) {
        for (int r = static_cast<int>(columnEndRow(sheet, c, limit)); r >= 1; --r) {
            if (r <= rowvalid)
                break; // nothing further down this column can raise the maximum
            if (showsValue(sheet, r, c)) {
                rowvalid = r;
                break;
            }
        }
    }
    return rowvalid;
}

} // namespace core
