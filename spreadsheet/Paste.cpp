/*
 * Writes a copied block of cells into a sheet, with its top-left corner at a given row and column.
 * The entry point checks that the block fits, handles column widths as a case of its own, and
 * otherwise rebuilds the merged ranges and then the cells, row by row. Each row is a merge by
 * column of the snapshot's cells with those already there; the paste type decides which of
 * content, formula and style comes from which side. One id translator serves the whole paste, and
 * an arithmetic operation then replaces the content but not the chosen style.
 */
#include "spreadsheet/detail/Paste.h"
#include "spreadsheet/Error.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"
#include "spreadsheet/detail/FormulaImpl.h"
#include "spreadsheet/detail/SheetData.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace spreadsheet::detail {

namespace {

// Maps the snapshot's text ids and style indexes into the destination workbook, each id once.
class Remapper {
public:
    // Sharing one string table is the test for source and destination being the same workbook.
    // Both references are kept, so the workbook and the snapshot must outlive this object.
    Remapper(Workbook& book, const ClipboardSnapshot& snap)
        : m_book(book), m_snap(snap), m_sameBook(snap.strings == book.sharedStrings()) {}

    uint32_t text(uint32_t id) {
        if (m_sameBook || !m_snap.strings || id == 0) {
            return m_sameBook ? id : 0;
        }
        // The table is sized on first use, and UINT32_MAX marks an id that has not been translated
        // yet.
        if (m_texts.empty()) {
            m_texts.assign(m_snap.strings->size(), UINT32_MAX);
        }
        // An id outside the source table becomes 0 rather than reading past the end.
        if (id >= m_texts.size()) {
            return 0;
        }
        if (m_texts[id] == UINT32_MAX) {
            m_texts[id] = m_book.strings().intern(m_snap.strings->get(id));
        }
        return m_texts[id];
    }

    uint32_t style(uint32_t index) {
        if (index == 0 || !m_snap.styles) {
            return 0;
        }
        // Within one workbook the index stays as it is, unless the style table has no such entry;
        // then it falls back to 0.
        if (m_sameBook) {
            return index < m_book.styles().styleCount() ? index : 0;
        }
        if (m_styles.empty()) {
            m_styles.assign(m_snap.styles->styleCount(), UINT32_MAX);
        }
        if (index >= m_styles.size()) {
            return 0;
        }
        if (m_styles[index] == UINT32_MAX) {
            m_styles[index] = m_book.styles().import(*m_snap.styles, index);
        }
        return m_styles[index];
    }

    // The destination style `dest` with the number format of source style `src` (paste type 12).
    uint32_t withNumberFormat(uint32_t dest, uint32_t src) {
        // The destination style fills the upper 32 bits and the source style the lower, so (3, 5)
        // and (5, 3) get different keys.
        uint64_t key = (static_cast<uint64_t>(dest) << 32) | src;
        auto it = m_formats.find(key);
        if (it != m_formats.end()) {
            return it->second;
        }
        std::string code = "General";
        if (m_snap.styles && src < m_snap.styles->styleCount()) {
            code = m_snap.styles->style(src).numberFormat;
        }
        CellStyle s = m_book.styles().style(dest);
        uint32_t result = dest;
        // When the format already matches, `dest` is reused and no style is added.
        if (s.numberFormat != code) {
            s.numberFormat = code;
            result = m_book.styles().addStyle(s);
        }
        m_formats.emplace(key, result);
        return result;
    }

private:
    Workbook& m_book;
    const ClipboardSnapshot& m_snap;
    bool m_sameBook;
    std::vector<uint32_t> m_texts;
    std::vector<uint32_t> m_styles;
    std::unordered_map<uint64_t, uint32_t> m_formats;
};

// The shortest text that reads back as `v`, in the "%g" style, with a decimal point whatever the process locale
// (a formula is written in the file's own notation).
std::string numberText(double v) {
    char buf[64];
    char* end = buf;
    // Tries one more significant digit until the text reads back exactly: 0.25 fails at one digit
    // and stops at two, while 1/3 needs 16. Seventeen digits are enough for any finite double.
    for (int p = 1; p <= 17; ++p) {
        end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, p).ptr;
        double back = 0;
        std::from_chars(buf, end, back);
        if (back == v) {
            break;
        }
    }
    return std::string(buf, end);
}

// An overflow such as 1e308 * 10 becomes a #NUM! error, so a Number cell never gets an infinity or
// NaN here. The cell's formula, style and column are left alone.
void setNumber(Cell& c, double v) {
    if (std::isnan(v) || std::isinf(v)) {
        c.kind = CellKind::Error;
        c.number = 0;
        c.error = ErrorCode::Num;
        return;
    }
    c.kind = CellKind::Number;
    c.number = v;
}

void setError(Cell& c, ErrorCode e) {
    c.kind = CellKind::Error;
    c.number = 0;
    c.error = e;
}

bool isNumeric(const Cell& c) {
    return c.kind == CellKind::Number || c.kind == CellKind::Boolean;
}
// Kinds other than Number and Boolean count as 0, which lets a formula with an empty result take
// part in arithmetic.
double numericOf(const Cell& c) {
    return c.kind == CellKind::Number ? c.number : c.kind == CellKind::Boolean ? (c.boolean ? 1 : 0) : 0;
}

// a (op) b; a division by zero gives #DIV/0!.
void applyOp(Cell& out, double a, double b, XlPasteSpecialOperation op) {
    switch (op) {
    case XlPasteSpecialOperation::Subtract:
        setNumber(out, a - b);
        break;
    case XlPasteSpecialOperation::Multiply:
        setNumber(out, a * b);
        break;
    case XlPasteSpecialOperation::Divide:
        // Tested before dividing, so that 0/0 also gives #DIV/0! and not the #NUM! that setNumber
        // would make of a NaN.
        if (b == 0) {
            setError(out, ErrorCode::Div0);
        } else {
            setNumber(out, a / b);
        }
        break;
    default:
        setNumber(out, a + b);
        break;
    }
}

// Must agree with applyOp, including addition as the default: one writes the formula text, the
// other works out its cached value.
char opChar(XlPasteSpecialOperation op) {
    switch (op) {
    case XlPasteSpecialOperation::Subtract:
        return '-';
    case XlPasteSpecialOperation::Multiply:
        return '*';
    case XlPasteSpecialOperation::Divide:
        return '/';
    default:
        return '+';
    }
}

// The destination cell `d` (may be null) combined with the source value `v` (text already remapped, no formula)
// by an arithmetic paste operation. Returns the cell's new content (style left to the caller).
std::optional<Cell> combine(const Cell* d, const Cell& v, XlPasteSpecialOperation op, int row, int col) {
    bool vBlank = v.kind == CellKind::Empty;
    if (vBlank) {
        return d ? std::optional<Cell>(*d) : std::nullopt; // a blank source leaves the destination
    }
    // An empty destination counts as 0: subtracting 5 gives -5, and dividing by 5 gives 0. Adding
    // takes the source as it is, so a Boolean stays a Boolean; text and errors are copied under
    // every operation.
    if (!d || d->isEmpty()) {
        Cell out = v;
        if (isNumeric(v) && op != XlPasteSpecialOperation::Add) {
            applyOp(out, 0, numericOf(v), op);
        }
        return out;
    }
    Cell out = *d;
    if (d->formula) {
        if (v.kind == CellKind::Text) {
            return out;
        }
        std::string operand = v.kind == CellKind::Error ? std::string(errorText(v.error)) : numberText(numericOf(v));
        // The parentheses keep the old formula whole: A1+B1 multiplied by 3 becomes (A1+B1)*3, not
        // A1+B1*3. Writing and parsing use the same row and column, so relative references keep
        // their targets.
        std::string text = "(" + d->formula->toA1(row, col) + ")" + opChar(op) + operand;
        out.formula = Formula::parse(text, row, col);
        // Sets the cached value to go with the new formula without evaluating it. The
        // destination's error comes first, then the source's error, then #VALUE! for a text
        // result, and only then the arithmetic.
        if (d->kind == CellKind::Error) {
            // the destination's error stays its cached value
        } else if (v.kind == CellKind::Error) {
            setError(out, v.error);
        } else if (d->kind == CellKind::Text) {
            setError(out, ErrorCode::Value);
        } else {
            applyOp(out, numericOf(*d), numericOf(v), op);
        }
        return out;
    }
    if (d->kind == CellKind::Error) {
        return out;
    }
    // Comes before the text test, so a source error replaces even a text destination, while source
    // text leaves the destination unchanged.
    if (v.kind == CellKind::Error) {
        setError(out, v.error);
        return out;
    }
    if (v.kind == CellKind::Text || d->kind == CellKind::Text) {
        return out;
    }
    applyOp(out, numericOf(*d), numericOf(v), op);
    return out;
}

} // namespace

void pasteSnapshot(Worksheet& sheet, int row, int col, const ClipboardSnapshot& snap, XlPasteType type,
                   XlPasteSpecialOperation operation, bool skipBlanks) {
    const int R = snap.source.rows();
    const int C = snap.source.columns();
    // Rows and columns count from 1 and the last one is included, hence the -1: three rows
    // starting at kMaxRows - 2 just fit. The check runs before anything is changed.
    if (row < 1 || col < 1 || row + R - 1 > kMaxRows || col + C - 1 > kMaxColumns) {
        throw Error("The paste area does not fit on the sheet at " + absoluteAddress({row, col, row, col}));
    }
    Workbook& book = sheet.parent();
    if (type == XlPasteType::ColumnWidths) {
        for (int j = 0; j < C && j < static_cast<int>(snap.columns.size()); ++j) {
            ColumnInfo info;
            // Starts from the column's existing settings, so that only the width and its custom
            // flag change.
            if (const ColumnInfo* old = sheet.columnInfo(col + j)) {
                info = *old;
            }
            info.width = snap.columns[static_cast<size_t>(j)].width;
            info.customWidth = true;
            sheet.setColumnInfo(col + j, col + j, info);
        }
        book.touch();
        return;
    }
    Remapper map(book, snap);
    SheetData& data = sheet.data();
    const int lastCol = col + C - 1;
    // Pasting formats never does arithmetic, whatever operation is passed.
    const bool arithmetic = operation != XlPasteSpecialOperation::None && type != XlPasteType::Formats;
    const bool keepFormula = type == XlPasteType::All || type == XlPasteType::Formulas;

    auto processRow = [&](int i) {
        int destRow = row + i;
        // A shared empty row lets `src` be a reference in both cases, without copying the
        // snapshot's cells.
        static const std::vector<Cell> none;
        const std::vector<Cell>& src =
            i < static_cast<int>(snap.rows.size()) ? snap.rows[static_cast<size_t>(i)] : none;
        const RowData* dr = data.findRow(destRow);
        if (src.empty() && (!dr || dr->cells.empty())) {
            return;
        }
        std::vector<Cell> dst;
        if (dr) {
            for (const auto& c : dr->cells) {
                if (c.col >= col && c.col <= lastCol) {
                    dst.push_back(c);
                }
            }
        }
        std::vector<Cell> out;
        out.reserve(std::max(src.size(), dst.size()));
        size_t a = 0;
        size_t b = 0;
        // Walks both lists in step, which needs each sorted by column. If the source lands on
        // columns 5 and 7 and the destination has 5 and 6, the steps are 5 with both, 6 with the
        // destination only, and 7 with the source only.
        while (a < src.size() || b < dst.size()) {
            // Snapshot columns count from 1 within the block: column 2 pasted at column 4 lands on
            // 5. A finished list yields INT32_MAX, so the other one supplies the next column.
            int ca = a < src.size() ? col + src[a].col - 1 : INT32_MAX;
            int cb = b < dst.size() ? dst[b].col : INT32_MAX;
            int at = std::min(ca, cb);
            const Cell* s = ca == at ? &src[a++] : nullptr;
            const Cell* d = cb == at ? &dst[b++] : nullptr;
            bool blankSource = !s || s->isEmpty();
            // Formats are exempt, so a blank source cell still passes on its style. Without
            // skipBlanks, a destination cell facing a blank goes on to be overwritten.
            if (skipBlanks && blankSource && type != XlPasteType::Formats) {
                if (d) {
                    out.push_back(*d);
                }
                continue;
            }
            // The source's value in destination terms (texts remapped), and its style index here.
            Cell v;
            if (s) {
                v = *s;
                v.col = static_cast<uint16_t>(at);
                if (v.kind == CellKind::Text) {
                    v.text = map.text(s->text);
                }
            }
            v.col = static_cast<uint16_t>(at);
            uint32_t srcStyle = s ? s->style : 0;
            Cell result;
            switch (type) {
            case XlPasteType::Formats:
                if (d) {
                    result = *d;
                }
                result.style = map.style(srcStyle);
                break;
            case XlPasteType::All:
                result = v;
                result.style = map.style(srcStyle);
                break;
            case XlPasteType::Formulas:
                result = v;
                result.style = d ? d->style : 0;
                break;
            case XlPasteType::Values:
                result = v;
                // With the formula dropped, the source's cached result remains as a plain value.
                result.formula.reset();
                result.style = d ? d->style : 0;
                break;
            case XlPasteType::ValuesAndNumberFormats:
            default:
                result = v;
                result.formula.reset();
                result.style = map.withNumberFormat(d ? d->style : 0, srcStyle);
                break;
            }
            if (arithmetic) {
                Cell value = v;
                // A source formula enters the arithmetic only through its cached value, even when
                // the type is All or Formulas.
                value.formula.reset();
                auto combined = combine(d, value, operation, row + i, at);
                uint32_t style = result.style;
                // Two blanks combine to nothing; an empty cell then carries just the style.
                result = combined ? *combined : Cell{};
                result.style = style;
            } else if (keepFormula && result.formula) {
                // Only formulas from the source get here. In the arithmetic branch a formula
                // belongs to the destination and already fits this cell.
                result.formula = settledAt(result.formula, destRow, at);
            }
            result.col = static_cast<uint16_t>(at);
            out.push_back(std::move(result));
        }
        data.replaceSpan(destRow, col, lastCol, std::move(out));
    };

    if (type == XlPasteType::All || type == XlPasteType::Formats) {
        // Merged ranges come with the cells: those of the paste area go, the block's own arrive.
        CellRect area{row, col, row + R - 1, lastCol};
        std::vector<CellRect> merged;
        for (const auto& m : sheet.mergedRanges()) {
            // Edges are inclusive, and touching one cell of the area is enough to drop a whole
            // range: with shared columns, a paste over rows 2 to 4 removes a merge of rows 4 to 6.
            bool overlaps =
                m.top <= area.bottom && m.bottom >= area.top && m.left <= area.right && m.right >= area.left;
            if (!overlaps) {
                merged.push_back(m);
            }
        }
        for (const auto& m : snap.merged) {
            // The block's ranges also count from 1: rows 1 to 2 pasted at row 10 become 10 to 11.
            merged.push_back({row + m.top - 1, col + m.left - 1, row + m.bottom - 1, col + m.right - 1});
        }
        if (merged != sheet.mergedRanges()) {
            sheet.clearMergedRanges();
            for (const auto& m : merged) {
                sheet.addMergedRange(m);
            }
        }
    }
    int srcRows = static_cast<int>(snap.rows.size());
    for (int i = 0; i < srcRows && i < R; ++i) {
        processRow(i);
    }
    // The snapshot may store fewer rows than the block has. The remaining rows are blank source,
    // but destination cells there must still be cleared or restyled.
    if (srcRows < R) {
        std::vector<int> rest;
        // Row numbers are gathered first because processRow changes the row data, which must not
        // happen during the traversal.
        data.forRows(row + srcRows, row + R - 1, [&](int r, const RowData&) { rest.push_back(r); });
        for (int r : rest) {
            processRow(r - row);
        }
    }
    book.touch();
}

} // namespace spreadsheet::detail
