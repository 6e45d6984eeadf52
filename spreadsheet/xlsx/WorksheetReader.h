#pragma once

#include "spreadsheet/Cell.h"
#include "spreadsheet/Formula.h"
#include "spreadsheet/xlsx/XmlParser.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace spreadsheet {
class Worksheet;
class StringPool;
} // namespace spreadsheet

namespace spreadsheet::xlsx {

// Fills a worksheet from its part as the part streams by: cells (values, formulas with cached values, styles),
// rows, columns, merged ranges and the sheet's default sizes. Each cell goes straight into the sheet, so memory
// follows the stored cells, not the part's size.
class WorksheetHandler : public XmlHandler {
public:
    // `sharedStrings` maps the file's string indexes to pool ids; `xfMap` maps cellXfs indexes to style indexes.
    WorksheetHandler(Worksheet& sheet, const std::vector<uint32_t>& sharedStrings, const std::vector<uint32_t>& xfMap);
    void startElement(std::string_view name, const char** attrs) override;
    void endElement(std::string_view name) override;
    void characters(const char* text, size_t size) override;
    // Dates of a 1904-based workbook: numbers in cells whose style (a style table index) is marked get the
    // 1462 days that move them into the 1900 system this model uses.
    void setDate1904Styles(const std::vector<bool>* dateStyles) { m_dateStyles = dateStyles; }
    // Stores the cells still gathered (the handler does so itself at the end of each row and of the sheet).
    void finish() { flushRow(); }

private:
    enum class ValueType : uint8_t { Number, Shared, String, Inline, Boolean, Error, Date };
    enum class FormulaType : uint8_t { None, Normal, Shared, Array, Other };

    void startCell(const char** attrs);
    void endCell();
    void startRow(const char** attrs);
    void startColumn(const char** attrs);
    void startFormula(const char** attrs);
    void startFormatPr(const char** attrs);
    uint32_t style(std::string_view index) const;
    FormulaPtr parseFormula();
    void store(Cell&& cell);
    void flushRow();
    [[noreturn]] void damaged(const std::string& what) const;

    Worksheet& m_sheet;
    StringPool& m_pool;
    const std::vector<uint32_t>& m_sharedStrings;
    const std::vector<uint32_t>& m_xfMap;
    std::unordered_map<long long, FormulaPtr> m_sharedFormulas;
    // The last formula read in each column: a formula filled down a column reads the same as its neighbour
    // above once placed, so one parsed object serves them all.
    std::vector<FormulaPtr> m_lastFormula;
    // Cells of the current row, gathered so that a new row is stored in one step.
    std::vector<Cell> m_rowCells;
    int m_rowCellsRow = 0;

    bool m_inSheetData = false;
    int m_row = 0;     // current <row>
    int m_nextCol = 1; // column of a <c> without r
    // The cell being read.
    bool m_inCell = false;
    int m_cellRow = 0;
    int m_cellCol = 0;
    uint32_t m_cellStyle = 0;
    ValueType m_type = ValueType::Number;
    FormulaType m_formulaType = FormulaType::None;
    long long m_sharedIndex = -1;
    bool m_sharedMaster = false;
    bool m_hasValue = false;
    int m_inlineDepth = 0;
    int m_phonetic = 0;
    std::string m_value;
    std::string m_formula;
    std::string* m_capture = nullptr;
    const std::vector<bool>* m_dateStyles = nullptr;
};

// Parses "B12" into (row, col); false for anything that is not a cell within A1:XFD1048576.
bool parseCellRef(std::string_view ref, int& row, int& col);

} // namespace spreadsheet::xlsx
