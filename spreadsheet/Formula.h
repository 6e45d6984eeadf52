#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace spreadsheet {

class Formula;
using FormulaPtr = std::shared_ptr<const Formula>;

// A formula kept as text with its cell references held relative to the cell that holds it, the way the
// spreadsheet keeps them: a relative reference is an offset, an absolute part ($A, $1) a fixed number. So the same
// object serves every cell of a shared formula, and a paste elsewhere shifts relative references by itself.
// There is no calculation: the cell keeps the cached value that the file or the paste gave it.
class Formula {
public:
    // Parses formula text (without the leading "=") as written in the cell at (row, col). Anything that is not a
    // cell reference (functions, strings, names, numbers, operators) is kept as text. Never throws on odd text.
    static FormulaPtr parse(std::string_view a1Text, int row, int col);

    // The formula text (without "=") as it reads in the cell at (row, col). References that would fall off the
    // sheet at that place read "#REF!".
    std::string toA1(int row, int col) const;

    // True when placing the formula at (row, col) keeps every reference on the sheet.
    bool fitsAt(int row, int col) const;

    // The formula after row `deletedRow` of sheet `sheetName` was deleted, for a formula that stood at `hostRow`
    // (before the deletion) on sheet `hostSheet`: references to rows below move up, references into the deleted
    // row become #REF!. Returns nullptr when nothing changes (the common case: same-row references).
    FormulaPtr afterRowDeleted(std::string_view hostSheet, int hostRow, std::string_view sheetName,
                               int deletedRow) const;

    // True when a row deletion can change this formula: it has an absolute row, a relative row offset other
    // than 0, or a reference to another sheet. The sheet keeps only such formulas in its update list.
    bool dependsOnOtherRows() const;

    // Internal representation; defined in the implementation.
    struct Impl;
    explicit Formula(std::shared_ptr<const Impl> impl) : m_impl(std::move(impl)) {}
    const Impl& impl() const { return *m_impl; }

private:
    std::shared_ptr<const Impl> m_impl;
};

} // namespace spreadsheet
