#pragma once

#include "spreadsheet/Cell.h"
#include "spreadsheet/CellRef.h"
#include "spreadsheet/Range.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {

class Workbook;

namespace detail {
struct SheetData;
}

inline constexpr double kDefaultRowHeight = 15.0;
inline constexpr double kDefaultColumnWidth = 8.43;

struct RowInfo {
    double height = 0; // points; 0 = the sheet's default height
    bool customHeight = false;
    bool hidden = false;
    uint32_t style = 0; // row style (xlsx <row s= customFormat=1>), 0 = none
};

struct ColumnInfo {
    double width = 0; // characters; 0 = the sheet's default width
    bool customWidth = false;
    bool hidden = false;
    uint32_t style = 0;
    friend bool operator==(const ColumnInfo&, const ColumnInfo&) = default;
};

// One stored row as the model hands it out when walking a sheet: cells in column order.
struct RowView {
    int row = 0;
    const RowInfo* info = nullptr; // nullptr when the row has no row-level properties
    std::span<const Cell> cells;
};

enum class SheetVisibility { Visible, Hidden, VeryHidden };

// A worksheet: the automation members first, then the model that file formats, the workbook window and tests
// use. Storage is sparse: cost grows with the cells that exist, never with the sheet's declared size.
class Worksheet {
public:
    Worksheet(Workbook& parent, std::string name);
    ~Worksheet();
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    Workbook& parent() const { return *m_parent; }

    // --- automation members ---
    const std::string& name() const { return m_name; }
    // Throws Error when the name is invalid or taken by another sheet of the workbook (without regard to case).
    void setName(std::string_view name);

    // UsedRange: from the first used row and column to the last; $A$1 on an empty sheet.
    Range usedRange();
    // Range("A1"), Range("A1:$C$5"), Range("A:Z"), Range("3:3"); throws Error on a bad address.
    Range range(std::string_view address);
    Range cells(int row, int col);
    // Cells: every cell of the sheet.
    Range cells();
    // Rows(i): one whole row.
    Range rows(int row);
    // Columns("A:Z").
    Range columns(std::string_view letters);

    // Names of the defined names scoped to this sheet (Worksheet.Names), in workbook order.
    std::vector<std::string> names() const;

    // Makes this sheet the active sheet of its workbook (and the workbook the active one).
    void activate();
    // Worksheet.Paste: everything of the clipboard's cells at the selection's top-left cell. Throws Error on an
    // empty clipboard.
    void paste();
    // Worksheet.PasteSpecial(format): the clipboard-format form; has no effect on cells here.
    void pasteSpecial(int format);
    // Worksheet.Copy After:=sheet: a copy of this sheet behind `after` (in after's workbook), made active.
    // Returns the copy.
    Worksheet& copyAfter(Worksheet& after);
    // The sheet's selection (A1 at first).
    Range selection();
    void setSelection(const CellRect& rect) { m_selection = rect; }

    // --- model ---
    // nullptr when the cell is not stored.
    const Cell* cell(int row, int col) const;
    // The cell's value as a Value (text copied out of the pool); empty for a missing cell.
    Value value(int row, int col) const;
    // Sets a constant (formula removed, style kept). An empty Value removes the constant.
    void setValue(int row, int col, const Value& value);
    // Stores a cell as given (its col field is set from `col`). Text ids must belong to this workbook's pool.
    // Loaders use this: it is the fast path.
    void setCell(int row, int col, Cell cell);
    void setStyle(int row, int col, uint32_t style);
    void setFormula(int row, int col, FormulaPtr formula, const Value& cachedValue);
    void removeCell(int row, int col);

    // Walks the stored rows in ascending order (rows with cells or row properties).
    void forEachRow(const std::function<void(const RowView&)>& visit) const;
    size_t cellCount() const;
    // Bounding box of the used cells (values, formulas or own formats); nothing for an empty sheet.
    std::optional<CellRect> usedRect() const;

    const RowInfo* rowInfo(int row) const;
    void setRowInfo(int row, const RowInfo& info);
    double rowHeight(int row) const; // points, the default when not set
    void setRowHeight(int row, double points);

    // Column properties by column; cover runs of columns as xlsx <col min max> does.
    const ColumnInfo* columnInfo(int col) const;
    void setColumnInfo(int firstCol, int lastCol, const ColumnInfo& info);
    double columnWidth(int col) const; // characters, the default when not set
    void setColumnWidth(int col, double width);
    // Runs of equal column properties, ascending: (first, last, info).
    struct ColumnRun {
        int first;
        int last;
        ColumnInfo info;
    };
    std::vector<ColumnRun> columnRuns() const;

    double defaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(double points) { m_defaultRowHeight = points; }
    double defaultColumnWidth() const { return m_defaultColumnWidth; }
    void setDefaultColumnWidth(double width) { m_defaultColumnWidth = width; }

    const std::vector<CellRect>& mergedRanges() const { return m_merged; }
    void addMergedRange(const CellRect& rect) { m_merged.push_back(rect); }
    void clearMergedRanges() { m_merged.clear(); }

    SheetVisibility visibility() const { return m_visibility; }
    void setVisibility(SheetVisibility v) { m_visibility = v; }

    // Deletes one whole row: rows below move up with their heights, merged ranges and formula references follow.
    void deleteRow(int row);
    // Deletes `count` whole rows from `firstRow` down, as one step.
    void deleteRows(int firstRow, int count);

    detail::SheetData& data() { return *m_data; }
    const detail::SheetData& data() const { return *m_data; }

private:
    Workbook* m_parent;
    std::string m_name;
    std::unique_ptr<detail::SheetData> m_data;
    std::vector<CellRect> m_merged;
    double m_defaultRowHeight = kDefaultRowHeight;
    double m_defaultColumnWidth = kDefaultColumnWidth;
    SheetVisibility m_visibility = SheetVisibility::Visible;
    CellRect m_selection{1, 1, 1, 1};
};

} // namespace spreadsheet
