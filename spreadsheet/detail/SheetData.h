#pragma once

#include "spreadsheet/Cell.h"
#include "spreadsheet/CellRef.h"
#include "spreadsheet/Worksheet.h"
#include "spreadsheet/detail/FormulaImpl.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace spreadsheet::detail {

// One stored row: its cells in column order and its row-level properties.
struct RowData {
    uint32_t rel = 0; // row number minus the base of its chunk
    bool hasInfo = false;
    RowInfo info;
    std::vector<Cell> cells;
};

// A run of consecutive stored rows. Rows are numbered from the chunk's base, so that a row deletion moves the
// rows of later chunks by changing one number per chunk.
struct Chunk {
    int base = 1;
    uint32_t formulas = 0;      // cells whose formula a row deletion can change
    uint32_t sheetFormulas = 0; // of those, the ones that name a sheet
    // Deleting a row that this does not touch changes none of the chunk's formulas (kept conservatively).
    DeletionSpan span;
    std::vector<RowData> rows;
    int rowOf(const RowData& r) const { return base + static_cast<int>(r.rel); }
    int lastRow() const { return base + static_cast<int>(rows.back().rel); }
};

// The private storage of one worksheet: sparse rows in chunks, column runs, counts.
class SheetData {
public:
    static constexpr size_t kChunkRows = 256;

    const RowData* findRow(int row) const;
    RowData* findRow(int row);
    // The stored row, made when missing.
    RowData& ensureRow(int row);

    const Cell* findCell(int row, int col) const;
    Cell* findCell(int row, int col);
    // Stores `cell` at (row, cell.col), replacing what was there. A cell that is empty and unformatted removes it.
    void putCell(int row, Cell cell);
    void eraseCell(int row, int col);
    // Replaces the cells of columns c0..c1 of one row by `cells` (sorted by column, all within c0..c1).
    void replaceSpan(int row, int c0, int c1, std::vector<Cell>&& cells);
    // Gives the formula of a stored cell a new value, keeping the counts right.
    void replaceFormula(int row, Cell& cell, FormulaPtr formula);

    void setRowInfo(int row, const RowInfo& info);
    // Removes rows first..first+count-1; later rows move up.
    void deleteRows(int first, int count);
    void clearAll();

    size_t cellCount() const { return m_cells; }
    size_t dependentFormulas() const { return m_formulas; }
    std::optional<CellRect> usedRect() const;

    // Calls f(row, RowData&) for the stored rows top..bottom in ascending order.
    template <typename F> void forRows(int top, int bottom, F&& f) {
        for (size_t ci = chunkFor(top); ci < m_chunks.size(); ++ci) {
            Chunk& ch = m_chunks[ci];
            if (ch.base > bottom) {
                return;
            }
            for (auto& r : ch.rows) {
                int row = ch.rowOf(r);
                if (row > bottom) {
                    return;
                }
                if (row >= top) {
                    f(row, r);
                }
            }
        }
    }
    template <typename F> void forRows(int top, int bottom, F&& f) const {
        const_cast<SheetData*>(this)->forRows(top, bottom, [&](int row, RowData& r) { f(row, std::as_const(r)); });
    }
    // Calls f(row, RowData&) for stored rows at or above `from`, descending, while f returns true.
    template <typename F> void forRowsUp(int from, F&& f) const {
        if (m_chunks.empty()) {
            return;
        }
        for (size_t ci = chunkFor(from) + 1; ci-- > 0;) {
            const Chunk& ch = m_chunks[ci];
            for (size_t k = ch.rows.size(); k-- > 0;) {
                int row = ch.rowOf(ch.rows[k]);
                if (row > from) {
                    continue;
                }
                if (!f(row, ch.rows[k])) {
                    return;
                }
            }
        }
    }
    // Calls f(row, Cell&) for the formula cells that a deletion just made at `row` of this sheet (sameSheet) or of
    // another sheet can change, judged by the chunks' deletion spans (already moved for the deletion); every such
    // cell is among those visited.
    template <typename F> void forFormulasTouchedByDeletion(int row, bool sameSheet, F&& f) {
        for (auto& ch : m_chunks) {
            if (ch.formulas == 0 || (!sameSheet && ch.sheetFormulas == 0) || (sameSheet && !ch.span.touches(row))) {
                continue;
            }
            for (auto& r : ch.rows) {
                for (auto& c : r.cells) {
                    if (c.formula && c.formula->dependsOnOtherRows() && (sameSheet || c.formula->impl().hasSheetRefs)) {
                        f(ch.rowOf(r), c);
                    }
                }
            }
        }
    }
    // Calls f(row, Cell&) for every formula cell that a row deletion can change.
    template <typename F> void forDependentFormulas(F&& f) {
        for (auto& ch : m_chunks) {
            if (ch.formulas == 0) {
                continue;
            }
            for (auto& r : ch.rows) {
                for (auto& c : r.cells) {
                    if (c.formula && c.formula->dependsOnOtherRows()) {
                        f(ch.rowOf(r), c);
                    }
                }
            }
        }
    }

    const std::vector<Chunk>& chunks() const { return m_chunks; }

    // Column properties as sorted, non-overlapping runs.
    std::vector<Worksheet::ColumnRun> columns;

    void invalidate() { m_usedValid = false; }

private:
    // Index of the last chunk whose base is <= row (0 when none).
    size_t chunkFor(int row) const;
    void countIn(Chunk& ch, const Cell& c, int sign, int row);
    void recount(Chunk& ch);
    void dropRowIfEmpty(size_t ci, size_t ri);
    void splitIfLarge(size_t ci);

    std::vector<Chunk> m_chunks;
    size_t m_cells = 0;
    size_t m_formulas = 0;
    mutable bool m_usedValid = false;
    mutable std::optional<CellRect> m_used;
};

} // namespace spreadsheet::detail
