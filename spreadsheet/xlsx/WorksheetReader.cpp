/*
 * Rebuilds a worksheet from the parser's stream of events. Start tags set the state for the
 * current row or cell, text goes into whichever buffer m_capture points at, and the end of a cell
 * turns the gathered type, value and formula into a Cell. Finished cells wait in a row buffer
 * until the row ends or their order breaks, and are then moved into the sheet together. Malformed
 * positions and numbers stop the read with an Error, while unusable styles, sizes and merged
 * ranges are dropped. The shared string and style tables must be ready beforehand, as cells are
 * resolved against them at once.
 */
#include "spreadsheet/xlsx/WorksheetReader.h"

#include "spreadsheet/Error.h"
#include "spreadsheet/StringPool.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/Worksheet.h"
#include "spreadsheet/detail/SheetData.h"
#include "spreadsheet/xlsx/StylesReader.h"
#include "spreadsheet/xlsx/XmlText.h"

#include <algorithm>
#include <charconv>

namespace spreadsheet::xlsx {

namespace {

// Applies to one captured text, be it a value or a formula, and not to the sheet as a whole.
constexpr size_t kMaxCapture = size_t{32} << 20;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year. For 1970-01-01 the year is 1969 and this gives 306; with
    // era 4 and year 369 of the era, doe is 135080, and 584388 + 135080 - 719468 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Takes exactly `digits` characters off the front and moves t on only when it succeeds: four from
// "2024-05" leave "-05". A number that ends early, such as "5-" read as two characters, fails.
bool readNumber(std::string_view& t, size_t digits, int& out) {
    if (t.size() < digits) {
        return false;
    }
    auto [p, ec] = std::from_chars(t.data(), t.data() + digits, out);
    if (ec != std::errc() || p != t.data() + digits) {
        return false;
    }
    t.remove_prefix(digits);
    return true;
}

// An ISO 8601 date or date-time (t="d" cells) as a serial date of the 1900 system.
bool isoToSerial(std::string_view t, double& serial) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    if (!readNumber(t, 4, y) || t.empty() || t.front() != '-') {
        return false;
    }
    t.remove_prefix(1);
    if (!readNumber(t, 2, mo) || t.empty() || t.front() != '-') {
        return false;
    }
    t.remove_prefix(1);
    if (!readNumber(t, 2, d) || mo < 1 || mo > 12 || d < 1 || d > 31) {
        return false;
    }
    if (!t.empty() && t.front() == 'T') {
        t.remove_prefix(1);
        if (!readNumber(t, 2, h) || t.empty() || t.front() != ':') {
            return false;
        }
        t.remove_prefix(1);
        if (!readNumber(t, 2, mi)) {
            return false;
        }
        // Seconds are optional and may carry a fraction; without them s stays 0.
        if (!t.empty() && t.front() == ':') {
            t.remove_prefix(1);
            size_t end = t.find_first_not_of("0123456789.");
            if (!parseDouble(t.substr(0, end), s)) {
                return false;
            }
            t.remove_prefix(end == std::string_view::npos ? t.size() : end);
        }
    }
    // Anything left over fails, including an offset such as "+02:00"; endCell then keeps the cell
    // as text.
    if (!t.empty() && t != "Z") {
        return false;
    }
    long long days =
        daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - daysFromCivil(1899, 12, 30);
    // 1900-01-01 lies 2 days after the base and becomes serial 1, and 1900-02-28 goes from 60 to
    // 59. 1900-03-01 is 61 and stays as it is.
    if (days < 61) {
        days -= 1; // before 1900-03-01 the spreadsheet counts the missing 29 February
    }
    serial = static_cast<double>(days) + (h * 3600 + mi * 60 + s) / 86400.0;
    // Dates before serial 0 are refused: 1899-12-31 still gives 0, while 1899-12-30 gives -1.
    return serial >= 0;
}

} // namespace

bool parseCellRef(std::string_view ref, int& row, int& col) {
    size_t i = 0;
    int c = 0;
    // Four letters are enough to exceed the last column, XFD, so the cap keeps c small and the
    // test below rejects such references. "AB12" gives 1 * 26 + 2 = 28.
    while (i < ref.size() && i < 4) {
        char ch = ref[i];
        if (ch >= 'A' && ch <= 'Z') {
            c = c * 26 + (ch - 'A' + 1);
        } else if (ch >= 'a' && ch <= 'z') {
            c = c * 26 + (ch - 'a' + 1);
        } else {
            break;
        }
        ++i;
    }
    if (i == 0 || c > kMaxColumns) {
        return false;
    }
    int r = 0;
    size_t digits = 0;
    for (; i < ref.size(); ++i, ++digits) {
        char ch = ref[i];
        // Seven digits cover the last row, 1048576, and cannot overflow an int.
        if (ch < '0' || ch > '9' || digits >= 7) {
            return false;
        }
        r = r * 10 + (ch - '0');
    }
    if (digits == 0 || r < 1 || r > kMaxRows) {
        return false;
    }
    // The outputs are written only here, so a failed parse leaves the caller's values untouched.
    row = r;
    col = c;
    return true;
}

// The two tables are kept as references, so they must outlive the handler.
WorksheetHandler::WorksheetHandler(Worksheet& sheet, const std::vector<uint32_t>& sharedStrings,
                                   const std::vector<uint32_t>& xfMap)
    : m_sheet(sheet), m_pool(sheet.parent().strings()), m_sharedStrings(sharedStrings), m_xfMap(xfMap) {
    m_value.reserve(64);
    m_formula.reserve(64);
}

void WorksheetHandler::damaged(const std::string& what) const {
    throw Error("The workbook is damaged: sheet '" + m_sheet.name() + "' " + what);
}

uint32_t WorksheetHandler::style(std::string_view index) const {
    // An index beyond the style table falls back to the default style: the value matters more than its look.
    long long s = 0;
    if (index.empty() || !parseInt(index, s) || s < 0 || static_cast<size_t>(s) >= m_xfMap.size()) {
        return 0;
    }
    return m_xfMap[static_cast<size_t>(s)];
}

void WorksheetHandler::startElement(std::string_view name, const char** attrs) {
    // Inside a cell only the cell's own children matter; the return keeps them from being taken
    // for rows or columns.
    if (m_inCell) {
        if (name == "v") {
            m_value.clear();
            m_capture = &m_value;
            m_hasValue = true;
        } else if (name == "f") {
            startFormula(attrs);
        } else if (name == "is") {
            // The buffer is emptied here and not at each t, so the runs of a rich text join up:
            // "Hello " and "world" become one value.
            m_inlineDepth = 1;
            m_value.clear();
            m_hasValue = true;
        } else if (name == "rPh") {
            // Phonetic hints hold t elements of their own; while this count is above zero their
            // text stays out of the value.
            ++m_phonetic;
        } else if (name == "t" && m_inlineDepth > 0 && m_phonetic == 0) {
            m_capture = &m_value;
        }
        return;
    }
    if (name == "c" && m_inSheetData) {
        startCell(attrs);
    } else if (name == "row" && m_inSheetData) {
        startRow(attrs);
    } else if (name == "sheetData") {
        m_inSheetData = true;
    } else if (name == "col") {
        startColumn(attrs);
    } else if (name == "mergeCell") {
        if (auto rect = parseRangeAddress(attrOr(attrs, "ref"))) {
            m_sheet.addMergedRange(*rect);
        }
    } else if (name == "sheetFormatPr") {
        startFormatPr(attrs);
    }
}

void WorksheetHandler::endElement(std::string_view name) {
    if (m_inCell) {
        if (name == "c") {
            endCell();
        } else if (name == "v" || name == "f" || name == "t") {
            // Ends the capture, so that white space between elements is not added to the value or
            // formula.
            m_capture = nullptr;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "is") {
            m_inlineDepth = 0;
        }
        return;
    }
    if (name == "row") {
        flushRow();
    } else if (name == "sheetData") {
        // Picks up cells that stood outside a row, which startCell accepts when they carry a
        // reference.
        flushRow();
        m_inSheetData = false;
    }
}

void WorksheetHandler::characters(const char* text, size_t size) {
    if (m_capture) {
        // Checked before appending, since one text may arrive in several calls.
        if (m_capture->size() + size > kMaxCapture) {
            damaged("holds a cell text longer than 32 MiB");
        }
        m_capture->append(text, size);
    }
}

void WorksheetHandler::startRow(const char** attrs) {
    const char* r = nullptr;
    const char* ht = nullptr;
    const char* customHeight = nullptr;
    const char* hidden = nullptr;
    const char* s = nullptr;
    const char* customFormat = nullptr;
    for (const char** a = attrs; *a; a += 2) {
        std::string_view n = a[0];
        if (n == "r") {
            r = a[1];
        } else if (n == "ht") {
            ht = a[1];
        } else if (n == "customHeight") {
            customHeight = a[1];
        } else if (n == "hidden") {
            hidden = a[1];
        } else if (n == "s") {
            s = a[1];
        } else if (n == "customFormat") {
            customFormat = a[1];
        }
    }
    // A row without r follows the one before it; m_row starts at 0, so the first such row is 1.
    long long row = m_row + 1;
    if (r && (!parseInt(r, row) || row < 1 || row > kMaxRows)) {
        damaged(std::string("has a row number outside the sheet: ") + r);
    }
    if (!r && row > kMaxRows) {
        damaged("has more rows than a sheet holds");
    }
    m_row = static_cast<int>(row);
    m_nextCol = 1;
    RowInfo info;
    bool any = false;
    double height = 0;
    // A height outside 0 to 409.5 is ignored along with its customHeight flag, but the row itself
    // is still read.
    if (ht && parseDouble(ht, height) && height >= 0 && height <= 409.5) {
        info.height = height;
        info.customHeight = customHeight && parseBool(customHeight);
        any = true;
    }
    if (hidden && parseBool(hidden)) {
        info.hidden = true;
        any = true;
    }
    if (s && customFormat && parseBool(customFormat)) {
        info.style = style(s);
        any = any || info.style != 0;
    }
    // Rows that differ in nothing from the default get no RowInfo.
    if (any) {
        m_sheet.setRowInfo(m_row, info);
    }
}

void WorksheetHandler::startCell(const char** attrs) {
    // Everything left by the previous cell is reset here, as a cell may lack a type, a value or a
    // formula. The shared index and master flag are reset in startFormula, because endCell looks
    // at them only after a shared formula.
    m_inCell = true;
    m_cellStyle = 0;
    m_type = ValueType::Number;
    m_formulaType = FormulaType::None;
    m_hasValue = false;
    m_inlineDepth = 0;
    m_phonetic = 0;
    m_value.clear();
    m_formula.clear();
    m_capture = nullptr;
    const char* ref = nullptr;
    for (const char** a = attrs; *a; a += 2) {
        const char* n = a[0];
        if (n[0] == 0 || n[1] != 0) {
            continue; // r, s and t are one letter
        }
        if (n[0] == 'r') {
            ref = a[1];
        } else if (n[0] == 's') {
            m_cellStyle = style(a[1]);
        } else if (n[0] == 't') {
            std::string_view t = a[1];
            // A missing or unknown type reads as a number, so a value that does not parse as one
            // is reported as damage in endCell.
            m_type = t == "s"           ? ValueType::Shared
                     : t == "str"       ? ValueType::String
                     : t == "inlineStr" ? ValueType::Inline
                     : t == "b"         ? ValueType::Boolean
                     : t == "e"         ? ValueType::Error
                     : t == "d"         ? ValueType::Date
                                        : ValueType::Number;
        }
    }
    // The cell's own reference wins over the row around it: B7 inside row 5 is stored in row 7,
    // and m_row stays 5.
    if (ref) {
        if (!parseCellRef(ref, m_cellRow, m_cellCol)) {
            damaged(std::string("has a bad cell reference: ") + std::string(ref).substr(0, 40));
        }
    } else {
        if (m_row == 0) {
            damaged("has a cell outside any row");
        }
        if (m_nextCol > kMaxColumns) {
            damaged("has more columns than a sheet holds");
        }
        m_cellRow = m_row;
        m_cellCol = m_nextCol;
    }
    // A following cell without a reference continues from here: after D5 comes column 5.
    m_nextCol = m_cellCol + 1;
}

void WorksheetHandler::startFormula(const char** attrs) {
    m_formula.clear();
    m_capture = &m_formula;
    m_formulaType = FormulaType::Normal;
    m_sharedIndex = -1;
    m_sharedMaster = false;
    std::string_view t = attrOr(attrs, "t");
    if (t == "shared") {
        m_formulaType = FormulaType::Shared;
        long long si = -1;
        if (parseInt(attrOr(attrs, "si"), si) && si >= 0) {
            m_sharedIndex = si;
        }
        // In a shared group the cell whose f carries ref supplies the formula text; the others may
        // name the index alone.
        m_sharedMaster = findAttr(attrs, "ref") != nullptr;
    } else if (t == "array") {
        m_formulaType = FormulaType::Array;
    } else if (!t.empty() && t != "normal") {
        m_formulaType = FormulaType::Other; // data tables: the cached values alone are kept
    }
}

void WorksheetHandler::startColumn(const char** attrs) {
    long long first = 0;
    long long last = 0;
    // Without max the entry covers the single column min.
    if (!parseInt(attrOr(attrs, "min"), first) || !parseInt(attrOr(attrs, "max", attrOr(attrs, "min")), last)) {
        return;
    }
    // The span is clipped to the sheet, so an entry reaching past the last column still applies to
    // the columns that exist.
    first = std::max<long long>(first, 1);
    last = std::min<long long>(last, kMaxColumns);
    if (first > last) {
        return;
    }
    ColumnInfo info;
    double width = 0;
    if (parseDouble(attrOr(attrs, "width"), width) && width >= 0 && width <= 255) {
        info.width = width;
    }
    info.customWidth = parseBool(attrOr(attrs, "customWidth"));
    info.hidden = parseBool(attrOr(attrs, "hidden"));
    info.style = style(attrOr(attrs, "style"));
    // An entry that says nothing beyond the defaults is not stored.
    if (info == ColumnInfo{}) {
        return;
    }
    m_sheet.setColumnInfo(static_cast<int>(first), static_cast<int>(last), info);
}

void WorksheetHandler::startFormatPr(const char** attrs) {
    double v = 0;
    if (parseDouble(attrOr(attrs, "defaultRowHeight"), v) && v > 0 && v <= 409.5) {
        m_sheet.setDefaultRowHeight(v);
    }
    if (parseDouble(attrOr(attrs, "defaultColWidth"), v) && v > 0 && v <= 255) {
        // Used only when defaultColWidth is missing or out of range. A baseColWidth of 10 gives
        // the default width plus 2.
        m_sheet.setDefaultColumnWidth(v);
    } else if (parseDouble(attrOr(attrs, "baseColWidth"), v) && v > 0 && v <= 255) {
        // The width a column gets from baseColWidth characters plus the cell's padding, with the default font.
        m_sheet.setDefaultColumnWidth(v + (kDefaultColumnWidth - 8));
    }
}

// Builds the cell in a fixed order: formula, value, date shift, then store(). The formula and its
// cached value are independent, so a cell may end up with either, both or just a style.
void WorksheetHandler::endCell() {
    m_inCell = false;
    m_capture = nullptr;
    Cell cell;
    cell.style = m_cellStyle;
    if (m_formulaType == FormulaType::Shared) {
        // The master (with ref) is parsed once; every cell of the group shares it. Relative references are
        // offsets, so the one object reads right in every cell.
        auto it = m_sharedIndex >= 0 ? m_sharedFormulas.find(m_sharedIndex) : m_sharedFormulas.end();
        // A master replaces an earlier formula of the same index. A cell that has text but no ref
        // is parsed only if its index is not known yet, and then serves the later cells. Without a
        // usable index the formula belongs to this cell alone.
        if (!m_formula.empty() && (m_sharedMaster || it == m_sharedFormulas.end())) {
            cell.formula = Formula::parse(m_formula, m_cellRow, m_cellCol);
            if (m_sharedIndex >= 0) {
                m_sharedFormulas[m_sharedIndex] = cell.formula;
            }
        } else if (it != m_sharedFormulas.end()) {
            cell.formula = it->second;
        }
    } else if ((m_formulaType == FormulaType::Normal || m_formulaType == FormulaType::Array) && !m_formula.empty()) {
        cell.formula = parseFormula();
    }
    // An empty value is meaningful only for text: t="str" with an empty v gives an empty string,
    // while an empty v in a number cell leaves the kind Empty.
    if (m_hasValue && (!m_value.empty() || m_type == ValueType::Inline || m_type == ValueType::String)) {
        switch (m_type) {
        case ValueType::Number: {
            double n = 0;
            if (!parseDouble(m_value, n)) {
                damaged("holds a number that is not a number: " + m_value.substr(0, 40));
            }
            cell.kind = CellKind::Number;
            cell.number = n;
            break;
        }
        case ValueType::Shared: {
            long long index = 0;
            if (!parseInt(m_value, index) || index < 0 || static_cast<size_t>(index) >= m_sharedStrings.size()) {
                damaged("refers to shared text " + m_value.substr(0, 40) + ", which does not exist");
            }
            cell.kind = CellKind::Text;
            // The table already holds pool ids, so nothing is interned here.
            cell.text = m_sharedStrings[static_cast<size_t>(index)];
            break;
        }
        case ValueType::String:
        case ValueType::Inline:
            // Must come before interning, so that the pool receives the decoded text.
            decodeEscapes(m_value);
            cell.kind = CellKind::Text;
            cell.text = m_pool.intern(m_value);
            break;
        case ValueType::Boolean:
            cell.kind = CellKind::Boolean;
            cell.boolean = parseBool(m_value);
            break;
        case ValueType::Error: {
            ErrorCode code = ErrorCode::NA;
            // Error values this model does not know (newer ones such as #SPILL!) read as #N/A.
            parseErrorText(m_value, code);
            cell.kind = CellKind::Error;
            cell.error = code;
            break;
        }
        case ValueType::Date: {
            double serial = 0;
            if (isoToSerial(m_value, serial)) {
                cell.kind = CellKind::Number;
                cell.number = serial;
            } else {
                // A date that cannot be read keeps its original text instead of failing the load.
                cell.kind = CellKind::Text;
                cell.text = m_pool.intern(m_value);
            }
            break;
        }
        }
    }
    // Nothing would be lost by leaving such a cell out, which keeps empty, unstyled cells from
    // taking up storage.
    if (cell.kind == CellKind::Empty && !cell.formula && cell.style == 0) {
        return;
    }
    // cell.style has already gone through xfMap, so it is an index into the same style table that
    // m_dateStyles marks. A stored 0, which is 1904-01-01 in such a workbook, becomes 1462. A null
    // pointer means no shift.
    if (m_dateStyles && cell.kind == CellKind::Number && cell.style < m_dateStyles->size() &&
        (*m_dateStyles)[cell.style]) {
        cell.number += 1462;
    }
    store(std::move(cell));
}

// Reuses the column's last formula when it would print as exactly the text just read. If B2 held
// A2*2 and B3 holds A3*2, the object from B2 placed at row 3 prints A3*2 and is shared. Text
// written in another style merely fails the comparison and is parsed anew.
FormulaPtr WorksheetHandler::parseFormula() {
    auto col = static_cast<size_t>(m_cellCol);
    if (col >= m_lastFormula.size()) {
        // Grows to at least the needed slot and otherwise doubles: from 3 slots, column 3 leads to
        // 6 and column 10 to 11.
        m_lastFormula.resize(std::max(col + 1, m_lastFormula.size() * 2));
    }
    FormulaPtr& last = m_lastFormula[col];
    // Text with '#' may hold a reference that fell off the sheet ("#REF!"), which a reused formula would bring
    // back; such formulas are always parsed.
    if (last && m_formula.find('#') == std::string::npos && last->fitsAt(m_cellRow, m_cellCol) &&
        last->toA1(m_cellRow, m_cellCol) == m_formula) {
        return last;
    }
    // Replaces the column's entry, so the next cell below is compared with this formula.
    last = Formula::parse(m_formula, m_cellRow, m_cellCol);
    return last;
}

void WorksheetHandler::store(Cell&& cell) {
    cell.col = static_cast<uint16_t>(m_cellCol);
    // The buffer holds one row with strictly rising columns, which flushRow relies on when it
    // takes the first and last cell as the span. After B5 and D5, a C5 or a second D5 first
    // flushes the two and then starts a new buffer.
    if (m_cellRow != m_rowCellsRow || (!m_rowCells.empty() && m_rowCells.back().col >= cell.col)) {
        flushRow();
        m_rowCellsRow = m_cellRow;
    }
    m_rowCells.push_back(std::move(cell));
}

void WorksheetHandler::flushRow() {
    if (m_rowCells.empty()) {
        return;
    }
    detail::SheetData& data = m_sheet.data();
    const detail::RowData* existing = data.findRow(m_rowCellsRow);
    // A row that has only its height or style so far counts as new, because it has no cells to
    // overwrite.
    if (!existing || existing->cells.empty()) {
        // A row met for the first time (the usual case) goes in at once, its storage sized to its cells.
        int first = m_rowCells.front().col;
        int last = m_rowCells.back().col;
        // The span's ends are read before the move, which may leave the buffer empty.
        data.replaceSpan(m_rowCellsRow, first, last, std::move(m_rowCells));
    } else {
        // A row that appears again in the part (out of order or repeated): later cells replace earlier ones.
        for (auto& c : m_rowCells) {
            m_sheet.setCell(m_rowCellsRow, c.col, std::move(c));
        }
    }
    // Needed after either branch: a moved-from vector has no guaranteed content, and the buffer
    // must start the next row empty.
    m_rowCells.clear();
}

} // namespace spreadsheet::xlsx
