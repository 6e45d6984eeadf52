#pragma once

namespace spreadsheet {

// The spreadsheet's published enumeration values.
enum class XlDirection : int { Up = -4162, Down = -4121, ToLeft = -4159, ToRight = -4161 };

enum class XlPasteType : int {
    All = -4104,
    Formulas = -4123,
    Values = -4163,
    Formats = -4122,
    ColumnWidths = 8,
    ValuesAndNumberFormats = 12,
};

enum class XlPasteSpecialOperation : int { None = -4142, Add = 2, Subtract = 3, Multiply = 4, Divide = 5 };

} // namespace spreadsheet
