#pragma once

#include "spreadsheet/Cell.h"
#include "spreadsheet/CellRef.h"
#include "spreadsheet/StringPool.h"
#include "spreadsheet/Style.h"
#include "spreadsheet/Worksheet.h"

#include <memory>
#include <vector>

namespace spreadsheet {

// What Range.Copy puts on the clipboard: a snapshot of the block's cells (values, formulas, formats), the source
// rows' heights and columns' widths, and where it came from. It holds the source's text pool and a copy of its
// style table, so it stays valid after the source closes.
struct ClipboardSnapshot {
    CellRect source; // the copied block on its sheet
    // One entry per row of the block, cells with col relative (1 = left). Rows below the source sheet's last
    // stored row are left out (they are empty), so a whole-column copy stays small.
    std::vector<std::vector<Cell>> rows;
    std::vector<double> rowHeights;           // per entry of `rows`, points
    std::vector<ColumnInfo> columns;          // per column of the block
    std::vector<CellRect> merged;             // merged ranges inside the block, relative (1 = top row, left column)
    std::shared_ptr<StringPool> strings;      // the source workbook's texts
    std::shared_ptr<const StyleTable> styles; // copy of the source workbook's styles
};

// The one clipboard of the process, shared by every instance.
class Clipboard {
public:
    static Clipboard& instance();
    bool empty() const { return !m_snapshot; }
    void clear() { m_snapshot.reset(); }
    void set(std::shared_ptr<const ClipboardSnapshot> snapshot) { m_snapshot = std::move(snapshot); }
    // Throws Error when empty.
    const ClipboardSnapshot& get() const;

private:
    std::shared_ptr<const ClipboardSnapshot> m_snapshot;
};

} // namespace spreadsheet
