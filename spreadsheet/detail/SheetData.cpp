/*
 * Keeps a worksheet's cells as sparse rows grouped in chunks, so that a lookup is a binary search
 * for the chunk, then the row, then the cell. Those searches rely on chunks ascending by base,
 * rows by rel and cells by column. Writes pass through ensureRow, which may split a chunk, and
 * countIn, which keeps the totals and each chunk's deletion span in step with the cells. Deleting
 * rows moves positions and spans but does not rewrite the formulas. The used rectangle is cached
 * until a change marks it stale.
 */
#include "spreadsheet/detail/SheetData.h"

#include <algorithm>

namespace spreadsheet::detail {

namespace {
bool keepCell(const Cell& c) {
    return !c.isEmpty() || c.style != 0;
}

bool dependent(const Cell& c) {
    return c.formula && c.formula->dependsOnOtherRows();
}

auto cellAt(std::vector<Cell>& cells, int col) {
    return std::lower_bound(cells.begin(), cells.end(), col, [](const Cell& c, int v) { return c.col < v; });
}
} // namespace

// With bases 1, 300 and 700, row 500 gives index 1. A row before the first base gives 0 as well,
// so a caller must compare the row with the chunk's base before subtracting, or the unsigned
// offset wraps.
size_t SheetData::chunkFor(int row) const {
    auto it =
        std::upper_bound(m_chunks.begin(), m_chunks.end(), row, [](int r, const Chunk& ch) { return r < ch.base; });
    return it == m_chunks.begin() ? 0 : static_cast<size_t>(it - m_chunks.begin() - 1);
}

const RowData* SheetData::findRow(int row) const {
    return const_cast<SheetData*>(this)->findRow(row);
}

RowData* SheetData::findRow(int row) {
    if (m_chunks.empty()) {
        return nullptr;
    }
    Chunk& ch = m_chunks[chunkFor(row)];
    if (row < ch.base) {
        return nullptr;
    }
    auto rel = static_cast<uint32_t>(row - ch.base);
    auto it =
        std::lower_bound(ch.rows.begin(), ch.rows.end(), rel, [](const RowData& r, uint32_t v) { return r.rel < v; });
    return it != ch.rows.end() && it->rel == rel ? &*it : nullptr;
}

RowData& SheetData::ensureRow(int row) {
    m_usedValid = false;
    if (m_chunks.empty()) {
        Chunk first;
        first.base = row;
        m_chunks.push_back(std::move(first));
    }
    size_t ci = chunkFor(row);
    Chunk* ch = &m_chunks[ci];
    if (row < ch->base) {
        // Only the first chunk can start above a new row: move its base down.
        auto shift = static_cast<uint32_t>(ch->base - row);
        // With base 10 and new row 4 the shift is 6: the row stored at offset 0 goes to offset 6
        // and still reads as row 10 once the base is 4.
        for (auto& r : ch->rows) {
            r.rel += shift;
        }
        ch->base = row;
    }
    auto rel = static_cast<uint32_t>(row - ch->base);
    auto it =
        std::lower_bound(ch->rows.begin(), ch->rows.end(), rel, [](const RowData& r, uint32_t v) { return r.rel < v; });
    if (it != ch->rows.end() && it->rel == rel) {
        return *it;
    }
    size_t pos = static_cast<size_t>(it - ch->rows.begin());
    RowData fresh;
    fresh.rel = rel;
    ch->rows.insert(it, std::move(fresh));
    // A split moves rows to another chunk, so the new row is looked up again instead of being
    // taken from pos.
    if (ch->rows.size() > 2 * kChunkRows) {
        splitIfLarge(ci);
        return *findRow(row);
    }
    return ch->rows[pos];
}

void SheetData::splitIfLarge(size_t ci) {
    Chunk& ch = m_chunks[ci];
    size_t half = ch.rows.size() / 2;
    Chunk next;
    next.base = ch.rowOf(ch.rows[half]);
    next.rows.assign(std::make_move_iterator(ch.rows.begin() + static_cast<long>(half)),
                     std::make_move_iterator(ch.rows.end()));
    ch.rows.resize(half);
    // These offsets still count from the old base: with base 1 and a new base of 257, offset 256
    // is row 257 and becomes 0.
    for (auto& r : next.rows) {
        r.rel = static_cast<uint32_t>(ch.base + static_cast<int>(r.rel) - next.base);
    }
    // A span cannot be divided, so both halves are rebuilt from their cells. The sheet-wide totals
    // stay, because no cell was added or removed.
    if (ch.formulas > 0) {
        recount(ch);
        recount(next);
    }
    m_chunks.insert(m_chunks.begin() + static_cast<long>(ci) + 1, std::move(next));
}

const Cell* SheetData::findCell(int row, int col) const {
    return const_cast<SheetData*>(this)->findCell(row, col);
}

Cell* SheetData::findCell(int row, int col) {
    RowData* r = findRow(row);
    if (!r) {
        return nullptr;
    }
    auto it = cellAt(r->cells, col);
    return it != r->cells.end() && it->col == col ? &*it : nullptr;
}

// Adds (+1) or removes (-1) one cell in the totals; unsigned wrap-around makes the cast -1
// subtract one. The cell must still hold its formula, and row must be the row it stands in, as the
// span is worked out from that.
void SheetData::countIn(Chunk& ch, const Cell& c, int sign, int row) {
    m_cells += static_cast<size_t>(sign);
    if (dependent(c)) {
        ch.formulas += static_cast<uint32_t>(sign);
        m_formulas += static_cast<size_t>(sign);
        if (c.formula->impl().hasSheetRefs) {
            ch.sheetFormulas += static_cast<uint32_t>(sign);
        }
        // Removing a formula does not narrow the span, since others may need the same rows. A span
        // that is too wide costs extra visits but misses no formula.
        if (sign > 0) {
            ch.span.add(deletionSpan(*c.formula, row));
        } else if (ch.formulas == 0) {
            ch.span = {};
        }
    }
}

void SheetData::recount(Chunk& ch) {
    ch.formulas = 0;
    ch.sheetFormulas = 0;
    ch.span = {};
    for (const auto& r : ch.rows) {
        for (const auto& c : r.cells) {
            if (dependent(c)) {
                ++ch.formulas;
                ch.sheetFormulas += c.formula->impl().hasSheetRefs ? 1 : 0;
                ch.span.add(deletionSpan(*c.formula, ch.rowOf(r)));
            }
        }
    }
}

void SheetData::putCell(int row, Cell cell) {
    if (!keepCell(cell)) {
        eraseCell(row, cell.col);
        return;
    }
    // ensureRow comes first because it may split the chunk, and chunkFor gives the right index
    // only afterwards.
    RowData& r = ensureRow(row);
    Chunk& ch = m_chunks[chunkFor(row)];
    auto it = cellAt(r.cells, cell.col);
    countIn(ch, cell, +1, row);
    if (it != r.cells.end() && it->col == cell.col) {
        countIn(ch, *it, -1, row);
        *it = std::move(cell);
    } else {
        r.cells.insert(it, std::move(cell));
    }
}

// A row goes when it has neither cells nor properties, and a chunk goes with its last row, since
// lastRow() needs one.
void SheetData::dropRowIfEmpty(size_t ci, size_t ri) {
    Chunk& ch = m_chunks[ci];
    if (!ch.rows[ri].cells.empty() || ch.rows[ri].hasInfo) {
        return;
    }
    ch.rows.erase(ch.rows.begin() + static_cast<long>(ri));
    if (ch.rows.empty()) {
        m_chunks.erase(m_chunks.begin() + static_cast<long>(ci));
    }
}

void SheetData::eraseCell(int row, int col) {
    replaceSpan(row, col, col, {});
}

void SheetData::replaceSpan(int row, int c0, int c1, std::vector<Cell>&& cells) {
    // Keep the row's order whatever the caller hands in: sorted by column, one cell per column (the last given
    // wins), and cells outside c0..c1 stored one by one.
    auto byCol = [](const Cell& a, const Cell& b) { return a.col < b.col; };
    if (!std::is_sorted(cells.begin(), cells.end(), byCol) ||
        std::adjacent_find(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.col == b.col; }) !=
            cells.end() ||
        (!cells.empty() && (cells.front().col < c0 || cells.back().col > c1))) {
        // The stable sort keeps the given order within a column, so skipping all but the last of
        // equal columns keeps the last given: columns 3, 2, 3 become 2 and the second 3. The inner
        // call gets sorted, unique cells within the span and so does not come back here.
        std::stable_sort(cells.begin(), cells.end(), byCol);
        std::vector<Cell> inside;
        std::vector<Cell> outside;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i + 1 < cells.size() && cells[i + 1].col == cells[i].col) {
                continue;
            }
            int col = cells[i].col;
            (col >= c0 && col <= c1 ? inside : outside).push_back(std::move(cells[i]));
        }
        replaceSpan(row, c0, c1, std::move(inside));
        for (auto& c : outside) {
            if (c.col >= 1 && c.col <= kMaxColumns) {
                putCell(row, std::move(c));
            }
        }
        return;
    }
    RowData* r = cells.empty() ? findRow(row) : &ensureRow(row);
    if (!r) {
        return;
    }
    m_usedValid = false;
    size_t ci = chunkFor(row);
    Chunk& ch = m_chunks[ci];
    auto first = cellAt(r->cells, c0);
    auto last = cellAt(r->cells, c1 + 1);
    for (auto it = first; it != last; ++it) {
        countIn(ch, *it, -1, row);
    }
    // Blank unformatted cells are dropped before counting, so giving one for a column clears that
    // column. first and last stay valid because only the incoming list shrinks.
    std::erase_if(cells, [](const Cell& c) { return !keepCell(c); });
    for (const auto& c : cells) {
        countIn(ch, c, +1, row);
    }
    // Cells are overwritten in place as far as both sides reach: three old and five new cells mean
    // three moves and two inserts.
    size_t common = std::min(static_cast<size_t>(last - first), cells.size());
    std::move(cells.begin(), cells.begin() + static_cast<long>(common), first);
    if (common < static_cast<size_t>(last - first)) {
        r->cells.erase(first + static_cast<long>(common), last);
    } else if (common < cells.size()) {
        r->cells.insert(first + static_cast<long>(common),
                        std::make_move_iterator(cells.begin() + static_cast<long>(common)),
                        std::make_move_iterator(cells.end()));
    }
    if (r->cells.empty() && !r->hasInfo) {
        auto rel = static_cast<uint32_t>(row - ch.base);
        auto it = std::lower_bound(ch.rows.begin(), ch.rows.end(), rel,
                                   [](const RowData& x, uint32_t v) { return x.rel < v; });
        dropRowIfEmpty(ci, static_cast<size_t>(it - ch.rows.begin()));
    }
}

// The cell must be one stored in this row. Its old formula is counted out before being replaced,
// as countIn reads it from the cell; the cell total ends unchanged.
void SheetData::replaceFormula(int row, Cell& cell, FormulaPtr formula) {
    Chunk& ch = m_chunks[chunkFor(row)];
    countIn(ch, cell, -1, row);
    cell.formula = std::move(formula);
    countIn(ch, cell, +1, row);
    m_usedValid = false;
}

void SheetData::setRowInfo(int row, const RowInfo& info) {
    bool blank = info.height == 0 && !info.customHeight && !info.hidden && info.style == 0;
    // All-default properties are stored as none, and a row without cells then disappears. The
    // cached used rectangle stays valid on this path because no cell changes.
    if (blank) {
        RowData* r = findRow(row);
        if (!r) {
            return;
        }
        r->hasInfo = false;
        r->info = {};
        if (r->cells.empty()) {
            size_t ci = chunkFor(row);
            Chunk& ch = m_chunks[ci];
            dropRowIfEmpty(ci, static_cast<size_t>(r - ch.rows.data()));
        }
        return;
    }
    RowData& r = ensureRow(row);
    r.hasInfo = true;
    r.info = info;
}

void SheetData::deleteRows(int first, int count) {
    if (count <= 0 || m_chunks.empty()) {
        return;
    }
    m_usedValid = false;
    int last = first + count - 1;
    // With rows 5 to 7 deleted, 4 stays 4, 6 becomes 5 and 10 becomes 7.
    auto shift = [&](int x) { return x < first ? x : x > last ? x - count : first; };
    // Chunks above the deletion are included, because their formulas may refer to rows below it.
    // An empty span, with relLo above relHi, is left alone so that it stays empty.
    for (auto& ch : m_chunks) {
        if (ch.formulas > 0) {
            if (ch.span.relHi >= ch.span.relLo) {
                ch.span.relLo = shift(ch.span.relLo);
                ch.span.relHi = shift(ch.span.relHi);
            }
            ch.span.absMax = ch.span.absMax > 0 ? shift(ch.span.absMax) : 0;
        }
    }
    for (size_t ci = chunkFor(first); ci < m_chunks.size(); ++ci) {
        Chunk& ch = m_chunks[ci];
        if (ch.rows.empty() || ch.lastRow() < first) {
            continue;
        }
        if (ch.base > last) {
            ch.base -= count;
            continue;
        }
        // A chunk that starts inside the deleted rows takes first as its base: with 5 to 7 deleted
        // and base 6, row 8 lands on row 5 at offset 0.
        int newBase = std::min(ch.base, first);
        size_t out = 0;
        for (size_t k = 0; k < ch.rows.size(); ++k) {
            RowData& r = ch.rows[k];
            // ch.base keeps its old value until the loop ends, because rowOf needs it for the rows
            // not yet visited.
            int row = ch.rowOf(r);
            if (row >= first && row <= last) {
                for (const auto& c : r.cells) {
                    countIn(ch, c, -1, row);
                }
                continue;
            }
            int moved = row > last ? row - count : row;
            r.rel = static_cast<uint32_t>(moved - newBase);
            if (out != k) {
                ch.rows[out] = std::move(r);
            }
            ++out;
        }
        ch.rows.resize(out);
        ch.base = newBase;
    }
    std::erase_if(m_chunks, [](const Chunk& ch) { return ch.rows.empty(); });
}

void SheetData::clearAll() {
    m_chunks.clear();
    m_cells = 0;
    m_formulas = 0;
    m_usedValid = false;
}

// Rows ascend and cells are in column order, so the first row with cells sets the top, each later
// one the bottom, and a row's end cells give left and right. Rows that have properties alone are
// passed over.
std::optional<CellRect> SheetData::usedRect() const {
    if (m_usedValid) {
        return m_used;
    }
    std::optional<CellRect> box;
    for (const auto& ch : m_chunks) {
        for (const auto& r : ch.rows) {
            if (r.cells.empty()) {
                continue;
            }
            int row = ch.rowOf(r);
            int left = r.cells.front().col;
            int right = r.cells.back().col;
            if (!box) {
                box = CellRect{row, left, row, right};
            } else {
                box->bottom = row;
                box->left = std::min(box->left, left);
                box->right = std::max(box->right, right);
            }
        }
    }
    m_used = box;
    m_usedValid = true;
    return box;
}

} // namespace spreadsheet::detail
