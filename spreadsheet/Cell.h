#pragma once

#include "spreadsheet/Formula.h"
#include "spreadsheet/Value.h"

#include <cstdint>

namespace spreadsheet {

enum class CellKind : uint8_t { Empty, Number, Text, Boolean, Error };

// One stored cell of a worksheet. Text is an id into the workbook's StringPool. A formula cell keeps its
// formula and, as kind and payload, its cached value. A cell with kind Empty and no formula exists only for its
// style (formatting alone).
struct Cell {
    uint32_t style = 0;
    CellKind kind = CellKind::Empty;
    uint8_t reserved = 0;
    uint16_t col = 0; // 1-based column
    union {
        double number = 0;
        uint32_t text; // string id
        bool boolean;
        ErrorCode error;
    };
    FormulaPtr formula;

    // A cell is empty when it holds no constant and no formula (formatting alone leaves it empty).
    bool isEmpty() const { return kind == CellKind::Empty && !formula; }
};

} // namespace spreadsheet
