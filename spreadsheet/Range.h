#pragma once

#include "spreadsheet/CellRef.h"
#include "spreadsheet/Enums.h"
#include "spreadsheet/Value.h"

#include <string>
#include <string_view>

namespace spreadsheet {

class Worksheet;

// A block of cells of one worksheet, as the automation model's Range object. A value type: it names the sheet
// and the rectangle; every member works on the sheet at the moment it is called.
class Range {
public:
    Range(Worksheet& sheet, CellRect rect) : m_sheet(&sheet), m_rect(rect) {}

    Worksheet& worksheet() const { return *m_sheet; }
    const CellRect& rect() const { return m_rect; }

    int row() const { return m_rect.top; }
    int column() const { return m_rect.left; }
    // Rows.Count and Columns.Count: the block's sizes.
    int rowsCount() const { return m_rect.rows(); }
    int columnsCount() const { return m_rect.columns(); }

    // End(direction) from the block's top-left cell.
    Range end(XlDirection direction) const;

    // Value of the top-left cell; writing sets every cell of the block (formulas removed, styles kept).
    Value value() const;
    void setValue(const Value& value) const;
    // "=A1+1" for a formula cell, else the constant as text; writing text that begins with "=" sets a formula.
    std::string formula() const;
    void setFormula(std::string_view text) const;

    // "$F$37" or "$A$1:$C$5".
    std::string address() const;

    // Puts a snapshot of the block on the process clipboard.
    void copy() const;
    // Makes this block the selection of its sheet (the target of Worksheet::paste).
    void select() const;
    // Removes contents and formats (Range.Clear) / contents only (Range.ClearContents).
    void clear() const;
    void clearContents() const;

    // PasteSpecial at this block's top-left cell from the process clipboard. Throws Error on an empty clipboard.
    void pasteSpecial(XlPasteType type, XlPasteSpecialOperation operation = XlPasteSpecialOperation::None,
                      bool skipBlanks = false, bool transpose = false) const;

    // Height in points of the block's rows (Range.Height); sets a custom height on each of them (RowHeight).
    double height() const;
    void setRowHeight(double points) const;

    // Deletes the block's rows as whole rows (Rows(i).Delete): the rows below move up.
    void deleteRows() const;

    // AutoFit of the block's columns (Columns("A:Z").AutoFit).
    void autoFitColumns() const;

private:
    Worksheet* m_sheet;
    CellRect m_rect;
};

} // namespace spreadsheet
