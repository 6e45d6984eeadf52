/*
 * Appends sheets from many source workbooks into worksheet 1 of one output workbook. MergeChainAll
 * hands its steps to the shared merge frame as callbacks; for each source the frame calls
 * sheetWork, which runs either ChainAllSheets or ChainChosenPositions. Both measure a sheet,
 * decide from its place in the run whether header and footer rows are kept, and pass the block to
 * CopyChainBlock, which finds the paste row from what worksheet 1 already holds. Blocks therefore
 * have to arrive in their final order. Removing empty rows and naming the sheets come after the
 * copying.
 */
#include "merges/chain/ChainAllMerge.h"

#include "core/LastDataRow.h"
#include "core/Tolerant.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/CellRef.h"
#include "spreadsheet/Range.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"

#include <algorithm>

namespace merges::chain {

using core::tolerant;

namespace {
constexpr int kPositionRows = 31;
// Limits typed counts so that n * 10 plus a digit stays far inside int64_t, however long the text
// is.
constexpr int64_t kCountCeiling = 1'000'000'000;

// Brings a 64-bit row into the sheet's range before narrowing it to int: 0 becomes 1, and a value
// past the end becomes the last row.
int asRow(int64_t row) {
    return static_cast<int>(std::clamp<int64_t>(row, 1, spreadsheet::kMaxRows));
}
int asColumn(int64_t col) {
    return static_cast<int>(std::clamp<int64_t>(col, 1, spreadsheet::kMaxColumns));
}

// The last row of a sheet's used range (not its row count, which is smaller when it starts below row 1).
int64_t lastUsedRow(spreadsheet::Worksheet& sheet) {
    const spreadsheet::Range used = sheet.usedRange();
    // A used range that starts at row 3 and has 8 rows ends at 3 + 8 - 1 = 10.
    return static_cast<int64_t>(used.row()) + used.rowsCount() - 1;
}

int64_t lastUsedColumn(spreadsheet::Worksheet& sheet) {
    const spreadsheet::Range used = sheet.usedRange();
    return static_cast<int64_t>(used.column()) + used.columnsCount() - 1;
}
} // namespace

bool EnableChainAllPositions(bool bufenChosen) {
    return bufenChosen;
}

int64_t rowCountFromText(std::string_view text) {
    // Reads blanks, one optional sign, then digits, and stops at the first other character: " 12
    // rows" gives 12, "-3" gives 0, and "x5" gives 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = std::min(kCountCeiling, n * 10 + (text[i] - '0'));
    return negative ? 0 : n;
}

// k counts files from 0 while sheet counts from 1. With 3 files, sheet 1 of file 0 is First, and
// the last sheet of file 2 is Last.
BlockKind allSheetsBlockKind(int64_t k, int64_t n, int64_t sheet, int64_t sheetCount) {
    if (k == 0 && sheet == 1)
        return BlockKind::First;
    if (k == n - 1 && sheet == sheetCount)
        return BlockKind::Last;
    return BlockKind::Middle;
}

// Unlike the sheet number in allSheetsBlockKind, position counts from 0, as do firstTicked and
// lastTicked.
BlockKind positionBlockKind(int64_t k, int64_t n, int64_t position, int64_t firstTicked, int64_t lastTicked) {
    if (k == 0 && position == firstTicked)
        return BlockKind::First;
    if (k == n - 1 && position == lastTicked)
        return BlockKind::Last;
    return BlockKind::Middle;
}

// For 20 measured rows, a header of 2 and a footer of 3, First gives 1 to 17, Middle 3 to 17 and
// Last 3 to 20. With only 4 rows, Middle would run from 3 to 1, so nothing is returned.
std::optional<BlockRows> blockRows(BlockKind kind, int64_t measuredRows, int64_t header, int64_t footer) {
    BlockRows rows;
    rows.first = kind == BlockKind::First ? 1 : header + 1;
    rows.last = kind == BlockKind::Last ? measuredRows : measuredRows - footer;
    if (rows.last < 1 || rows.first > rows.last)
        return std::nullopt;
    return rows;
}

// The input is kept by reference and must outlive the run. The typed counts are parsed once here,
// so every sheet uses the same header and footer.
ChainAllRun::ChainAllRun(const ChainAllInput& input, spreadsheet::Workbook* output, int64_t rowCount)
    : m_input(input), m_output(output), m_rowCount(rowCount), m_header(rowCountFromText(input.headerText)),
      m_footer(rowCountFromText(input.footerText)) {}

void ChainAllRun::ChainAllSheets(spreadsheet::Workbook& source, int64_t k, const std::string& path) {
    const int64_t limit = core::rowLimit(path);
    // Stays 0 when the count cannot be read, and the loop below then does nothing.
    int sheetCount = 0;
    tolerant([&] { sheetCount = source.worksheets().count(); });
    for (int s = 1; s <= sheetCount; ++s) {
        spreadsheet::Worksheet* sheet = nullptr;
        // A failed lookup leaves the pointer null, so only this sheet is passed over.
        tolerant([&] { sheet = &source.worksheets().item(source.worksheets().item(s).name()); });
        if (!sheet)
            continue;
        // Reset for each sheet, so a failed measurement falls back to one row instead of using the
        // previous sheet's count.
        m_scratch.rowvalid = 1;
        const BlockKind kind = allSheetsBlockKind(k, m_rowCount, s, sheetCount);
        int64_t lastColumn = 1;
        tolerant([&] {
            sheet->activate();
            lastColumn = lastUsedColumn(*sheet);
            const core::ChainRowMeasure measure = core::lastRowFromColumnEndsChaining(*sheet, limit);
            m_scratch.rowconfig = measure.columnEnds;
            m_scratch.rowvalid = measure.rows;
        });
        // The footer is cut from all blocks but the last one, which keeps its closing rows.
        const int64_t lastRow = kind == BlockKind::Last ? m_scratch.rowvalid : m_scratch.rowvalid - m_footer;
        m_scratch.rowheight.clear();
        // Heights are read one row at a time and only for blocks that end at row 99 or earlier;
        // for longer blocks the list stays empty and CopyChainBlock sets no heights.
        if (lastRow >= 1 && lastRow <= 99) {
            const int64_t first = kind == BlockKind::First ? 1 : m_header + 1;
            for (int64_t r = first; r <= lastRow; ++r)
                tolerant([&] { m_scratch.rowheight.push_back(sheet->rows(asRow(r)).height()); });
        }
        CopyChainBlock(*sheet, kind, lastRow, lastColumn, true);
    }
}

void ChainAllRun::ChainChosenPositions(spreadsheet::Workbook& source, int64_t k, const std::string& path) {
    const int64_t limit = core::rowLimit(path);
    // The list of ticks may be shorter than the 31 supported positions, so the smaller bound
    // guards the indexing below.
    const int rows = std::min<int>(kPositionRows, static_cast<int>(m_input.positions.size()));
    int firstTicked = -1;
    int lastTicked = -1;
    // Finds the outer ticked positions first, because positionBlockKind needs both before any
    // sheet is copied.
    for (int p = 0; p < rows; ++p) {
        if (m_input.positions[static_cast<size_t>(p)]) {
            if (firstTicked < 0)
                firstTicked = p;
            lastTicked = p;
        }
    }
    if (firstTicked < 0)
        return;
    int sheetCount = 0;
    tolerant([&] { sheetCount = source.worksheets().count(); });
    // Converts a count into the highest index from 0: 5 sheets give 4, and a failed count gives
    // -1, which skips the loop.
    const int upper = std::min(sheetCount, kPositionRows) - 1;
    for (int s = 0; s <= upper && s < rows; ++s) {
        if (!m_input.positions[static_cast<size_t>(s)])
            continue;
        spreadsheet::Worksheet* sheet = nullptr;
        // Positions count from 0 and worksheets from 1, so position 0 takes sheet 1.
        tolerant([&] { sheet = &source.worksheets().item(source.worksheets().item(s + 1).name()); });
        if (!sheet)
            continue;
        const BlockKind kind = positionBlockKind(k, m_rowCount, s, firstTicked, lastTicked);
        int64_t lastColumn = 1;
        m_scratch.rowvalid = 1;
        tolerant([&] {
            sheet->activate();
            lastColumn = lastUsedColumn(*sheet);
            m_scratch.rowvalid = core::lastRowFromColumnScan(*sheet, limit);
        });
        const int64_t lastRow = kind == BlockKind::Last ? m_scratch.rowvalid : m_scratch.rowvalid - m_footer;
        // This mode reads no row heights, so none are carried to the output.
        CopyChainBlock(*sheet, kind, lastRow, lastColumn, false);
    }
}

void ChainAllRun::CopyChainBlock(spreadsheet::Worksheet& sheet, BlockKind kind, int64_t lastRow, int64_t lastColumn,
                                 bool carryHeights) {
    // The first row is derived again from the kind, so callers pass just the last row. This must
    // agree with the row at which ChainAllSheets starts collecting heights.
    const int64_t first = kind == BlockKind::First ? 1 : m_header + 1;
    if (lastRow < 1 || first > lastRow || first > spreadsheet::kMaxRows)
        return; // a block without rows: nothing is copied
    // The block starts at column A even when the used range begins further right, which keeps the
    // source's columns in place.
    const spreadsheet::CellRect block{asRow(first), 1, asRow(lastRow), asColumn(lastColumn)};
    // A copy that fails must not let an earlier block on the clipboard be pasted again.
    if (!tolerant([&] { spreadsheet::Range(sheet, block).copy(); }))
        return;
    if (!m_output)
        return;
    spreadsheet::Worksheet* target = nullptr;
    tolerant([&] {
        // The target is looked up and activated only after the source block has been copied, since
        // the steps below work on the selection in worksheet 1.
        target = &m_output->worksheets().item(1);
        target->activate();
    });
    if (!target)
        return;
    // MIDDLE and LAST blocks go on the row after the last row already in worksheet 1, wherever its used range
    // begins.
    int64_t base = 0;
    // base is the number of rows to leave above the block. It stays 0 for First; if worksheet 1
    // ends at row 40, the block starts at row 41. When the end cannot be read, the block is
    // dropped, as base 0 would put it over the first rows.
    if (kind != BlockKind::First && !tolerant([&] { base = lastUsedRow(*target); }))
        return;
    // Has to come before asRow, which would clamp a row past the end to the last row and so
    // overwrite it.
    if (base + 1 > spreadsheet::kMaxRows)
        return;
    const spreadsheet::Range destination = target->cells(asRow(base + 1), 1);
    // The plain paste in formulas mode is given no destination, so the cell has to be selected
    // beforehand.
    tolerant([&] { destination.select(); });
    if (m_input.valuesMode) {
        // Values mode takes two pastes from the same copy: values with number formats, then the
        // remaining formats. Each is tolerated separately, so one can fail without stopping the
        // other.
        tolerant([&] { destination.pasteSpecial(spreadsheet::XlPasteType::ValuesAndNumberFormats); });
        tolerant([&] { destination.pasteSpecial(spreadsheet::XlPasteType::Formats); });
    } else {
        tolerant([&] { target->paste(); });
    }
    const auto& heights = m_scratch.rowheight;
    if (carryHeights && !heights.empty() && heights.size() <= 99) {
        for (size_t i = 0; i < heights.size(); ++i) {
            // Entry 0 belongs to the block's first row: with base 40 it sets row 41.
            const int64_t row = base + static_cast<int64_t>(i) + 1;
            if (row > spreadsheet::kMaxRows)
                break;
            tolerant([&] { target->rows(asRow(row)).setRowHeight(heights[i]); });
        }
    }
}

void RemoveEmptyRows(spreadsheet::Workbook& output, core::MergeReport& report) {
    report.setCaption("分析空行...");
    spreadsheet::Worksheet* sheet = nullptr;
    tolerant([&] {
        sheet = &output.worksheets().item(1);
        sheet->activate();
        sheet->range("A1").select();
    });
    if (!sheet)
        return;
    int64_t n = 0;
    // When the used range cannot be read, n stays 0 and no row is deleted.
    tolerant([&] { n = lastUsedRow(*sheet); });
    report.setProgressMaximum(n);
    // The filled rows, found in one walk over the stored rows: a row counts as filled as CountA counts it.
    std::vector<int> filled;
    sheet->forEachRow([&](const spreadsheet::RowView& row) {
        if (std::any_of(row.cells.begin(), row.cells.end(), [](const spreadsheet::Cell& c) { return !c.isEmpty(); }))
            filled.push_back(row.row);
    });
    // From the last row up, each run of empty rows goes in one deletion; the result is the same as deleting them
    // one by one from the bottom.
    int64_t i = n;
    // Walks the filled rows backwards beside i, which relies on forEachRow having delivered them
    // in ascending order.
    auto next = filled.rbegin();
    // With n = 6 and rows 1 and 4 filled, rows 5 to 6 are deleted first, row 4 is passed, rows 2
    // to 3 are deleted, and row 1 ends the walk. Working upwards keeps the numbers in filled
    // valid, because a deletion moves only rows below the ones still to be visited.
    while (i >= 1) {
        while (next != filled.rend() && *next > i)
            ++next;
        const int64_t filledBelowOrAt = next == filled.rend() ? 0 : *next;
        if (filledBelowOrAt == i) {
            report.setProgressValue(n - i);
            --i;
            continue;
        }
        const int64_t runTop = filledBelowOrAt + 1; // rows runTop..i are empty
        report.setProgressValue(n - runTop);
        tolerant([&] {
            sheet->deleteRows(asRow(runTop), static_cast<int>(i - runTop + 1));
            output.touch();
        });
        // Moves on even when the deletion failed, so the loop always ends.
        i = runTop - 1;
    }
}

// Every rename is tolerated by itself, so a refused name does not keep the later sheets from
// getting theirs.
void NameMergedSheets(spreadsheet::Workbook& output, bool english) {
    tolerant([&] { output.worksheets().item(1).setName(english ? "Merge Sheet" : "合并表"); });
    int count = 0;
    tolerant([&] { count = output.worksheets().count(); });
    for (int n = 2; n <= count; ++n)
        tolerant([&] { output.worksheets().item(n).setName("Sheet" + std::to_string(n)); });
}

core::MergeRunResult MergeChainAll(const ChainAllInput& input, const ChainAllEnvironment& env) {
    // Filled by prepareOutput and used by sheetWork. The callbacks capture it, input and env by
    // reference, so they are valid only until this function returns.
    std::unique_ptr<ChainAllRun> run;
    core::MergeRunOptions options;
    options.startOrder = {core::StartStep::ClearReport, core::StartStep::MakeOutput, core::StartStep::HideMain,
                          core::StartStep::ShowReport};
    options.makeOutput = [&](core::MergeRunContext&) { return core::file1000(env.output).path; };
    options.prepareOutput = [&](core::MergeRunContext& ctx) {
        // Without an output workbook run stays null, and sheetWork then returns at once for every
        // file.
        if (!ctx.output)
            return;
        int count = 0;
        tolerant([&] { count = ctx.output->worksheets().count(); });
        // Clears all sheets of the copied template, so the first block starts on an empty
        // worksheet 1.
        for (int s = 1; s <= count; ++s)
            tolerant([&] { ctx.output->worksheets().item(s).cells().clear(); });
        run = std::make_unique<ChainAllRun>(input, ctx.output, static_cast<int64_t>(input.files.size()));
    };
    options.captions = core::CaptionTargets::FtOnly;
    options.afterOpen = [](core::MergeRunContext& ctx) { tolerant([&] { ctx.app->setCutCopyMode(true); }); };
    options.deleteSheetNames = true;
    options.passesAfterResultLine = 4;
    options.sheetWork = [&](core::MergeRunContext& ctx) {
        if (!run || !ctx.source)
            return;
        const std::string& path = (*ctx.files)[static_cast<size_t>(ctx.row)].path;
        if (input.allSheets)
            run->ChainAllSheets(*ctx.source, ctx.row, path);
        else
            run->ChainChosenPositions(*ctx.source, ctx.row, path);
    };
    options.tailPasses = 4;
    options.tailCutCopyModeOff = true;
    // Empty rows are removed only when the copying is over, because the paste row of each block
    // depends on the rows already present.
    options.beforeClosingMessage = [&](core::MergeRunContext& ctx) {
        if (!input.removeEmptyRows)
            return;
        if (ctx.output)
            RemoveEmptyRows(*ctx.output, *ctx.report);
        else
            ctx.report->setCaption("分析空行..."); // the pass's first step needs no workbook
    };
    options.afterClosingMessage = [&](core::MergeRunContext& ctx) {
        if (ctx.output)
            NameMergedSheets(*ctx.output, input.english);
    };
    // The caller must have set env.report, which is dereferenced here.
    return core::runMergeFrame(input.files, options, *env.report, env.services, input.english);
}

} // namespace merges::chain
