#pragma once

#include "spreadsheet/Clipboard.h"
#include "spreadsheet/Enums.h"

namespace spreadsheet {
class Worksheet;
}

namespace spreadsheet::detail {

// Pastes the snapshot with its top-left cell at (row, col) of `sheet` in the given mode.
void pasteSnapshot(Worksheet& sheet, int row, int col, const ClipboardSnapshot& snapshot, XlPasteType type,
                   XlPasteSpecialOperation operation, bool skipBlanks);

} // namespace spreadsheet::detail
