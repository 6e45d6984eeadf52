/*
 * Carries out operations on a rectangular block of a worksheet: finding the edges of filled areas,
 * reading and writing values and formulas, clearing, copying, pasting, and sizing rows and
 * columns. Of the members defined here, all but address first pass the rectangle through checked,
 * then work through the sheet or directly on its stored rows. The searches rely on rows being
 * visited in order and on the cells of a row being sorted by column. A Range holds just a sheet
 * pointer and a rectangle, so the sheet must outlive it.
 */
#include "spreadsheet/Range.h"

#include "spreadsheet/Clipboard.h"
#include "spreadsheet/Error.h"
#include "spreadsheet/NumberFormat.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"
#include "spreadsheet/detail/FormulaImpl.h"
#include "spreadsheet/detail/Paste.h"
#include "spreadsheet/detail/SheetData.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace spreadsheet {

namespace {

// Blocks larger than this are refused by the members that write every cell of a block.
constexpr long long kMaxWrittenCells = 20'000'000;

// A stored cell for which isEmpty holds counts as unfilled, the same as a cell that is not stored
// at all.
bool filled(const detail::SheetData& data, int row, int col) {
    const Cell* c = data.findCell(row, col);
    return c && !c->isEmpty();
}

// Works on a row already at hand, which spares the row lookup inside the walks below. The binary
// search needs the cells sorted by column.
bool filled(const detail::RowData& r, int col) {
    auto it = std::lower_bound(r.cells.begin(), r.cells.end(), col, [](const Cell& c, int v) { return c.col < v; });
    return it != r.cells.end() && it->col == col && !it->isEmpty();
}

// Row reached by going up from (row, col). With column cells 3 to 7 filled, starting at 7 gives 3;
// starting at 9 gives 7, the first filled cell above; starting at 2 finds nothing and gives row 1.
int endUp(const detail::SheetData& data, int row, int col) {
    if (row <= 1) {
        return 1;
    }
    int result = 1;
    if (filled(data, row, col) && filled(data, row - 1, col)) {
        // Walk up through the unbroken run and stop at its top.
        int expected = row - 1;
        result = row - 1;
        // The walk visits stored rows only, so a gap shows up as a row number other than the
        // expected one. Returning false ends the walk.
        data.forRowsUp(row - 1, [&](int r, const detail::RowData& rd) {
            if (r != expected || !filled(rd, col)) {
                return false;
            }
            result = r;
            --expected;
            return true;
        });
        return result;
    }
    data.forRowsUp(row - 1, [&](int r, const detail::RowData& rd) {
        if (filled(rd, col)) {
            result = r;
            return false;
        }
        return true;
    });
    return result;
}

// Mirror of endUp, with the last row of the sheet as the result when nothing filled lies below.
int endDown(detail::SheetData& data, int row, int col) {
    if (row >= kMaxRows) {
        return kMaxRows;
    }
    int result = kMaxRows;
    // The forRows callback returns nothing and cannot end the walk, so this flag makes the
    // remaining calls do nothing once the answer is known.
    bool done = false;
    if (filled(data, row, col) && filled(data, row + 1, col)) {
        int expected = row + 1;
        result = row + 1;
        data.forRows(row + 1, kMaxRows, [&](int r, const detail::RowData& rd) {
            if (done) {
                return;
            }
            if (r != expected || !filled(rd, col)) {
                done = true;
                return;
            }
            result = r;
            ++expected;
        });
        return result;
    }
    data.forRows(row + 1, kMaxRows, [&](int r, const detail::RowData& rd) {
        if (!done && filled(rd, col)) {
            result = r;
            done = true;
        }
    });
    return result;
}

// End(ToLeft) / End(ToRight) along one row; step is -1 or +1.
int endAcross(const detail::SheetData& data, int row, int col, int step) {
    // Edge is the answer when no filled cell lies in the direction of travel. Starting on it must
    // return at once, because col + step would leave the sheet.
    int edge = step < 0 ? 1 : kMaxColumns;
    if (col == edge) {
        return col;
    }
    const detail::RowData* r = data.findRow(row);
    if (!r) {
        return edge;
    }
    // Columns with content, ascending because the row's cells are. With 2, 3, 4 and 8 filled,
    // going right from 2 gives 4, going right from 4 gives 8, and going left from 8 gives 4.
    std::vector<int> cols;
    for (const auto& c : r->cells) {
        if (!c.isEmpty()) {
            cols.push_back(c.col);
        }
    }
    auto has = [&](int c) { return std::binary_search(cols.begin(), cols.end(), c); };
    if (has(col) && has(col + step)) {
        int c = col + step;
        // Testing the edge first keeps c + step within the sheet's columns.
        while (c != edge && has(c + step)) {
            c += step;
        }
        return c;
    }
    if (step > 0) {
        auto it = std::upper_bound(cols.begin(), cols.end(), col);
        return it == cols.end() ? edge : *it;
    }
    // lower_bound finds the first column at or after col, so the entry before it is the nearest
    // filled one strictly to the left.
    auto it = std::lower_bound(cols.begin(), cols.end(), col);
    return it == cols.begin() ? edge : *(it - 1);
}

// Widens before multiplying, so the count of a very large block is not computed in int.
long long cellsOf(const CellRect& r) {
    return static_cast<long long>(r.rows()) * r.columns();
}

// Rows of `rect` that are stored, collected first so that the caller can change the sheet.
std::vector<int> storedRows(const detail::SheetData& data, const CellRect& rect) {
    std::vector<int> rows;
    data.forRows(rect.top, rect.bottom, [&](int r, const detail::RowData&) { rows.push_back(r); });
    return rows;
}

// A constant typed into a cell: a number, TRUE/FALSE, an error text, else text.
Value typedValue(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    std::string s(text);
    // Decimal notation only, whatever the process locale: "0x10" and "inf" stay text as the spreadsheet keeps them.
    std::string_view digits = text.front() == '+' ? text.substr(1) : text;
    // from_chars accepts no leading plus, so it was cut off above. "+5" becomes 5, while "+-5"
    // fails this test and stays text.
    bool numberLike = !digits.empty() && (std::isdigit(static_cast<unsigned char>(digits[0])) ||
                                          digits[0] == '.' || (digits[0] == '-' && text.front() != '+'));
    if (numberLike) {
        double v = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // The whole text must be consumed, so "12abc" is not read as 12. Numbers out of range,
        // such as "1e400", are refused through ec, and isfinite turns away "-inf", which passes
        // the first-character test.
        if (ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(v)) {
            return Value::fromNumber(v);
        }
    }
    std::string upper;
    for (char c : s) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (upper == "TRUE" || upper == "FALSE") {
        return Value::fromBoolean(upper == "TRUE");
    }
    ErrorCode e;
    if (parseErrorText(upper, e)) {
        return Value::fromError(e);
    }
    return Value::fromText(s);
}

// Width of a shown text in characters of the default font: East Asian wide characters count two.
double displayWidth(std::string_view text) {
    double widest = 0;
    double w = 0;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        uint32_t cp = c;
        size_t len = 1;
        // Decodes UTF-8 by its lead byte. A sequence cut short at the end of the text matches no
        // branch for its length, and bytes that match no branch count as single characters, so the
        // loop always advances and never reads past the end.
        if (c >= 0xF0 && i + 3 < text.size()) {
            cp = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) |
                 (text[i + 3] & 0x3Fu);
            len = 4;
        } else if (c >= 0xE0 && i + 2 < text.size()) {
            cp = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
            len = 3;
        } else if (c >= 0xC0 && i + 1 < text.size()) {
            cp = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            len = 2;
        }
        i += len;
        // Lines are measured separately and the widest one counts: a line of three Latin letters
        // above a line of two Chinese characters gives 4, not 7.
        if (cp == '\n') {
            widest = std::max(widest, w);
            w = 0;
            continue;
        }
        bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                    (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                    (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                    (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
        w += wide ? 2 : 1;
    }
    return std::max(widest, w);
}

// Added to the widest text, in characters, when a column is fitted.
constexpr double kAutoFitPadding = 0.71;

// Every member works on a block that lies on the sheet; a Range built by hand around anything else fails.
const CellRect& checked(const CellRect& r) {
    if (r.top < 1 || r.left < 1 || r.bottom < r.top || r.right < r.left || r.bottom > kMaxRows ||
        r.right > kMaxColumns) {
        throw Error("The range does not lie on the sheet");
    }
    return r;
}

} // namespace

// Starts from the top-left cell whatever the size of the block, and the result is a single cell.
// Up and Down change the row only, ToLeft and ToRight the column only.
Range Range::end(XlDirection direction) const {
    checked(m_rect);
    detail::SheetData& data = m_sheet->data();
    int row = m_rect.top;
    int col = m_rect.left;
    switch (direction) {
    case XlDirection::Up:
        row = endUp(data, row, col);
        break;
    case XlDirection::Down:
        row = endDown(data, row, col);
        break;
    case XlDirection::ToLeft:
        col = endAcross(data, row, col, -1);
        break;
    case XlDirection::ToRight:
        col = endAcross(data, row, col, +1);
        break;
    }
    return Range(*m_sheet, CellRect{row, col, row, col});
}

Value Range::value() const {
    checked(m_rect);
    return m_sheet->value(m_rect.top, m_rect.left);
}

void Range::setValue(const Value& value) const {
    checked(m_rect);
    // An empty value goes to clearContents, which visits stored rows only. That is why this comes
    // before the size limit: even a whole sheet can be emptied this way.
    if (value.isEmpty()) {
        clearContents();
        return;
    }
    if (cellsOf(m_rect) > kMaxWrittenCells) {
        throw Error("The range " + address() + " is too large to fill");
    }
    for (int r = m_rect.top; r <= m_rect.bottom; ++r) {
        for (int c = m_rect.left; c <= m_rect.right; ++c) {
            m_sheet->setValue(r, c, value);
        }
    }
}

std::string Range::formula() const {
    checked(m_rect);
    const Cell* c = m_sheet->cell(m_rect.top, m_rect.left);
    // The formula text is produced for the position of the top-left cell, since a Formula needs a
    // row and column to be written in A1 form.
    if (c && c->formula) {
        return "=" + c->formula->toA1(m_rect.top, m_rect.left);
    }
    return value().toText();
}

void Range::setFormula(std::string_view text) const {
    checked(m_rect);
    // A lone "=" is not a formula and goes on to typedValue, which keeps it as text.
    if (text.size() > 1 && text[0] == '=') {
        if (cellsOf(m_rect) > kMaxWrittenCells) {
            throw Error("The range " + address() + " is too large to fill");
        }
        // Parsed once, against the top-left cell, and before the first write, so a parse that
        // throws leaves the block unchanged. Each cell then gets the formula that settledAt
        // returns for its own position.
        FormulaPtr f = Formula::parse(text.substr(1), m_rect.top, m_rect.left);
        for (int r = m_rect.top; r <= m_rect.bottom; ++r) {
            for (int c = m_rect.left; c <= m_rect.right; ++c) {
                m_sheet->setFormula(r, c, detail::settledAt(f, r, c), Value{});
            }
        }
        return;
    }
    setValue(typedValue(text));
}

std::string Range::address() const {
    return absoluteAddress(m_rect);
}

void Range::copy() const {
    checked(m_rect);
    const detail::SheetData& data = m_sheet->data();
    auto snap = std::make_shared<ClipboardSnapshot>();
    snap->source = m_rect;
    // The snapshot's rows end at the last stored row, so copying whole columns stays small. For
    // rows 1 to 1000 with data down to row 10, rows is 10; for a block wholly below the data it is
    // 0. The full rectangle is still kept in source.
    int lastStored = data.chunks().empty() ? 0 : data.chunks().back().lastRow();
    int rows = std::max(0, std::min(m_rect.bottom, lastStored) - m_rect.top + 1);
    snap->rows.resize(static_cast<size_t>(rows));
    data.forRows(m_rect.top, m_rect.top + rows - 1, [&](int r, const detail::RowData& rd) {
        // Row slots count from 0, while the columns of the copied cells count from 1. In a block
        // starting at column C, a cell in D is stored with column 2.
        auto& out = snap->rows[static_cast<size_t>(r - m_rect.top)];
        auto it = std::lower_bound(rd.cells.begin(), rd.cells.end(), m_rect.left,
                                   [](const Cell& c, int v) { return c.col < v; });
        for (; it != rd.cells.end() && it->col <= m_rect.right; ++it) {
            Cell c = *it;
            c.col = static_cast<uint16_t>(it->col - m_rect.left + 1);
            out.push_back(std::move(c));
        }
    });
    snap->rowHeights.reserve(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        snap->rowHeights.push_back(m_sheet->rowHeight(m_rect.top + i));
    }
    snap->columns.reserve(static_cast<size_t>(m_rect.columns()));
    for (int c = m_rect.left; c <= m_rect.right; ++c) {
        ColumnInfo info;
        if (const ColumnInfo* ci = m_sheet->columnInfo(c)) {
            info = *ci;
        }
        // Set for every column, also for those without a ColumnInfo, so the width that the sheet
        // reports is always part of the snapshot.
        info.width = m_sheet->columnWidth(c);
        snap->columns.push_back(info);
    }
    for (const auto& m : m_sheet->mergedRanges()) {
        // Only merged ranges wholly inside the block are copied, in coordinates that count from 1.
        // In block B2:D5 the merged range B3:C4 becomes rows 2 to 3 and columns 1 to 2.
        if (m.top >= m_rect.top && m.bottom <= m_rect.bottom && m.left >= m_rect.left && m.right <= m_rect.right) {
            snap->merged.push_back({m.top - m_rect.top + 1, m.left - m_rect.left + 1, m.bottom - m_rect.top + 1,
                                    m.right - m_rect.left + 1});
        }
    }
    // Copied cells hold text ids and style indexes that mean something only together with the
    // workbook's own tables, so the snapshot carries these along.
    snap->strings = m_sheet->parent().sharedStrings();
    snap->styles = m_sheet->parent().styleSnapshot();
    Clipboard::instance().set(std::move(snap));
}

void Range::select() const {
    checked(m_rect);
    m_sheet->setSelection(m_rect);
}

void Range::clear() const {
    checked(m_rect);
    detail::SheetData& data = m_sheet->data();
    // Replacing the span with nothing removes the cells together with their styles. The row
    // numbers were gathered beforehand, so the sheet is not changed in the middle of a walk.
    for (int r : storedRows(data, m_rect)) {
        data.replaceSpan(r, m_rect.left, m_rect.right, {});
    }
    // Merged ranges that lie inside the cleared block go with it.
    std::vector<CellRect> keep;
    for (const auto& m : m_sheet->mergedRanges()) {
        bool inside =
            m.top >= m_rect.top && m.bottom <= m_rect.bottom && m.left >= m_rect.left && m.right <= m_rect.right;
        if (!inside) {
            keep.push_back(m);
        }
    }
    // The merged list is rebuilt only if some range was dropped. Ranges that merely overlap the
    // block are kept.
    if (keep.size() != m_sheet->mergedRanges().size()) {
        m_sheet->clearMergedRanges();
        for (const auto& m : keep) {
            m_sheet->addMergedRange(m);
        }
    }
    m_sheet->parent().touch();
}

// Leaves a bare cell where a style must survive. A number in style 3 becomes a cell with just its
// column and style 3, while a cell in style 0 disappears because it has nothing left to hold.
void Range::clearContents() const {
    checked(m_rect);
    detail::SheetData& data = m_sheet->data();
    for (int r : storedRows(data, m_rect)) {
        const detail::RowData* rd = data.findRow(r);
        std::vector<Cell> kept;
        for (const auto& c : rd->cells) {
            if (c.col >= m_rect.left && c.col <= m_rect.right && c.style != 0) {
                Cell k;
                k.col = c.col;
                k.style = c.style;
                kept.push_back(k);
            }
        }
        // Kept must be complete by now, since it is built from the row that this call changes. Its
        // cells are in column order, as they were in the row.
        data.replaceSpan(r, m_rect.left, m_rect.right, std::move(kept));
    }
    m_sheet->parent().touch();
}

void Range::pasteSpecial(XlPasteType type, XlPasteSpecialOperation operation, bool skipBlanks, bool transpose) const {
    checked(m_rect);
    // Fetched before the transpose test, so an empty clipboard is reported first. Both errors come
    // before anything is pasted.
    const ClipboardSnapshot& snap = Clipboard::instance().get();
    if (transpose) {
        throw Error("Pasting transposed is not supported");
    }
    detail::pasteSnapshot(*m_sheet, m_rect.top, m_rect.left, snap, type, operation, skipBlanks);
}

double Range::height() const {
    checked(m_rect);
    // Rows without a height of their own count with the default.
    double total = 0;
    int custom = 0;
    m_sheet->data().forRows(m_rect.top, m_rect.bottom, [&](int, const detail::RowData& rd) {
        // Hidden rows add nothing but must be counted as custom, or they would get the default
        // height below. Five rows with one of 30 points, one hidden and a default of 15 give 30 +
        // 3 * 15 = 75.
        if (rd.hasInfo && (rd.info.height > 0 || rd.info.hidden)) {
            total += rd.info.hidden ? 0 : rd.info.height;
            ++custom;
        }
    });
    return total + (m_rect.rows() - custom) * m_sheet->defaultRowHeight();
}

void Range::setRowHeight(double points) const {
    checked(m_rect);
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(points >= 0 && points <= 409.5)) {
        throw Error("Row height must lie between 0 and 409.5 points");
    }
    // For all rows of the sheet the default height changes instead of each row. Stored rows then
    // lose their own height, which would otherwise override the new default; the other fields of
    // their RowInfo stay as they are.
    if (m_rect.top == 1 && m_rect.bottom == kMaxRows) {
        m_sheet->setDefaultRowHeight(points);
        for (int r : storedRows(m_sheet->data(), m_rect)) {
            if (const RowInfo* old = m_sheet->rowInfo(r)) {
                RowInfo info = *old;
                info.height = 0;
                info.customHeight = false;
                m_sheet->setRowInfo(r, info);
            }
        }
        m_sheet->parent().touch();
        return;
    }
    for (int r = m_rect.top; r <= m_rect.bottom; ++r) {
        m_sheet->setRowHeight(r, points);
    }
}

// The columns of the block play no part. This Range keeps its rectangle, which afterwards names
// whatever rows moved up into that place.
void Range::deleteRows() const {
    checked(m_rect);
    m_sheet->deleteRows(m_rect.top, m_rect.rows());
}

void Range::autoFitColumns() const {
    checked(m_rect);
    const Workbook& book = m_sheet->parent();
    const StyleTable& styles = book.styles();
    // Merged ranges by their top row; a sweep down the rows keeps those that cover the current row.
    std::vector<CellRect> merged = m_sheet->mergedRanges();
    std::sort(merged.begin(), merged.end(), [](const CellRect& a, const CellRect& b) { return a.top < b.top; });
    size_t nextMerge = 0;
    std::vector<CellRect> active;
    // One slot per column of the block; -1 marks a column in which no cell has been measured.
    std::vector<double> widest(static_cast<size_t>(m_rect.columns()), -1);
    // The shown text's width of one cell; texts under General and whole numbers skip the formatter.
    auto widthOf = [&](const Cell& c) -> double {
        const std::string& code = styles.style(c.style < styles.styleCount() ? c.style : 0).numberFormat;
        bool general = code == "General";
        // A text can be shown as it is unless the format code may alter it, through an "@"
        // placeholder or a ";" that separates sections.
        if (c.kind == CellKind::Text && (general || code.find('@') == std::string::npos)) {
            if (general || code.find(';') == std::string::npos) {
                return displayWidth(book.strings().get(c.text));
            }
        }
        if (c.kind == CellKind::Number && general && c.number == std::floor(c.number) && std::fabs(c.number) < 1e11) {
            // Digit count from the logarithm, plus one for a minus sign: 1234 gives 3 + 1 = 4 and
            // -50 gives 2 + 1 = 3. Zero is set apart because it has no logarithm.
            double digits = c.number == 0 ? 1 : std::floor(std::log10(std::fabs(c.number))) + 1;
            return digits + (c.number < 0 ? 1 : 0);
        }
        Value v;
        switch (c.kind) {
        case CellKind::Number:
            v = Value::fromNumber(c.number);
            break;
        case CellKind::Text:
            v = Value::fromText(std::string(book.strings().get(c.text)));
            break;
        case CellKind::Boolean:
            v = Value::fromBoolean(c.boolean);
            break;
        case CellKind::Error:
            v = Value::fromError(c.error);
            break;
        case CellKind::Empty:
            break;
        }
        return displayWidth(formatValue(v, code));
    };
    m_sheet->data().forRows(m_rect.top, m_rect.bottom, [&](int row, const detail::RowData& rd) {
        // Needs merged sorted by top and rows arriving in ascending order. A range enters once its
        // top row is reached, even if rows between were not stored, and leaves when its bottom row
        // has passed.
        while (nextMerge < merged.size() && merged[nextMerge].top <= row) {
            active.push_back(merged[nextMerge++]);
        }
        std::erase_if(active, [&](const CellRect& m) { return m.bottom < row; });
        auto it = std::lower_bound(rd.cells.begin(), rd.cells.end(), m_rect.left,
                                   [](const Cell& c, int v) { return c.col < v; });
        for (; it != rd.cells.end() && it->col <= m_rect.right; ++it) {
            const Cell& c = *it;
            if (c.isEmpty()) {
                continue;
            }
            // Content of merged cells does not widen a column, since it may spread over several.
            if (!active.empty() &&
                std::any_of(active.begin(), active.end(), [&](const CellRect& m) { return m.contains(row, c.col); })) {
                continue;
            }
            auto& slot = widest[static_cast<size_t>(c.col - m_rect.left)];
            slot = std::max(slot, widthOf(c));
        }
    });
    for (size_t i = 0; i < widest.size(); ++i) {
        if (widest[i] <= 0) {
            continue; // a column without shown content keeps its width
        }
        // Rounded to hundredths and capped at 255. A widest text of 10 characters gives 10.71.
        // Widths are set after the sweep, so the sheet is not changed while its rows are being
        // read.
        double width = std::min(255.0, std::round((widest[i] + kAutoFitPadding) * 100) / 100);
        m_sheet->setColumnWidth(m_rect.left + static_cast<int>(i), width);
    }
}

} // namespace spreadsheet
