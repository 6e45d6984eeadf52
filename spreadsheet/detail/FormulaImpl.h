#pragma once

#include "spreadsheet/Formula.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace spreadsheet {
namespace detail {

// One coordinate of a reference: a fixed 1-based number when absolute, else an offset from the host cell.
struct RefCoord {
    int value = 0;
    bool absolute = false;
    friend bool operator==(const RefCoord&, const RefCoord&) = default;
};

enum class TokenKind : uint8_t { Text, Cell, Area, Columns, Rows };

struct FormulaToken {
    TokenKind kind = TokenKind::Text;
    bool hasSheet = false;
    std::string text;  // Text: the literal text
    std::string sheet; // sheet of a qualified reference, unquoted
    RefCoord row1, col1, row2, col2;
};

// Case-insensitive comparison of sheet and defined names (ASCII letters fold; other characters compare exactly).
bool equalNoCase(std::string_view a, std::string_view b);

// A sheet name as a formula writes it: bare when it can stand alone, else in apostrophes with inner ones doubled.
std::string quoteSheetName(std::string_view name);

// The formula with every reference to sheet `oldName` naming `newName` instead; nullptr when it has none.
FormulaPtr renameSheet(const Formula& formula, std::string_view oldName, std::string_view newName);

// The formula after rows firstRow..firstRow+count-1 of `sheetName` were deleted, for a formula that stood at
// `hostRow` of `hostSheet` before the deletion. nullptr when nothing changes.
FormulaPtr afterRowsDeleted(const Formula& formula, std::string_view hostSheet, int hostRow, std::string_view sheetName,
                            int firstRow, int count);

// The formula as placed at (row, col) with every reference that falls off the sheet there turned into #REF! for
// good, so that moving it again does not bring the reference back.
FormulaPtr settledAt(const FormulaPtr& formula, int row, int col);

// Where a deletion of one row of the formula's own sheet can change the formula standing at `hostRow`: a row in
// [relLo, relHi] (between a relative reference and its host) or a row at or above absMax (an absolute row moves
// when a row above it goes). References to named sheets give the whole sheet.
struct DeletionSpan {
    int relLo = INT32_MAX;
    int relHi = 0;
    int absMax = 0;
    void add(const DeletionSpan& o) {
        relLo = std::min(relLo, o.relLo);
        relHi = std::max(relHi, o.relHi);
        absMax = std::max(absMax, o.absMax);
    }
    bool touches(int row) const { return row <= absMax || (row >= relLo && row <= relHi); }
};
DeletionSpan deletionSpan(const Formula& formula, int hostRow);

} // namespace detail

struct Formula::Impl {
    std::vector<detail::FormulaToken> tokens;
    bool dependsOnOtherRows = false;
    bool hasSheetRefs = false; // some reference names a sheet
};

} // namespace spreadsheet
