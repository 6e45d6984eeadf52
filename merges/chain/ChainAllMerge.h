#pragma once

#include "core/MergeRunFrame.h"
#include "core/OutputWorkbook.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {
class Workbook;
class Worksheet;
} // namespace spreadsheet

namespace merges::chain {

// What the main window gathers at the Click of Command8 on the tab "3）无条件接龙".
struct ChainAllInput {
    std::vector<core::MergeFileRow> files; // List1: path and tick per row
    std::string headerText = "0";          // Combo4
    std::string footerText = "0";          // Combo5
    bool allSheets = true;                 // quanbu chosen; otherwise the ticked positions
    std::vector<bool> positions;           // jielonglist: row p ticked takes sheet p + 1 of every file
    bool valuesMode = true;                // shuju chosen; otherwise formulas mode
    bool removeEmptyRows = false;          // quchu chosen
    bool english = false;                  // eng
};

// Where the merge writes and how it reports.
struct ChainAllEnvironment {
    core::OutputOptions output;          // program folder (template), work folder, clock
    core::MergeReport* report = nullptr; // the report window
    platform::Services services;         // messages and clipboard are used
};

// The merge of Command8: every sheet, or the sheets at the chosen positions, of every ticked file appended into
// worksheet 1 of a new output workbook, which is left open, unsaved, in a visible instance.
core::MergeRunResult MergeChainAll(const ChainAllInput& input, const ChainAllEnvironment& env);

// The position list is enabled exactly when "部分工作表" is chosen.
bool EnableChainAllPositions(bool bufenChosen);

// A header or footer count as typed: the whole number the text begins with (after blanks), 0 when it begins with
// none; negative counts count as 0.
int64_t rowCountFromText(std::string_view text);

enum class BlockKind { First, Middle, Last };

// All-sheets mode: FIRST is sheet 1 of row 0, LAST the last sheet of row N-1 (tested after FIRST).
BlockKind allSheetsBlockKind(int64_t k, int64_t n, int64_t sheet, int64_t sheetCount);
// Chosen positions: FIRST is the first ticked position of row 0, LAST the last ticked position of row N-1.
BlockKind positionBlockKind(int64_t k, int64_t n, int64_t position, int64_t firstTicked, int64_t lastTicked);

struct BlockRows {
    int64_t first = 1;
    int64_t last = 1;
};
// Rows of a sheet's block for a measured row count R: FIRST 1..R-F, MIDDLE H+1..R-F, LAST H+1..R. Nothing when the
// block holds no rows (its last row below 1 or its first row after its last).
std::optional<BlockRows> blockRows(BlockKind kind, int64_t measuredRows, int64_t header, int64_t footer);

// The scratch stores of the sheet being copied, as the merge's own state.
struct ChainScratch {
    int64_t rowvalid = 1;           // effective row count of the sheet
    std::vector<int64_t> rowconfig; // end rows of the columns A to J (all-sheets mode)
    std::vector<double> rowheight;  // heights of the block's rows (blocks ending above row 100)
};

// One run's sheet work on worksheet 1 of the output.
class ChainAllRun {
public:
    ChainAllRun(const ChainAllInput& input, spreadsheet::Workbook* output, int64_t rowCount);

    // Every sheet of the source of row k, in workbook order, measured by the chaining rule, with row heights.
    void ChainAllSheets(spreadsheet::Workbook& source, int64_t k, const std::string& path);
    // The sheets of the source of row k at the ticked positions (up to 31), measured by the column scan.
    void ChainChosenPositions(spreadsheet::Workbook& source, int64_t k, const std::string& path);
    // Copies rows of `sheet` (the kind's first row to `lastRow`, columns A to `lastColumn`) under the rows already
    // in worksheet 1 (FIRST: at A1), as values and formats or with formulas; with `carryHeights` the rows take the
    // heights held in `rowheight`.
    void CopyChainBlock(spreadsheet::Worksheet& sheet, BlockKind kind, int64_t lastRow, int64_t lastColumn,
                        bool carryHeights);

    const ChainScratch& scratch() const { return m_scratch; }

private:
    const ChainAllInput& m_input;
    spreadsheet::Workbook* m_output;
    int64_t m_rowCount;
    int64_t m_header;
    int64_t m_footer;
    ChainScratch m_scratch;
};

// Deletes every row of worksheet 1 of `output` in which no cell is filled, from the last used row up, with the
// caption "分析空行..." and the bar running n - i.
void RemoveEmptyRows(spreadsheet::Workbook& output, core::MergeReport& report);

// Worksheet 1 becomes "合并表" ("Merge Sheet" in English), sheet n from 2 on "Sheet" + n; a refused name is passed
// over and that sheet keeps its name.
void NameMergedSheets(spreadsheet::Workbook& output, bool english);

} // namespace merges::chain
