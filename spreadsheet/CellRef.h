#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace spreadsheet {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// A rectangle of cells, 1-based and inclusive.
struct CellRect {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;

    int rows() const { return bottom - top + 1; }
    int columns() const { return right - left + 1; }
    bool contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// "A" for 1, "Z" for 26, "AA" for 27, ... "XFD" for 16384.
std::string columnLetters(int column);
// Column number of letters (any case); 0 when the text is not letters or beyond XFD.
int columnNumber(std::string_view letters);

// Parses "A1", "$F$37", "a1:c5", "A:Z" (whole columns), "3:3" (whole rows). Dollars are allowed anywhere the
// spreadsheet allows them. Returns nothing for text that names no cell block within A1:XFD1048576.
std::optional<CellRect> parseRangeAddress(std::string_view text);

// "$F$37" for one cell, "$A$1:$C$5" for a block (Range.Address).
std::string absoluteAddress(const CellRect& rect);
// "F37" / "A1:C5" (the form xlsx files use for merged ranges and dimensions).
std::string relativeAddress(const CellRect& rect);

} // namespace spreadsheet
